// The numbered schema migrations, in ascending order from 1. An entry's
// number is part of the stored format: entries are never removed,
// renumbered or reordered, and a later change is appended with a higher
// number.
#pragma once

#include <span>
#include <string_view>

namespace kovrel::db {

struct Migration {
  int version;
  std::string_view name;  // what the migration adds, for readers and test output
  const char* sql;        // fixed text, run as one batch; no value is spliced in
};

std::span<const Migration> migration_list();

}  // namespace kovrel::db

// Column reads that insist on the stored type: a value of another type is a
// database error ("Invalid column type Integer at index: 4, name: x").
//
//   RowReader r{st};
//   Lead l{r.text(0), r.opt_text(1), ...};   // braced: read left to right
//   if (r.error) return std::unexpected(*r.error);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/sqlite.h"

namespace kovrel {

// Reads columns of the current row; keeps the first type error and answers
// empty values after it.
struct RowReader {
  const Statement& st;
  std::optional<std::string> error;

  std::string text(int col);
  // The same, without a copy: valid until the statement steps again.
  std::string_view text_view(int col);
  std::optional<std::string> opt_text(int col);  // NULL or text
  int64_t integer(int col);
  double real(int col);  // Real, or Integer converted
};

}  // namespace kovrel

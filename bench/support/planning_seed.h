// A profile's planning records for the benchmarks: case files, work-log
// entries (half of them consultations with 2 KB JSON notes), work entries,
// calendar slots and group sessions spread over the two years before now.
#pragma once

#include <cstdint>
#include <string>

#include "core/sqlite.h"

namespace kovrel::bench {

struct PlanningSeed {
  int cases;
  int work_log;
  int work_entries;
  int slots;
  int sessions;
};

// Fills `conn` in one transaction; ends the process on a failure.
void seed_planning(Connection& conn, const PlanningSeed& size);

// Aborts with the statement and the database's text when `sql` cannot be prepared.
Statement prepare_or_abort(Connection& conn, const char* sql);
void must(const Status& s, const char* what);

// YYYY-MM-DD of a Unix time, in UTC.
std::string iso_date(int64_t unix_seconds);

}  // namespace kovrel::bench

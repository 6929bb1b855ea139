// Labels of the current periods, read from the database clock (UTC): the
// school year ("2025-2026", from 1 September to 31 August) and the calendar
// week ("2025-W46", the engine's %W numbering: weeks begin on Monday and the
// days before a year's first Monday are week 00). The caller holds the lock.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/sqlite.h"

namespace kovrel {

std::expected<std::string, std::string> current_school_year(Connection& conn);

// The current week's label and the same week as Unix seconds [start, end)
// (from its Monday or 1 January to the next Monday or 1 January), of one
// instant, so that a row's week is a comparison of seconds rather than a date
// formatted for every row.
struct CurrentWeek {
  std::string label;
  int64_t start = 0;
  int64_t end = 0;
};
std::expected<CurrentWeek, std::string> current_week(Connection& conn);

}  // namespace kovrel

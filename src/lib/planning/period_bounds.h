// The period of the figure commands (dashboard, research, aggregates): two
// trimmed bounds, each a calendar date "YYYY-MM-DD", optionally followed by a
// time of day ("YYYY-MM-DD HH:MM", "…THH:MM:SS.sss", with "Z" or "±HH:MM"),
// the start not on a later day than the end. The bounds are passed on to the
// statements as they were sent (trimmed); the statements compare days.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kovrel {

struct PeriodBounds {
  std::string start;
  std::string end;
};

// "period_start and period_end required" when either is blank after
// trimming; "period_start is not a date (YYYY-MM-DD)" or the same for
// period_end when a bound is no calendar date; "period_start after
// period_end" when the start's day follows the end's. Reads no database.
std::expected<PeriodBounds, std::string> read_period_bounds(const std::string& period_start,
                                                            const std::string& period_end);

// The SQL day of a text column holding a date or date-time ("2026-12-16" or
// "2026-12-16 23:00"): its first ten characters, compared with date(?1) and
// date(?2), so a session at 23:00 counts on its own day.
inline constexpr std::string_view kSessionDayInPeriod =
    "substr(session_date, 1, 10) >= date(?1) AND substr(session_date, 1, 10) <= date(?2)";

}  // namespace kovrel

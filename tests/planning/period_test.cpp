// The period of the figure commands: bounds that are no dates and a start
// after the end are refused alike by every command; a date-time bound is
// still read; a group session at a late hour counts on its own day.
#include <gtest/gtest.h>

#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Puts several figure commands through the same tables of period bounds, so that they can't drift
// apart in what they accept. period_args builds the arguments for all of them and adds the two
// card limits that only db_dashboard_cases gets. The refusal test compares exact error texts, the
// acceptance test only asks for success, and the last test seeds group sessions and expects two
// commands to return the same counts.
Json period_args(const char* command, const std::string& start, const std::string& end) {
  Json a = {{"periodStart", start}, {"periodEnd", end}};
  // The string_view makes this a comparison of characters; two const char* would be compared by
  // address.
  if (std::string_view(command) == "db_dashboard_cases") {
    a["themeCards"] = 60;
    a["reportCases"] = 40;
  }
  return a;
}

// A command added here runs through both tables of bounds; if it needs more than the two bounds,
// period_args must supply the rest.
constexpr const char* kCommands[] = {"db_research_monthly_metrics", "db_aggregate_metrics",
                                     "db_dashboard_cases"};

TEST(Period, BoundsThatAreNoDatesOrReversedAreRefused) {
  TestDb db;
  struct Case {
    const char* start;
    const char* end;
    const char* error;
  };
  // The text names the bound at fault. Shape alone isn't enough: month 13, 30 February and hour 25
  // are refused, and so is text after a valid time. "now" is refused too, although SQLite's own
  // date functions would read it. A blank bound gets the message for a missing one.
  const Case cases[] = {
      {"x", "2026-12-31", "period_start is not a date (YYYY-MM-DD)"},
      {"2026-12-01", "x", "period_end is not a date (YYYY-MM-DD)"},
      {"2026-13-45", "2026-12-31", "period_start is not a date (YYYY-MM-DD)"},
      {"2026-12-01", "2026-02-30", "period_end is not a date (YYYY-MM-DD)"},
      {"2026-12-01", "2026-12-1", "period_end is not a date (YYYY-MM-DD)"},
      {"2026-12-01", "2026-12-16 25:00", "period_end is not a date (YYYY-MM-DD)"},
      {"2026-12-01", "2026-12-16 12:00 tomorrow", "period_end is not a date (YYYY-MM-DD)"},
      {"20261201", "2026-12-16", "period_start is not a date (YYYY-MM-DD)"},
      {"now", "2026-12-16", "period_start is not a date (YYYY-MM-DD)"},
      {"2026-12-17", "2026-12-16", "period_start after period_end"},
      {"2027-01-01 00:00", "2026-12-31 23:59", "period_start after period_end"},
      {" ", "2026-12-16", "period_start and period_end required"},
  };
  for (const char* command : kCommands) {
    for (const auto& c : cases) {
      // Names the command and the bounds in a failure, which the nested loops would otherwise
      // hide.
      SCOPED_TRACE(std::string(command) + " " + c.start + " .. " + c.end);
      EXPECT_EQ(db.err(command, period_args(command, c.start, c.end)), c.error);
    }
  }
}

TEST(Period, DateAndDateTimeBoundsAreRead) {
  TestDb db;
  // A start at noon with the same bare day as its end is accepted, so the two are not ordered as
  // plain text. Blanks around a date, a T separator, fractions of a second and a zone offset are
  // all read.
  const std::pair<const char*, const char*> good[] = {
      {"2026-12-01", "2026-12-16"},
      {" 2026-12-16 ", "2026-12-16"},
      {"2026-12-16", "2026-12-16 12:00"},
      {"2026-12-16 12:00", "2026-12-16"},
      {"2026-12-01T00:00:00", "2026-12-16T23:59:59.999"},
      {"2026-12-01T00:00:00Z", "2026-12-16T10:00+03:00"},
      {"1970-01-01", "2026-12-16"},
      {"2024-02-29", "2024-03-01"},
  };
  for (const char* command : kCommands) {
    for (const auto& [start, end] : good) {
      SCOPED_TRACE(std::string(command) + " " + start + " .. " + end);
      Reply r = db.call(command, period_args(command, start, end));
      EXPECT_TRUE(r.ok) << r.text;
    }
  }
}

TEST(Period, AGroupSessionLateInTheDayCountsOnItsDay) {
  FixedNow now(utc("2026-12-16 12:00:00"));
  TestDb db;
  // Two sessions lie on 16 December, written with a blank and with a T before the time; the others
  // sit on or just outside the edges of the periods asked for below.
  db.exec(
      "INSERT INTO group_sessions (session_id, title, session_date, created_at) VALUES "
      "('late', 't', '2026-12-16 23:00', '0'), ('iso', 't', '2026-12-16T08:30', '0'), "
      "('first', 't', '2026-12-01 00:00', '0'), ('before', 't', '2026-11-30 23:59', '0'), "
      "('after', 't', '2026-12-17', '0')");
  // This command nests the count under metrics, while the other has it at the top level. The empty
  // command name makes period_args send the bounds alone.
  auto research = [&](const char* start, const char* end) {
    return db.ok("db_research_monthly_metrics",
                 period_args("", start, end))["metrics"]["group_session_count"];
  };
  auto aggregate = [&](const char* start, const char* end) {
    return db.ok("db_aggregate_metrics", period_args("", start, end))["group_session_count"];
  };
  // The time in a bound doesn't cut the day: from 12:00 to 12:00 still finds both the 08:30 and
  // the 23:00 session. The one at 23:59 on 30 November stays in November.
  for (auto [start, end, expected] : {std::tuple{"2026-12-16", "2026-12-16", 2},
                                      {"2026-12-01", "2026-12-16", 3},
                                      {"2026-12-16 12:00", "2026-12-16 12:00", 2},
                                      {"2026-12-10", "2026-12-16 09:00", 2},
                                      {"2026-11-01", "2026-11-30", 1},
                                      {"2026-12-17", "2026-12-31", 1}}) {
    SCOPED_TRACE(std::string(start) + " .. " + end);
    EXPECT_EQ(research(start, end), expected);
    EXPECT_EQ(aggregate(start, end), expected);
  }
}

}  // namespace
}  // namespace kovrel::testing

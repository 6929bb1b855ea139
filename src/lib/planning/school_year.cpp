/*
 * Asks SQLite for the labels of the current school year and week, each from a single statement
 * over the database clock. Both functions only read, and a failure comes back as text with a
 * prefix naming the query.
 */
#include "lib/planning/school_year.h"

#include "db/query_rows.h"
#include "db/typed_columns.h"

namespace kovrel {

std::expected<std::string, std::string> current_school_year(Connection& conn) {
  // One statement, so every 'now' in it is the same instant.
  static constexpr std::string_view kSql =
      "SELECT CASE WHEN cast(strftime('%m', 'now') AS integer) >= 9 "
      "THEN strftime('%Y', 'now') || '-' || (cast(strftime('%Y', 'now') AS integer) + 1) "
      "ELSE (cast(strftime('%Y', 'now') AS integer) - 1) || '-' || strftime('%Y', 'now') END";
  auto label = query_text(conn, kSql);
  if (!label) return std::unexpected("sqlite school_year failed: " + label.error());
  return label;
}

std::expected<CurrentWeek, std::string> current_week(Connection& conn) {
  // The inner date steps back six days and then on to a Monday, so a Monday maps to itself. The
  // bounds are cut at the year: on Thursday 1 January 2026 the week is 2026-W00, from that day to
  // Monday 5 January.
  static constexpr std::string_view kSql =
      "SELECT strftime('%Y-W%W', n), max(m, y), min(m + 7 * 86400, y2) FROM (SELECT n, "
      "cast(strftime('%s', date(n, '-6 days', 'weekday 1')) AS integer) AS m, "
      "cast(strftime('%s', date(n, 'start of year')) AS integer) AS y, "
      "cast(strftime('%s', date(n, 'start of year', '+1 year')) AS integer) AS y2 "
      "FROM (SELECT datetime('now') AS n))";
  const auto failed = [](const std::string& cause) {
    return std::unexpected("sqlite current week_bucket failed: " + cause);
  };
  auto st = conn.prepare(kSql);
  if (!st) return failed(st.error());
  auto row = st->step();
  if (!row) return failed(row.error());
  if (!*row) return failed("no row");
  RowReader r{*st};
  CurrentWeek w{r.text(0), r.integer(1), r.integer(2)};
  if (r.error) return failed(*r.error);
  return w;
}

}  // namespace kovrel

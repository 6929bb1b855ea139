// What the specialist dashboard, the manager dashboard and the research
// figures compute alike: the elevated-risk test of a consultation note, the
// progress rows of the year plan, and their integer arithmetic.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/sqlite.h"
#include "db/query_rows.h"

namespace kovrel {

// A consultation counts as elevated risk when its note holds one of the
// markers, found with LIKE (anywhere, ASCII letters in either case).
inline constexpr std::string_view kElevatedNote =
    "(note LIKE '%\"riskLevel\":\"moderate\"%' OR note LIKE '%\"riskLevel\":\"high\"%' "
    "OR note LIKE '%\"riskLevel\":\"crisis\"%')";

// The UTC date-time of a column holding Unix seconds as text.
inline std::string unix_datetime(std::string_view column) {
  return "datetime(cast(" + std::string(column) + " AS integer), 'unixepoch')";
}

// Joins SQL fragments.
template <class... S>
std::string sql_text(const S&... parts) {
  std::string out;
  ((out += parts), ...);
  return out;
}

// The UTC day of a column holding Unix seconds as text lies in
// [date(?1), date(?2)]: compared as seconds, so that for the work log the
// test is a range of its index by seconds (migration 43), which the planner
// uses only for the expression spelled as here, cast(created_at AS integer).
inline std::string unix_day_in_period(std::string_view column) {
  const std::string secs = "cast(" + std::string(column) + " AS integer)";
  return secs + " >= cast(strftime('%s', date(?1)) AS integer) AND " + secs +
         " < cast(strftime('%s', date(?2), '+1 day') AS integer)";
}

// A situation record (a condition over case_labels): the specialist
// dashboard's tile counts these.
inline constexpr std::string_view kSituationCase = "record_kind = 'situation'";

// A registry pupil's card (a condition over case_labels).
inline constexpr std::string_view kRegistryCard = "record_kind = 'registry_subject'";

// Counts both dashboards show.
// The case files in work: every active one (situations, a centre's client
// cards, files made from requests), less the registry pupils' cards that
// have no work of their own: no visit or work-log entry, plan or session.
// An import of 400 pupils thus adds no case in work, and a pupil counts
// from the first visit. The dashboards' records, the annual report and the
// uploaded counts all take it from here.
const std::string& cases_in_work_sql();
inline constexpr std::string_view kOpenRequestsSql =
    "SELECT count(*) FROM request_log WHERE status IN ('open', 'in_triage')";
inline constexpr std::string_view kCrisisRequestsSql =
    "SELECT count(*) FROM request_log WHERE status IN ('open', 'in_triage') "
    "AND urgency = 'crisis'";

// The organisation's display name as stored, or "Организация" when it
// cannot be read.
std::string org_name(Connection& conn);

struct YearPlanProgress {
  std::string task_id;
  std::string title;
  int64_t planned_minutes = 0;
  int64_t actual_minutes = 0;
  int64_t progress_pct = 0;
};
template <>
struct ResultFields<YearPlanProgress> {
  static constexpr auto list = std::tuple{
      field("task_id", &YearPlanProgress::task_id), field("title", &YearPlanProgress::title),
      field("planned_minutes", &YearPlanProgress::planned_minutes),
      field("actual_minutes", &YearPlanProgress::actual_minutes),
      field("progress_pct", &YearPlanProgress::progress_pct)};
};

// The tasks of `school_year` that are not cancelled, with the actual
// minutes of the case touches linked to them; most recently updated first.
std::expected<std::vector<YearPlanProgress>, std::string> year_plan_progress(
    Connection& conn, const std::string& school_year, const ListTexts& texts);

// part × 100 / whole, truncated toward zero; 0 when whole is below 1.
int64_t percent_of(int64_t part, int64_t whole);
// Minutes rounded up to whole hours: (minutes + 59) / 60.
int64_t hours_rounded_up(int64_t minutes);
// a + b, held at the int64 bounds instead of overflowing.
int64_t add_saturating(int64_t a, int64_t b);

// The integer columns of the first row of a statement.
template <class... A>
std::expected<std::vector<int64_t>, std::string> query_ints(Connection& conn, std::string_view sql,
                                                            int count, const A&... params) {
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(st.error());
  bind_all(*st, params...);
  auto row = st->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(std::string("query returned no rows"));
  RowReader r{*st};
  std::vector<int64_t> values;
  for (int i = 0; i < count; ++i) values.push_back(r.integer(i));
  if (r.error) return std::unexpected(*r.error);
  return values;
}

}  // namespace kovrel

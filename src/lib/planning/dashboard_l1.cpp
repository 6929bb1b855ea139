/*
 * Builds the specialist's dashboard from a series of read-only queries run in one transaction.
 * db_dashboard_l1 opens the transaction and dashboard_l1 fills the result step by step, with the
 * school year and the current week read first because later queries take them as parameters.
 * Single figures fall back to 0 or a default name when their query yields nothing, while a failure
 * to find the year or the week, or to read one of the lists, ends the whole call with an error.
 */
#include "lib/planning/dashboard_l1.h"

#include "db/access.h"
#include "lib/planning/school_year.h"

namespace kovrel {
namespace {

constexpr const char* kSpecialistFallback = "Специалист";

// Consultations of the current week, all consultations, and the elevated
// ones.
struct ConsultationFigures {
  int64_t week_count = 0;
  int64_t week_minutes = 0;
  int64_t total_count = 0;
  int64_t elevated = 0;
};

// The range is half-open: an entry at exactly ?2 belongs to the next week, so no entry falls in
// two weeks. The cast is spelled as in unix_day_in_period, which the index by seconds requires.
// Statements that use this text must bind the week's start as ?1 and its end as ?2.
const std::string& in_week() {
  static const std::string kSql =
      "cast(created_at AS integer) >= ?1 AND cast(created_at AS integer) < ?2";
  return kSql;
}

// The week's figures in one pass over the week's entries of the work log's
// index by seconds, and the consultations of all time and the elevated ones
// from the work log's counts by kind (work_log_totals, kept by its
// triggers), so that no note text is read and no entry outside the week.
// When a statement fails, each figure runs on its own so that a failure
// zeroes only its figure.
ConsultationFigures consultation_figures(Connection& conn, int64_t week_start, int64_t week_end) {
  // Without matching rows sum gives NULL, which coalesce turns into 0, so an empty week reads as
  // zero minutes.
  static const std::string kWeek =
      sql_text("SELECT count(*), coalesce(sum(minutes), 0) FROM work_log_entries ",
               "WHERE action_kind = 'consultation' AND ", in_week());
  static constexpr std::string_view kTotals =
      "SELECT coalesce(sum(entries), 0), coalesce(sum(elevated), 0) FROM work_log_totals "
      "WHERE action_kind = 'consultation'";
  ConsultationFigures f;
  // The indexes follow the column order of kWeek: the count first, then the minutes. query_ints
  // returns exactly the two values asked for or an error, so both reads are in range.
  if (auto week = query_ints(conn, kWeek, 2, week_start, week_end)) {
    f.week_count = (*week)[0];
    f.week_minutes = (*week)[1];
  } else {
    // These repeat the two columns of kWeek with the same conditions and must change together with
    // it. Being local statics, they are built at the first failure and not before.
    static const std::string kWeekCount = sql_text(
        "SELECT count(*) FROM work_log_entries WHERE action_kind = 'consultation' AND ", in_week());
    static const std::string kWeekMinutes = sql_text(
        "SELECT coalesce(sum(minutes), 0) FROM work_log_entries "
        "WHERE action_kind = 'consultation' AND ",
        in_week());
    f.week_count = query_int(conn, kWeekCount, week_start, week_end).value_or(0);
    f.week_minutes = query_int(conn, kWeekMinutes, week_start, week_end).value_or(0);
  }
  // The totals have no time bound, so the elevated figure covers all time and is not a part of
  // week_count.
  if (auto totals = query_ints(conn, kTotals, 2)) {
    f.total_count = (*totals)[0];
    f.elevated = (*totals)[1];
  } else {
    f.total_count = query_int(conn,
                              "SELECT coalesce(sum(entries), 0) FROM work_log_totals "
                              "WHERE action_kind = 'consultation'")
                        .value_or(0);
    f.elevated = query_int(conn,
                           "SELECT coalesce(sum(elevated), 0) FROM work_log_totals "
                           "WHERE action_kind = 'consultation'")
                     .value_or(0);
  }
  return f;
}

// The status condition is the one in kOpenRequestsSql, so these rows are the oldest of the
// requests counted there. The id settles equal received_at values, which keeps the choice of three
// stable between calls.
std::expected<std::vector<OpenRequestSummary>, std::string> oldest_open_requests(Connection& conn) {
  static constexpr ListTexts kTexts{
      "sqlite prepare dashboard requests failed: ", "sqlite dashboard requests query failed: ",
      "sqlite dashboard requests row failed: "};
  return query_list<OpenRequestSummary>(
      conn,
      "SELECT id, received_at, source, subject_shadow_id, topic_text, urgency, status "
      "FROM request_log WHERE status IN ('open', 'in_triage') "
      "ORDER BY received_at ASC, id ASC LIMIT 3",
      kTexts, [](RowReader& r) {
        // The fields are filled by position, so the select list and the member order of
        // OpenRequestSummary must stay the same. Every member is a string, and the compiler would
        // not notice two swapped columns.
        return OpenRequestSummary{r.text(0), r.text(1), r.text(2), r.text(3),
                                  r.text(4), r.text(5), r.text(6)};
      });
}

// The inner joins leave out cases without an overdue step, and the count covers all active plans
// of a case: two plans with 2 and 1 overdue steps give one row with 3. The comparison is strict,
// so a step whose target date is today's UTC date is not yet overdue.
std::expected<std::vector<OverdueCase>, std::string> cases_with_overdue_steps(Connection& conn) {
  static constexpr ListTexts kTexts{
      "sqlite prepare dashboard overdue failed: ", "sqlite dashboard overdue query failed: ",
      "sqlite dashboard overdue row failed: "};
  return query_list<OverdueCase>(
      conn,
      "SELECT f.id AS case_id, f.primary_task_kind, count(*) AS overdue_steps FROM case_files f "
      "JOIN iprs p ON p.case_id = f.id AND p.status = 'active' "
      "JOIN ipr_steps s ON s.ipr_id = p.id AND s.status IN ('planned', 'in_progress') "
      "AND s.target_date IS NOT NULL AND s.target_date < date('now') "
      "WHERE f.status = 'active' GROUP BY f.id, f.primary_task_kind "
      "ORDER BY overdue_steps DESC, f.id ASC LIMIT 5",
      kTexts, [](RowReader& r) {
        return OverdueCase{r.text(0), r.text(1), r.integer(2)};
      });
}

// Two assignments depend on earlier ones: the load percentage needs the contract minutes, and the
// year plan needs the school year.
std::expected<DashboardL1, std::string> dashboard_l1(Connection& conn) {
  DashboardL1 d;
  d.specialist_name = query_text(conn, "SELECT display_name FROM specialist_profile WHERE id = 1")
                          .value_or(kSpecialistFallback);
  d.org_name = org_name(conn);
  d.week_contract_minutes =
      query_int(conn, "SELECT weekly_contract_minutes FROM specialist_profile WHERE id = 1")
          .value_or(0);
  auto year = current_school_year(conn);
  if (!year) return std::unexpected(year.error());
  d.school_year = *year;
  // The label selects case touches by their week_bucket, while start and end bound the
  // consultations in seconds. Taking all three from one call keeps both halves of the dashboard on
  // the same week.
  auto week = current_week(conn);
  if (!week) return std::unexpected(week.error());

  d.week_planned_minutes =
      query_int(conn,
                "SELECT coalesce(sum(minutes_planned), 0) FROM case_touches WHERE week_bucket = ?1",
                week->label)
          .value_or(0);
  d.week_actual_minutes =
      query_int(conn,
                "SELECT coalesce(sum(minutes_actual), 0) FROM case_touches WHERE week_bucket = ?1",
                week->label)
          .value_or(0);
  // The base is the contract and not the planned minutes: 900 actual of 1200 contracted minutes
  // give 75. Without a contract value the result is 0, and overtime gives more than 100.
  d.week_load_pct = percent_of(d.week_actual_minutes, d.week_contract_minutes);

  auto consultations = consultation_figures(conn, week->start, week->end);
  d.week_consultation_count = consultations.week_count;
  d.week_consultation_minutes = consultations.week_minutes;
  d.total_consultation_count = consultations.total_count;
  d.elevated_risk_sessions = consultations.elevated;

  d.open_requests_count = query_int(conn, kOpenRequestsSql).value_or(0);
  d.crisis_requests_count = query_int(conn, kCrisisRequestsSql).value_or(0);
  auto requests = oldest_open_requests(conn);
  if (!requests) return std::unexpected(requests.error());
  d.oldest_open_requests = std::move(*requests);

  d.active_cases_count = query_int(conn, cases_in_work_sql()).value_or(0);
  auto overdue = cases_with_overdue_steps(conn);
  if (!overdue) return std::unexpected(overdue.error());
  d.cases_with_overdue_steps = std::move(*overdue);

  static constexpr ListTexts kPlanTexts{
      "sqlite prepare dashboard year_plan failed: ", "sqlite dashboard year_plan query failed: ",
      "sqlite dashboard year_plan row failed: "};
  auto plan = year_plan_progress(conn, d.school_year, kPlanTexts);
  if (!plan) return std::unexpected(plan.error());
  d.year_plan_progress = std::move(*plan);

  // Counts all stored group sessions, with no week or year condition.
  d.group_sessions_count = query_int(conn, "SELECT count(*) FROM group_sessions").value_or(0);
  return d;
}

}  // namespace

// The single-figure fallbacks run inside the same transaction, so they see the same state of the
// data as the statements they replace.
std::expected<DashboardL1, std::string> db_dashboard_l1(DbState& state) {
  using Answer = std::expected<DashboardL1, std::string>;
  // One read transaction: every figure of one moment, the file locked once.
  return with_db(state, [&](Connection& conn) -> Answer {
    return in_transaction(conn, [&]() -> Answer { return dashboard_l1(conn); });
  });
}

}  // namespace kovrel

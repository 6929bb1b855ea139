// The specialist's dashboard: this week's load, the consultation figures,
// open requests, the cases in work, active case files with overdue plan steps
// and the year plan's progress. Read-only; recomputed on every call.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "lib/planning/dashboard_common.h"

namespace kovrel {

// One open or in-triage request as the dashboard lists it. oldest_open_requests fills it by
// position, so a member moved here needs the same move in its select list.
struct OpenRequestSummary {
  std::string id;
  std::string received_at;
  std::string source;
  std::string subject_shadow_id;
  std::string topic_text;
  std::string urgency;
  std::string status;
};
// Pairs each output name with its member. Nothing ties this list to the struct, so a new member
// has to be added here by hand.
template <>
struct ResultFields<OpenRequestSummary> {
  static constexpr auto list =
      std::tuple{field("id", &OpenRequestSummary::id),
                 field("received_at", &OpenRequestSummary::received_at),
                 field("source", &OpenRequestSummary::source),
                 field("subject_shadow_id", &OpenRequestSummary::subject_shadow_id),
                 field("topic_text", &OpenRequestSummary::topic_text),
                 field("urgency", &OpenRequestSummary::urgency),
                 field("status", &OpenRequestSummary::status)};
};

// An active case with its number of overdue steps, filled by position like OpenRequestSummary. A
// listed case has at least one such step, since the query joins on them.
struct OverdueCase {
  std::string case_id;
  std::string primary_task_kind;
  int64_t overdue_steps = 0;
};
template <>
struct ResultFields<OverdueCase> {
  static constexpr auto list =
      std::tuple{field("case_id", &OverdueCase::case_id),
                 field("primary_task_kind", &OverdueCase::primary_task_kind),
                 field("overdue_steps", &OverdueCase::overdue_steps)};
};

// The complete answer of one call. The numbers start at 0, which is also what a failed
// single-figure query leaves, so a 0 does not tell an empty table from a failed read.
struct DashboardL1 {
  std::string specialist_name;
  std::string org_name;
  std::string school_year;
  // The planned and actual minutes are sums over the case touches of the current week's bucket;
  // consultations from the work log are not added to them.
  int64_t week_planned_minutes = 0;
  int64_t week_actual_minutes = 0;
  int64_t week_contract_minutes = 0;
  // Actual minutes × 100 / contract minutes, truncated; it can exceed 100.
  int64_t week_load_pct = 0;
  int64_t week_consultation_count = 0;
  int64_t week_consultation_minutes = 0;
  // This and elevated_risk_sessions cover all time, unlike the two week figures above.
  int64_t total_consultation_count = 0;
  int64_t elevated_risk_sessions = 0;
  int64_t open_requests_count = 0;
  // A subset of open_requests_count: the same statuses, narrowed to crisis urgency.
  int64_t crisis_requests_count = 0;
  // At most three, the earliest received first; open_requests_count gives the full number.
  std::vector<OpenRequestSummary> oldest_open_requests;
  int64_t active_cases_count = 0;  // cases in work (cases_in_work_sql)
  // At most five, the most overdue steps first.
  std::vector<OverdueCase> cases_with_overdue_steps;
  std::vector<YearPlanProgress> year_plan_progress;
  int64_t group_sessions_count = 0;
};
template <>
struct ResultFields<DashboardL1> {
  static constexpr auto list =
      std::tuple{field("specialist_name", &DashboardL1::specialist_name),
                 field("org_name", &DashboardL1::org_name),
                 field("school_year", &DashboardL1::school_year),
                 field("week_planned_minutes", &DashboardL1::week_planned_minutes),
                 field("week_actual_minutes", &DashboardL1::week_actual_minutes),
                 field("week_contract_minutes", &DashboardL1::week_contract_minutes),
                 field("week_load_pct", &DashboardL1::week_load_pct),
                 field("week_consultation_count", &DashboardL1::week_consultation_count),
                 field("week_consultation_minutes", &DashboardL1::week_consultation_minutes),
                 field("total_consultation_count", &DashboardL1::total_consultation_count),
                 field("elevated_risk_sessions", &DashboardL1::elevated_risk_sessions),
                 field("open_requests_count", &DashboardL1::open_requests_count),
                 field("crisis_requests_count", &DashboardL1::crisis_requests_count),
                 field("oldest_open_requests", &DashboardL1::oldest_open_requests),
                 field("active_cases_count", &DashboardL1::active_cases_count),
                 field("cases_with_overdue_steps", &DashboardL1::cases_with_overdue_steps),
                 field("year_plan_progress", &DashboardL1::year_plan_progress),
                 field("group_sessions_count", &DashboardL1::group_sessions_count)};
};

// Returns either a full dashboard or an error text, with no partly filled result.
std::expected<DashboardL1, std::string> db_dashboard_l1(DbState& state);

}  // namespace kovrel

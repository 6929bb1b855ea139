// The manager's dashboard over the last twelve months (from the same day a
// year ago, UTC): threats by month and problem, elevated consultations,
// preventive work by level and month, severe incidents per month, the year
// plan's progress and five totals. Read-only; recomputed on every call.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "lib/planning/dashboard_common.h"

namespace kovrel {

struct ThreatRow {
  std::string category_key;  // a primary_task_kind, or "elevated_consultation"
  std::string month;         // YYYY-MM
  int64_t incidents = 0;
  int64_t severe_incidents = 0;
  double avg_severity = 0;
};
void to_json(OJson& j, const ThreatRow& r);

struct TierMonthRow {
  std::string prevention_link;
  std::string month;
  int64_t planned_hours = 0;
  int64_t planned_reach = 0;  // no source contributes to it
  int64_t actual_hours = 0;
  int64_t actual_reach = 0;
};
template <>
struct ResultFields<TierMonthRow> {
  static constexpr auto list = std::tuple{field("prevention_link", &TierMonthRow::prevention_link),
                                          field("month", &TierMonthRow::month),
                                          field("planned_hours", &TierMonthRow::planned_hours),
                                          field("planned_reach", &TierMonthRow::planned_reach),
                                          field("actual_hours", &TierMonthRow::actual_hours),
                                          field("actual_reach", &TierMonthRow::actual_reach)};
};

struct MonthlySevereRow {
  std::string month;
  int64_t severe_incidents = 0;
  int64_t elevated_consultations = 0;
};
template <>
struct ResultFields<MonthlySevereRow> {
  static constexpr auto list =
      std::tuple{field("month", &MonthlySevereRow::month),
                 field("severe_incidents", &MonthlySevereRow::severe_incidents),
                 field("elevated_consultations", &MonthlySevereRow::elevated_consultations)};
};

struct ManagerTotals {
  int64_t active_cases = 0;  // cases in work (cases_in_work_sql)
  int64_t open_requests = 0;
  int64_t crisis_requests = 0;
  int64_t group_sessions_year = 0;
  int64_t organization_programs_year = 0;
};
template <>
struct ResultFields<ManagerTotals> {
  static constexpr auto list =
      std::tuple{field("active_cases", &ManagerTotals::active_cases),
                 field("open_requests", &ManagerTotals::open_requests),
                 field("crisis_requests", &ManagerTotals::crisis_requests),
                 field("group_sessions_year", &ManagerTotals::group_sessions_year),
                 field("organization_programs_year", &ManagerTotals::organization_programs_year)};
};

struct ManagerDashboard {
  std::string org_name;
  std::string school_year;
  std::vector<ThreatRow> threats;
  std::vector<TierMonthRow> prevention_levels;
  std::vector<MonthlySevereRow> monthly_severe;
  std::vector<YearPlanProgress> year_plan_progress;
  ManagerTotals totals;
};
void to_json(OJson& j, const ManagerDashboard& d);

// The number of people an audience description reaches: the sum of the
// non-negative integer counts of its enabled groups; 0 when it has none.
int64_t audience_reach(std::string_view audience_json);

std::expected<ManagerDashboard, std::string> db_manager_dashboard_l1(DbState& state);

}  // namespace kovrel

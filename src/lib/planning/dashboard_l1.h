// The specialist's dashboard: this week's load, the consultation figures,
// open requests, active case files with overdue plan steps and the year
// plan's progress. Read-only; recomputed on every call.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/state.h"
#include "lib/planning/dashboard_common.h"

namespace kovrel {

struct OpenRequestSummary {
  std::string id;
  std::string received_at;
  std::string source;
  std::string subject_shadow_id;
  std::string topic_text;
  std::string urgency;
  std::string status;
};
void to_json(OJson& j, const OpenRequestSummary& r);

struct OverdueCase {
  std::string case_id;
  std::string primary_task_kind;
  int64_t overdue_steps = 0;
};
void to_json(OJson& j, const OverdueCase& c);

struct DashboardL1 {
  std::string specialist_name;
  std::string org_name;
  std::string school_year;
  int64_t week_planned_minutes = 0;
  int64_t week_actual_minutes = 0;
  int64_t week_contract_minutes = 0;
  int64_t week_load_pct = 0;
  int64_t week_consultation_count = 0;
  int64_t week_consultation_minutes = 0;
  int64_t total_consultation_count = 0;
  int64_t elevated_risk_sessions = 0;
  int64_t open_requests_count = 0;
  int64_t crisis_requests_count = 0;
  std::vector<OpenRequestSummary> oldest_open_requests;
  int64_t active_cases_count = 0;
  std::vector<OverdueCase> cases_with_overdue_steps;
  std::vector<YearPlanProgress> year_plan_progress;
  int64_t group_sessions_count = 0;
};
void to_json(OJson& j, const DashboardL1& d);

std::expected<DashboardL1, std::string> db_dashboard_l1(DbState& state);

}  // namespace kovrel

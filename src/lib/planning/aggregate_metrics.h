// The eight counts a terminal uploads for a period: each read from the table
// that holds it (consultations and minutes from the work log, cases from the
// cases, plans from the plans, receptions from the requests).
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

struct AggregateMetrics {
  int64_t consultation_count = 0;   // consultations logged in the period
  int64_t case_count = 0;           // cases created up to the period's end
  int64_t active_cases = 0;         // cases in work now (cases_in_work_sql)
  int64_t new_cases_in_period = 0;  // cases created in the period
  int64_t ipr_count = 0;            // plans in work now
  int64_t group_session_count = 0;  // group sessions held in the period
  int64_t work_minutes = 0;         // minutes of the work log in the period
  int64_t reception_entries = 0;    // requests received in the period
};
template <>
struct ResultFields<AggregateMetrics> {
  using M = AggregateMetrics;
  static constexpr auto list = std::tuple{field("consultation_count", &M::consultation_count),
                                          field("case_count", &M::case_count),
                                          field("active_cases", &M::active_cases),
                                          field("new_cases_in_period", &M::new_cases_in_period),
                                          field("ipr_count", &M::ipr_count),
                                          field("group_session_count", &M::group_session_count),
                                          field("work_minutes", &M::work_minutes),
                                          field("reception_entries", &M::reception_entries)};
};

// Both bounds inclusive, "YYYY-MM-DD" (UTC days); a figure that cannot be
// computed fails the command, so nothing wrong is uploaded.
std::expected<AggregateMetrics, std::string> db_aggregate_metrics(const std::string& period_start,
                                                                  const std::string& period_end,
                                                                  DbState& state);

}  // namespace kovrel

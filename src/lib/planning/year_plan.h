// Year-plan tasks (`year_plan_tasks`): the specialist's planned work of a
// school year. Every write and its audit row commit together.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/planning_records.h"

namespace kovrel {

// One row as the list query returns it. Members are initialised by position in
// db_list_year_plan_tasks, so a new or moved member means changing the SELECT and its row reader
// too.
struct YearPlanTask {
  std::string id;
  std::string title;
  std::string task_kind;
  std::string description;
  std::string target_groups;  // the stored JSON array text
  // Create and update accept 0 to 1000000.
  int64_t planned_minutes = 0;
  std::string school_year;
  std::string status;
  std::string created_at;
  std::string updated_at;
};
template <>
struct ResultFields<YearPlanTask> {
  // Pairs each result name with its member; a member added to the struct needs its own entry here.
  static constexpr auto list = std::tuple{field("id", &YearPlanTask::id),
                                          field("title", &YearPlanTask::title),
                                          field("task_kind", &YearPlanTask::task_kind),
                                          field("description", &YearPlanTask::description),
                                          field("target_groups", &YearPlanTask::target_groups),
                                          field("planned_minutes", &YearPlanTask::planned_minutes),
                                          field("school_year", &YearPlanTask::school_year),
                                          field("status", &YearPlanTask::status),
                                          field("created_at", &YearPlanTask::created_at),
                                          field("updated_at", &YearPlanTask::updated_at)};
};

// Returns the id of the new row. Absent minutes are stored as 0 and an absent status as "planned".
std::expected<std::string, std::string> db_create_year_plan_task(
    const payloads::YearPlanTaskCreateInput& payload, DbState& state);

// Newest change first. The school year is required; a missing or blank status_filter lists every
// status.
std::expected<std::vector<YearPlanTask>, std::string> db_list_year_plan_tasks(
    const std::string& school_year, const std::optional<std::string>& status_filter,
    DbState& state);

// Absent fields keep their stored values; a payload with none set succeeds without a write.
std::expected<void, std::string> db_update_year_plan_task(
    const std::string& task_id, const payloads::YearPlanTaskUpdateInput& payload, DbState& state);

// Fails while rows of case_touches still refer to the task, and when no task has the id.
std::expected<void, std::string> db_delete_year_plan_task(const std::string& task_id,
                                                          DbState& state);

}  // namespace kovrel

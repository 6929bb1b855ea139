// The ordered steps of an individual plan. Every change of a step also
// moves its plan's updated_at, in the same transaction.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/case_records.h"

namespace kovrel {

// One stored step. db_list_ipr_steps fills it by position, so a member moved or added here needs
// the same change in its SELECT and row reader.
struct IprStep {
  std::string id;
  std::string ipr_id;
  // Position within the plan, counted from 0; deletes can leave gaps.
  int64_t order_no = 0;
  std::string title;
  std::string description;
  // None when the step has no date.
  std::optional<std::string> target_date;
  // Starts as "planned"; an update accepts only values from kIprStepStatuses.
  std::string status;
  std::string notes;
  std::string created_at;
  std::string updated_at;
};
// Pairs each member with its output name; a member missing from this list is not part of the
// result's fields.
template <>
struct ResultFields<IprStep> {
  static constexpr auto list = std::tuple{field("id", &IprStep::id),
                                          field("ipr_id", &IprStep::ipr_id),
                                          field("order_no", &IprStep::order_no),
                                          field("title", &IprStep::title),
                                          field("description", &IprStep::description),
                                          field("target_date", &IprStep::target_date),
                                          field("status", &IprStep::status),
                                          field("notes", &IprStep::notes),
                                          field("created_at", &IprStep::created_at),
                                          field("updated_at", &IprStep::updated_at)};
};

// Returns the new step's id.
std::expected<std::string, std::string> db_add_ipr_step(const payloads::IprStepCreateInput& payload,
                                                        DbState& state);
// Steps come in order of position.
std::expected<std::vector<IprStep>, std::string> db_list_ipr_steps(const std::string& ipr_id,
                                                                   DbState& state);
// Fields not given keep their values; a blank target_date clears the date.
std::expected<void, std::string> db_update_ipr_step(const std::string& step_id,
                                                    const payloads::IprStepUpdateInput& payload,
                                                    DbState& state);
// An unknown step is an error, not a silent success.
std::expected<void, std::string> db_delete_ipr_step(const std::string& step_id, DbState& state);

}  // namespace kovrel

// The work log of a case (`work_log_entries`): consultations, calls,
// documents, observations and other work, each with its minutes and a note
// that the back end keeps as opaque text. Entries leave with their case.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/journal_records.h"

namespace kovrel {

struct WorkLogEntry {
  std::string entry_id;
  std::string case_id;
  std::string action_kind;
  int64_t minutes = 0;
  std::string note;
  std::string created_at;
};
template <>
struct ResultFields<WorkLogEntry> {
  static constexpr auto list = std::tuple{field("entry_id", &WorkLogEntry::entry_id),
                                          field("case_id", &WorkLogEntry::case_id),
                                          field("action_kind", &WorkLogEntry::action_kind),
                                          field("minutes", &WorkLogEntry::minutes),
                                          field("note", &WorkLogEntry::note),
                                          field("created_at", &WorkLogEntry::created_at)};
};

std::expected<void, std::string> db_add_work_log_entry(const std::string& entry_id,
                                                       const std::string& case_id,
                                                       const std::string& action_kind,
                                                       int64_t minutes, const std::string& note,
                                                       DbState& state);

std::expected<std::vector<WorkLogEntry>, std::string> db_list_work_log_entries(
    const std::string& case_id, DbState& state);

std::expected<void, std::string> db_update_work_log_entry(
    const std::string& entry_id, const payloads::WorkLogUpdateInput& payload, DbState& state);

}  // namespace kovrel

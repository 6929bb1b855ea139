// The activity journal: the specialist's own entries of work done, stored in
// `work_entries`. No audit rows are written for them.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/journal_records.h"

namespace kovrel {

// One journal row as it is returned to callers. The fields stand in the order of the column list
// in work_entries.cpp, because work_entry_from_row fills them by position; swapping two text
// fields would compile and mix up their values.
struct WorkEntry {
  std::string entry_id;
  std::string work_date;
  int64_t minutes_actual = 0;
  std::string activity_kind;
  std::string effort_phase;
  std::string title;
  std::string notes;
  std::string subject_label;
  // Null in the table reads as no value here; the pupil codes are looked up by this id.
  std::optional<std::string> case_id;
  std::optional<std::string> plan_id;
  std::string audience_note;
  std::string audience_contingent;
  std::string time_start;
  std::string time_end;
  std::string referrer;
  std::string visit_kind;
  // For a registry pupil whose stored code is a placeholder, the list shows a code made from the
  // registry pupils' ids, which is not written back.
  std::string anonymous_code;
  std::string event_form;
  std::string diagnostic_kind;
  std::string co_executors_text;
  std::string created_at;
  // Equal to created_at on insert and renewed by each db_update_work_entry that finds its row; it
  // orders entries within a day.
  std::string updated_at;
};
template <>
struct ResultFields<WorkEntry> {
  static constexpr auto list =
      std::tuple{field("entry_id", &WorkEntry::entry_id),
                 field("work_date", &WorkEntry::work_date),
                 field("minutes_actual", &WorkEntry::minutes_actual),
                 field("activity_kind", &WorkEntry::activity_kind),
                 field("effort_phase", &WorkEntry::effort_phase),
                 field("title", &WorkEntry::title),
                 field("notes", &WorkEntry::notes),
                 field("subject_label", &WorkEntry::subject_label),
                 field("case_id", &WorkEntry::case_id),
                 field("plan_id", &WorkEntry::plan_id),
                 field("audience_note", &WorkEntry::audience_note),
                 field("audience_contingent", &WorkEntry::audience_contingent),
                 field("time_start", &WorkEntry::time_start),
                 field("time_end", &WorkEntry::time_end),
                 field("referrer", &WorkEntry::referrer),
                 field("visit_kind", &WorkEntry::visit_kind),
                 field("anonymous_code", &WorkEntry::anonymous_code),
                 field("event_form", &WorkEntry::event_form),
                 field("diagnostic_kind", &WorkEntry::diagnostic_kind),
                 field("co_executors_text", &WorkEntry::co_executors_text),
                 field("created_at", &WorkEntry::created_at),
                 field("updated_at", &WorkEntry::updated_at)};
};

using OptString = std::optional<std::string>;

std::expected<void, std::string> db_add_work_entry(const payloads::WorkEntryInput& entry,
                                                   DbState& state);

// An absent or blank-only kind list sets no limit, and an absent date leaves that end open. Newest
// work_date first.
std::expected<std::vector<WorkEntry>, std::string> db_list_work_entries(
    const std::optional<std::vector<std::string>>& activity_kinds, const OptString& from_date,
    const OptString& to_date, DbState& state);

// Fields left out of the payload keep their stored values; an unknown id is an error.
std::expected<void, std::string> db_update_work_entry(const std::string& entry_id,
                                                      const payloads::WorkEntryUpdateInput& payload,
                                                      DbState& state);

// An id that matches no row is an error, not a silent success.
std::expected<void, std::string> db_delete_work_entry(const std::string& entry_id, DbState& state);

}  // namespace kovrel

// Payload records of the activity journal and case work-log updates. In the
// update records every field is optional; none keeps the stored value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

// A new journal entry, read from the call's own top-level keys (arg::Flat):
// its field table names them as the page sends them, in reading order.
struct WorkEntryInput {
  std::string entry_id;
  std::string work_date;
  int64_t minutes_actual = 0;
  std::string activity_kind;
  std::string title;
  std::string notes;
  std::string subject_label;
  std::optional<std::string> effort_phase;
  std::optional<std::string> case_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> audience_note;
  std::optional<std::string> audience_contingent;
  std::optional<std::string> time_start;
  std::optional<std::string> time_end;
  std::optional<std::string> referrer;
  std::optional<std::string> visit_kind;
  std::optional<std::string> anonymous_code;
  std::optional<std::string> event_form;
  std::optional<std::string> diagnostic_kind;
  std::optional<std::string> co_executors_text;
};

struct WorkEntryUpdateInput {
  std::optional<std::string> work_date;
  std::optional<int64_t> minutes_actual;
  std::optional<std::string> activity_kind;
  std::optional<std::string> effort_phase;
  std::optional<std::string> title;
  std::optional<std::string> notes;
  std::optional<std::string> subject_label;
  // The columns that may hold NULL. Absent and null both read as none, so a
  // second level ("present without a text") is never produced.
  std::optional<std::string> case_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> audience_note;
  std::optional<std::string> audience_contingent;
  std::optional<std::string> time_start;
  std::optional<std::string> time_end;
  std::optional<std::string> referrer;
  std::optional<std::string> visit_kind;
  std::optional<std::string> anonymous_code;
  std::optional<std::string> event_form;
  std::optional<std::string> diagnostic_kind;
  std::optional<std::string> co_executors_text;
};

struct WorkLogUpdateInput {
  std::optional<int64_t> minutes;
  std::optional<std::string> note;
};

inline constexpr FieldDesc kWorkEntryInputFields[] = {
    field<&WorkEntryInput::entry_id>("entryId"),
    field<&WorkEntryInput::work_date>("workDate"),
    field<&WorkEntryInput::minutes_actual>("minutesActual"),
    field<&WorkEntryInput::activity_kind>("activityKind"),
    field<&WorkEntryInput::title>("title"),
    field<&WorkEntryInput::notes>("notes"),
    field<&WorkEntryInput::subject_label>("subjectLabel"),
    field<&WorkEntryInput::effort_phase>("effortPhase"),
    field<&WorkEntryInput::case_id>("caseId"),
    field<&WorkEntryInput::plan_id>("planId"),
    field<&WorkEntryInput::audience_note>("audienceNote"),
    field<&WorkEntryInput::audience_contingent>("audienceContingent"),
    field<&WorkEntryInput::time_start>("timeStart"),
    field<&WorkEntryInput::time_end>("timeEnd"),
    field<&WorkEntryInput::referrer>("referrer"),
    field<&WorkEntryInput::visit_kind>("visitKind"),
    field<&WorkEntryInput::anonymous_code>("anonymousCode"),
    field<&WorkEntryInput::event_form>("eventForm"),
    field<&WorkEntryInput::diagnostic_kind>("diagnosticKind"),
    field<&WorkEntryInput::co_executors_text>("coExecutorsText"),
};

// Fields in declaration order: array positions and the order of missing-field checks.
// The array form carries all 19 elements (null for none).
inline constexpr FieldDesc kWorkEntryFields[] = {
    field<&WorkEntryUpdateInput::work_date>("work_date"),
    field<&WorkEntryUpdateInput::minutes_actual>("minutes_actual"),
    field<&WorkEntryUpdateInput::activity_kind>("activity_kind"),
    field<&WorkEntryUpdateInput::effort_phase>("effort_phase"),
    field<&WorkEntryUpdateInput::title>("title"),
    field<&WorkEntryUpdateInput::notes>("notes"),
    field<&WorkEntryUpdateInput::subject_label>("subject_label"),
    field<&WorkEntryUpdateInput::case_id>("case_id"),
    field<&WorkEntryUpdateInput::plan_id>("plan_id"),
    field<&WorkEntryUpdateInput::audience_note>("audience_note"),
    field<&WorkEntryUpdateInput::audience_contingent>("audience_contingent"),
    field<&WorkEntryUpdateInput::time_start>("time_start"),
    field<&WorkEntryUpdateInput::time_end>("time_end"),
    field<&WorkEntryUpdateInput::referrer>("referrer"),
    field<&WorkEntryUpdateInput::visit_kind>("visit_kind"),
    field<&WorkEntryUpdateInput::anonymous_code>("anonymous_code"),
    field<&WorkEntryUpdateInput::event_form>("event_form"),
    field<&WorkEntryUpdateInput::diagnostic_kind>("diagnostic_kind"),
    field<&WorkEntryUpdateInput::co_executors_text>("co_executors_text"),
};

inline constexpr FieldDesc kWorkLogFields[] = {
    field<&WorkLogUpdateInput::minutes>("minutes", kMayEnd),
    field<&WorkLogUpdateInput::note>("note", kMayEnd),
};

inline constexpr auto kWorkEntryInput = record_table("WorkEntryInput", kWorkEntryInputFields);
inline constexpr auto kWorkEntryUpdateInput =
    record_table("WorkEntryUpdateInput", kWorkEntryFields);
inline constexpr auto kWorkLogUpdateInput = record_table("WorkLogUpdateInput", kWorkLogFields);

// The field tables the command contract lists (constexpr for a record read
// by arg::Flat, whose fields are listed as the row's own arguments).
constexpr std::span<const FieldDesc> record_fields(const WorkEntryInput*) {
  return kWorkEntryInput.fields;
}
inline std::span<const FieldDesc> record_fields(const WorkEntryUpdateInput*) {
  return kWorkEntryUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const WorkLogUpdateInput*) {
  return kWorkLogUpdateInput.fields;
}

template <>
Read<WorkEntryUpdateInput> read_record<WorkEntryUpdateInput>(const Json& v);
template <>
Read<WorkLogUpdateInput> read_record<WorkLogUpdateInput>(const Json& v);

}  // namespace kovrel::payloads

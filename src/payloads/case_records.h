// Payload records of the case and plan commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

// One pseudonymous participant of a new case (elements of `aliases`).
struct AliasInput {
  std::string alias_id;
  std::string role;
  // The 0 is only the value of a fresh object: the table lists this as a plain field, so the input
  // has to give it.
  int64_t role_no = 0;
  std::string real_name;
};

// One registry subject of an import batch: its new case id and its first
// artifacts (elements of `subjects`).
struct RegistrySubjectInput {
  std::string case_id;
  // A JSON document carried inside a string; its type says nothing about whether the text parses.
  std::string case_artifacts_json;
};

// The whole artifacts object of a case, as JSON text.
struct CaseArtifactsUpdateInput {
  std::string case_artifacts_json;
};

// The case and the title are required; only the description may be left out.
struct IprCreateInput {
  std::string case_id;
  std::string title;
  std::optional<std::string> description;
};

// None keeps the stored value.
struct IprUpdateInput {
  // The record holds no plan id, so the caller has to say by other means which plan changes. An
  // empty string is a value and differs from none: a title of "" is not the same as no title.
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> status;
  std::optional<std::string> plan_text;
  std::optional<std::string> report_text;
  // This and the next two carry JSON as text, each as one unit: there is no way here to name a
  // part of it.
  std::optional<std::string> artifacts_json;
  std::optional<std::string> audience_json;
  std::optional<std::string> session_tags_json;
};

// Names the plan the step belongs to, which IprStepUpdateInput does not.
struct IprStepCreateInput {
  std::string ipr_id;
  std::string title;
  std::optional<std::string> description;
  // Plain text; the type imposes no date format.
  std::optional<std::string> target_date;
};

// None keeps the stored value.
struct IprStepUpdateInput {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> target_date;
  // Status, notes and order number can be given only in an update: IprStepCreateInput has none of
  // them.
  std::optional<std::string> status;
  std::optional<std::string> notes;
  // Optional instead of starting at 0, so that an order number of 0 can be told from an update
  // that leaves the order alone.
  std::optional<int64_t> order_no;
};

// Fields in declaration order: array positions and the order of missing-field checks.
inline constexpr FieldDesc kAliasFields[] = {
    field<&AliasInput::alias_id>("alias_id"),
    field<&AliasInput::role>("role"),
    field<&AliasInput::role_no>("role_no"),
    field<&AliasInput::real_name>("real_name"),
};

// The array form ["c1", "{}"] fills the case id first and the artifacts second. Both are strings,
// so swapping these entries would swap the values without a type error.
inline constexpr FieldDesc kRegistrySubjectFields[] = {
    field<&RegistrySubjectInput::case_id>("case_id"),
    field<&RegistrySubjectInput::case_artifacts_json>("case_artifacts_json"),
};

// With one entry, the array form has a single element, such as ["{}"].
inline constexpr FieldDesc kCaseArtifactsFields[] = {
    field<&CaseArtifactsUpdateInput::case_artifacts_json>("case_artifacts_json"),
};

// kMayEnd lets the array form stop before `description`, so ["c1", "Plan"] is enough. It helps
// only at the end of a table: a required field after it would make the short array fail.
inline constexpr FieldDesc kIprCreateFields[] = {
    field<&IprCreateInput::case_id>("case_id"),
    field<&IprCreateInput::title>("title"),
    field<&IprCreateInput::description>("description", kMayEnd),
};

// The array form may end before any of these. Position still counts: an array that reaches
// `plan_text` has to fill the three places before it. Put a new field last, or existing arrays
// shift.
inline constexpr FieldDesc kIprUpdateFields[] = {
    field<&IprUpdateInput::title>("title", kMayEnd),
    field<&IprUpdateInput::description>("description", kMayEnd),
    field<&IprUpdateInput::status>("status", kMayEnd),
    field<&IprUpdateInput::plan_text>("plan_text", kMayEnd),
    field<&IprUpdateInput::report_text>("report_text", kMayEnd),
    field<&IprUpdateInput::artifacts_json>("artifacts_json", kMayEnd),
    field<&IprUpdateInput::audience_json>("audience_json", kMayEnd),
    field<&IprUpdateInput::session_tags_json>("session_tags_json", kMayEnd),
};

// The required fields stand first, so ["i1", "Step"] is already a complete array.
inline constexpr FieldDesc kIprStepCreateFields[] = {
    field<&IprStepCreateInput::ipr_id>("ipr_id"),
    field<&IprStepCreateInput::title>("title"),
    field<&IprStepCreateInput::description>("description", kMayEnd),
    field<&IprStepCreateInput::target_date>("target_date", kMayEnd),
};

// `order_no` is the sixth entry, so an array that sets it has to run to its full length.
inline constexpr FieldDesc kIprStepUpdateFields[] = {
    field<&IprStepUpdateInput::title>("title", kMayEnd),
    field<&IprStepUpdateInput::description>("description", kMayEnd),
    field<&IprStepUpdateInput::target_date>("target_date", kMayEnd),
    field<&IprStepUpdateInput::status>("status", kMayEnd),
    field<&IprStepUpdateInput::notes>("notes", kMayEnd),
    field<&IprStepUpdateInput::order_no>("order_no", kMayEnd),
};

// The name is plain text, so renaming the struct does not change it.
inline constexpr auto kAliasInput = record_table("AliasInput", kAliasFields);
// Each of these tables has to stand below its field array, which in turn needs the complete struct
// for its member pointers.
inline constexpr auto kRegistrySubjectInput =
    record_table("RegistrySubjectInput", kRegistrySubjectFields);
inline constexpr auto kCaseArtifactsUpdateInput =
    record_table("CaseArtifactsUpdateInput", kCaseArtifactsFields);
inline constexpr auto kIprCreateInput = record_table("IprCreateInput", kIprCreateFields);
inline constexpr auto kIprUpdateInput = record_table("IprUpdateInput", kIprUpdateFields);
inline constexpr auto kIprStepCreateInput =
    record_table("IprStepCreateInput", kIprStepCreateFields);
inline constexpr auto kIprStepUpdateInput =
    record_table("IprStepUpdateInput", kIprStepUpdateFields);

// The field tables the command contract lists.
inline std::span<const FieldDesc> record_fields(const AliasInput*) { return kAliasInput.fields; }
// The pointer is unnamed and not read; its type alone picks the overload, so a null pointer of the
// right type will do.
inline std::span<const FieldDesc> record_fields(const RegistrySubjectInput*) {
  return kRegistrySubjectInput.fields;
}
inline std::span<const FieldDesc> record_fields(const CaseArtifactsUpdateInput*) {
  return kCaseArtifactsUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const IprCreateInput*) {
  return kIprCreateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const IprUpdateInput*) {
  return kIprUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const IprStepCreateInput*) {
  return kIprStepCreateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const IprStepUpdateInput*) {
  return kIprStepUpdateInput.fields;
}

// These declarations have to be seen before read_record is used with the type; a use that comes
// first would instantiate the general template, which the language forbids once a specialization
// follows.
template <>
Read<AliasInput> read_record<AliasInput>(const Json& v);
template <>
Read<RegistrySubjectInput> read_record<RegistrySubjectInput>(const Json& v);
template <>
Read<CaseArtifactsUpdateInput> read_record<CaseArtifactsUpdateInput>(const Json& v);
template <>
Read<IprCreateInput> read_record<IprCreateInput>(const Json& v);
template <>
Read<IprUpdateInput> read_record<IprUpdateInput>(const Json& v);
template <>
Read<IprStepCreateInput> read_record<IprStepCreateInput>(const Json& v);
template <>
Read<IprStepUpdateInput> read_record<IprStepUpdateInput>(const Json& v);

}  // namespace kovrel::payloads

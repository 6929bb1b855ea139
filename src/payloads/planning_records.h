// Payload records of the planning commands: group sessions, organisation
// programmes, the tasks of the school-year plan and the annual report's
// texts. In the update records every field is optional; none keeps the
// stored value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

// A null and an absent key both read as none, so null cannot ask for a stored value to be cleared.
// An empty object is a valid update that sets nothing, but the array form needs exactly 12
// elements: 11 give "invalid length 11, expected struct GroupSessionUpdateInput with 12 elements".
struct GroupSessionUpdateInput {
  std::optional<std::string> title;
  std::optional<std::string> session_date;
  std::optional<int64_t> duration_minutes;
  std::optional<std::string> theme;
  std::optional<std::string> notes;
  std::optional<std::string> plan_text;
  std::optional<std::string> report_text;
  // The _json members are typed as text, so they go through read_string like title does and are
  // kept as one string, not split into a list.
  std::optional<std::string> audience_json;
  std::optional<std::string> artifacts_json;
  std::optional<std::string> prevention_link;
  std::optional<std::string> prevention_work_types_json;
  std::optional<std::string> session_tags_json;
};

// The array form needs exactly 10 elements, with null holding the place of a member that is not to
// change. In object form only the changed keys need to be sent.
struct OrganizationProgramUpdateInput {
  std::optional<std::string> title;
  std::optional<std::string> program_year;
  std::optional<std::string> scope;
  std::optional<std::string> notes;
  std::optional<std::string> plan_text;
  std::optional<std::string> report_text;
  std::optional<std::string> artifacts_json;
  std::optional<std::string> audience_json;
  std::optional<std::string> prevention_link;
  std::optional<std::string> prevention_work_types_json;
};

// The three plain strings are required. Null does not stand for none there: it is handed to
// read_string like any other value. If several are absent from an object, the first in this order
// is named, so an empty object reports title.
struct YearPlanTaskCreateInput {
  std::string title;
  std::string task_kind;
  std::string school_year;
  std::optional<std::string> description;
  std::optional<std::string> target_groups;  // JSON array as text
  std::optional<int64_t> planned_minutes;
  std::optional<std::string> status;
};

// The order differs from the create record: school_year is element 5 here and element 2 there. A
// create array of title, kind and year read as an update would put the year into description, with
// no error because both are text.
struct YearPlanTaskUpdateInput {
  std::optional<std::string> title;
  std::optional<std::string> task_kind;
  std::optional<std::string> description;
  std::optional<std::string> target_groups;  // JSON array as text
  std::optional<int64_t> planned_minutes;
  std::optional<std::string> school_year;
  std::optional<std::string> status;
};

// The four section texts of one school year's annual report.
struct AnnualReportInput {
  // The only required member; an object with just this key gives a record whose four texts are
  // none.
  std::string school_year;
  std::optional<std::string> students_text;
  std::optional<std::string> teachers_parents_text;
  std::optional<std::string> methodical_text;
  std::optional<std::string> conclusions_text;
};

// Fields in declaration order: array positions and the order of missing-field checks.
// The array forms of the two update records carry every element (null for none).
inline constexpr FieldDesc kGroupSessionFields[] = {
    field<&GroupSessionUpdateInput::title>("title"),
    field<&GroupSessionUpdateInput::session_date>("session_date"),
    field<&GroupSessionUpdateInput::duration_minutes>("duration_minutes"),
    field<&GroupSessionUpdateInput::theme>("theme"),
    field<&GroupSessionUpdateInput::notes>("notes"),
    field<&GroupSessionUpdateInput::plan_text>("plan_text"),
    field<&GroupSessionUpdateInput::report_text>("report_text"),
    field<&GroupSessionUpdateInput::audience_json>("audience_json"),
    field<&GroupSessionUpdateInput::artifacts_json>("artifacts_json"),
    field<&GroupSessionUpdateInput::prevention_link>("prevention_link"),
    field<&GroupSessionUpdateInput::prevention_work_types_json>("prevention_work_types_json"),
    field<&GroupSessionUpdateInput::session_tags_json>("session_tags_json"),
};

// artifacts_json is element 6 and audience_json element 7 here, but they are 8 and 7 in
// kGroupSessionFields. Both are optional text, so an array built in the other record's order puts
// them in the wrong members without a type error. Object keys do not depend on this order.
inline constexpr FieldDesc kOrganizationProgramFields[] = {
    field<&OrganizationProgramUpdateInput::title>("title"),
    field<&OrganizationProgramUpdateInput::program_year>("program_year"),
    field<&OrganizationProgramUpdateInput::scope>("scope"),
    field<&OrganizationProgramUpdateInput::notes>("notes"),
    field<&OrganizationProgramUpdateInput::plan_text>("plan_text"),
    field<&OrganizationProgramUpdateInput::report_text>("report_text"),
    field<&OrganizationProgramUpdateInput::artifacts_json>("artifacts_json"),
    field<&OrganizationProgramUpdateInput::audience_json>("audience_json"),
    field<&OrganizationProgramUpdateInput::prevention_link>("prevention_link"),
    field<&OrganizationProgramUpdateInput::prevention_work_types_json>(
        "prevention_work_types_json"),
};

// The first three entries lack kMayEnd, so an array takes 3 to 7 elements. With two, the walk runs
// out at i = 2 and gives "invalid length 2, expected struct YearPlanTaskCreateInput with 7
// elements"; with three, the last four members stay none.
inline constexpr FieldDesc kYearPlanTaskCreateFields[] = {
    field<&YearPlanTaskCreateInput::title>("title"),
    field<&YearPlanTaskCreateInput::task_kind>("task_kind"),
    field<&YearPlanTaskCreateInput::school_year>("school_year"),
    field<&YearPlanTaskCreateInput::description>("description", kMayEnd),
    field<&YearPlanTaskCreateInput::target_groups>("target_groups", kMayEnd),
    field<&YearPlanTaskCreateInput::planned_minutes>("planned_minutes", kMayEnd),
    field<&YearPlanTaskCreateInput::status>("status", kMayEnd),
};

// An array may stop anywhere, even at no elements, and the rest stay none. Setting only
// school_year this way takes five nulls before it.
inline constexpr FieldDesc kYearPlanTaskUpdateFields[] = {
    field<&YearPlanTaskUpdateInput::title>("title", kMayEnd),
    field<&YearPlanTaskUpdateInput::task_kind>("task_kind", kMayEnd),
    field<&YearPlanTaskUpdateInput::description>("description", kMayEnd),
    field<&YearPlanTaskUpdateInput::target_groups>("target_groups", kMayEnd),
    field<&YearPlanTaskUpdateInput::planned_minutes>("planned_minutes", kMayEnd),
    field<&YearPlanTaskUpdateInput::school_year>("school_year", kMayEnd),
    field<&YearPlanTaskUpdateInput::status>("status", kMayEnd),
};

// One element is enough for the array form and five is the limit; a sixth gives "invalid length 6,
// expected fewer elements in array".
inline constexpr FieldDesc kAnnualReportFields[] = {
    field<&AnnualReportInput::school_year>("school_year"),
    field<&AnnualReportInput::students_text>("students_text", kMayEnd),
    field<&AnnualReportInput::teachers_parents_text>("teachers_parents_text", kMayEnd),
    field<&AnnualReportInput::methodical_text>("methodical_text", kMayEnd),
    field<&AnnualReportInput::conclusions_text>("conclusions_text", kMayEnd),
};

// Evaluated at compile time, so a key used twice in the field list fails the build. The name
// string is the one error texts show after "struct".
inline constexpr auto kGroupSessionUpdateInput =
    record_table("GroupSessionUpdateInput", kGroupSessionFields);
inline constexpr auto kOrganizationProgramUpdateInput =
    record_table("OrganizationProgramUpdateInput", kOrganizationProgramFields);
inline constexpr auto kYearPlanTaskCreateInput =
    record_table("YearPlanTaskCreateInput", kYearPlanTaskCreateFields);
inline constexpr auto kYearPlanTaskUpdateInput =
    record_table("YearPlanTaskUpdateInput", kYearPlanTaskUpdateFields);
// Sorting the keys gives by_key = {4, 3, 0, 1, 2}: conclusions_text comes first and
// teachers_parents_text last. read_object relies on this order for its single pass, while fields
// keeps the declaration order.
inline constexpr auto kAnnualReportInput = record_table("AnnualReportInput", kAnnualReportFields);

// The field tables the command contract lists.
inline std::span<const FieldDesc> record_fields(const GroupSessionUpdateInput*) {
  // The pointer parameter only selects the overload by record type and is not read, so a null
  // pointer of that type will do. The span refers to the constexpr table, which lives as long as
  // the program.
  return kGroupSessionUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const OrganizationProgramUpdateInput*) {
  return kOrganizationProgramUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const YearPlanTaskCreateInput*) {
  return kYearPlanTaskCreateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const YearPlanTaskUpdateInput*) {
  return kYearPlanTaskUpdateInput.fields;
}
inline std::span<const FieldDesc> record_fields(const AnnualReportInput*) {
  return kAnnualReportInput.fields;
}

// These specialisations must be declared before any use that would instantiate read_record for the
// same type. The bodies stay in the .cpp because a full specialisation is not implicitly inline.
template <>
Read<GroupSessionUpdateInput> read_record<GroupSessionUpdateInput>(const Json& v);
template <>
Read<OrganizationProgramUpdateInput> read_record<OrganizationProgramUpdateInput>(const Json& v);
template <>
Read<YearPlanTaskCreateInput> read_record<YearPlanTaskCreateInput>(const Json& v);
template <>
Read<YearPlanTaskUpdateInput> read_record<YearPlanTaskUpdateInput>(const Json& v);
template <>
Read<AnnualReportInput> read_record<AnnualReportInput>(const Json& v);

}  // namespace kovrel::payloads

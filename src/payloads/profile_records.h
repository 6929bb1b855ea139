// Payload records of the profile saves and of the audit-log listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

// The array form takes 3 to 9 elements. Two give "invalid length 2, expected struct
// OrgProfileInput with 9 elements"; five stop just before org_sphere, which then keeps its
// initializer.
struct OrgProfileInput {
  std::string display_name;
  // The zero is only a starting value: the field is required, so a successful read has replaced
  // it.
  int64_t isced_level = 0;
  std::string org_kind;
  std::optional<std::string> normative_overrides;
  std::optional<int64_t> approx_learner_count;
  // read_with default-constructs the record and an absent key leaves this member untouched. It is
  // not std::optional, so null goes to read_string and does not select the default.
  std::string org_sphere = "education_system";  // when absent
  std::optional<std::string> org_sphere_other;
  std::optional<std::string> education_org_type;
  std::optional<int64_t> approx_learner_ovz_count;
};

struct SpecialistProfileInput {
  std::string display_name;
  std::string role_text;
  int64_t weekly_contract_minutes = 0;
  std::string rate_type;
  double rate_value = 0;
};

// With every member optional, an empty object is a valid filter. An absent limit reaches the
// caller as none; no default is filled in here.
struct AuditLogListFilter {
  std::optional<std::string> table_name;
  std::optional<std::string> record_id;
  std::optional<int64_t> limit;
};

// Fields in declaration order: array positions and the order of missing-field checks.
inline constexpr FieldDesc kOrgProfileFields[] = {
    field<&OrgProfileInput::display_name>("display_name"),
    field<&OrgProfileInput::isced_level>("isced_level"),
    field<&OrgProfileInput::org_kind>("org_kind"),
    field<&OrgProfileInput::normative_overrides>("normative_overrides", kMayEnd),
    field<&OrgProfileInput::approx_learner_count>("approx_learner_count", kMayEnd),
    defaulted<&OrgProfileInput::org_sphere>("org_sphere", kMayEnd),
    field<&OrgProfileInput::org_sphere_other>("org_sphere_other", kMayEnd),
    field<&OrgProfileInput::education_org_type>("education_org_type", kMayEnd),
    field<&OrgProfileInput::approx_learner_ovz_count>("approx_learner_ovz_count", kMayEnd),
};

// No entry has kMayEnd, so the array form needs exactly five elements, none of them optional.
inline constexpr FieldDesc kSpecialistProfileFields[] = {
    field<&SpecialistProfileInput::display_name>("display_name"),
    field<&SpecialistProfileInput::role_text>("role_text"),
    field<&SpecialistProfileInput::weekly_contract_minutes>("weekly_contract_minutes"),
    field<&SpecialistProfileInput::rate_type>("rate_type"),
    field<&SpecialistProfileInput::rate_value>("rate_value"),
};

// An empty array is accepted. To give only the limit by position, send [null, null, 50].
inline constexpr FieldDesc kAuditLogFilterFields[] = {
    field<&AuditLogListFilter::table_name>("table_name", kMayEnd),
    field<&AuditLogListFilter::record_id>("record_id", kMayEnd),
    field<&AuditLogListFilter::limit>("limit", kMayEnd),
};

inline constexpr auto kOrgProfileInput = record_table("OrgProfileInput", kOrgProfileFields);
inline constexpr auto kSpecialistProfileInput =
    record_table("SpecialistProfileInput", kSpecialistProfileFields);
// Key order is limit, record_id, table_name, so by_key = {2, 1, 0}. If both limit and table_name
// have a wrong type in an object, the error is about limit, although it is declared last.
inline constexpr auto kAuditLogListFilter =
    record_table("AuditLogListFilter", kAuditLogFilterFields);

// The field tables the command contract lists.
inline std::span<const FieldDesc> record_fields(const OrgProfileInput*) {
  // Selected by pointer type alone; the argument is not dereferenced.
  return kOrgProfileInput.fields;
}
inline std::span<const FieldDesc> record_fields(const SpecialistProfileInput*) {
  return kSpecialistProfileInput.fields;
}
inline std::span<const FieldDesc> record_fields(const AuditLogListFilter*) {
  return kAuditLogListFilter.fields;
}

// Declared here so that callers use the specialisation defined in the .cpp file.
template <>
Read<OrgProfileInput> read_record<OrgProfileInput>(const Json& v);
template <>
Read<SpecialistProfileInput> read_record<SpecialistProfileInput>(const Json& v);
template <>
Read<AuditLogListFilter> read_record<AuditLogListFilter>(const Json& v);

}  // namespace kovrel::payloads

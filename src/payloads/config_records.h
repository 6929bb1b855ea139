// Payload records of the terminal configuration and installation saves.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "payloads/fields.h"
#include "payloads/record.h"

namespace kovrel::payloads {

// The first twelve fields, the optional ones among them included, must have their place in the
// array form; the last seven, from `registry_enabled` on, may be cut off. The shortest array
// therefore has 12 elements.
struct TerminalConfigInput {
  std::string edition;
  std::string mode;
  // Optional in type, yet its table entry lacks kMayEnd, so an array cannot stop here.
  std::optional<std::string> workspace_preset;
  std::optional<std::string> org_type;
  std::optional<std::string> manager_scope;
  std::string job_title;
  std::string child_invite_code;
  std::optional<std::string> parent_invite_code;
  std::optional<std::string> parent_invite_in;
  std::optional<std::string> child_invite_in;
  std::optional<std::string> consumer_app;
  // A module absent from the map differs from one mapped to false. Look it up with find, since
  // operator[] would insert a false entry.
  std::map<std::string, bool> enabled_modules;  // module id -> on, ascending byte order
  // After reading, an absent value and an explicit false look the same, unlike in the optional
  // flags below.
  bool registry_enabled = false;                // when absent
  // Has three states: on, off and not given. A bare `if` on the optional asks only whether a value
  // is present, so it also passes for a stored false.
  std::optional<bool> research_contribution_enabled;
  // Nothing in the record ties the consent's time and version to the flag above: each of them can
  // be present without the others.
  std::optional<std::string> research_contribution_consented_at;
  std::optional<std::string> research_contribution_consent_version;
  std::optional<std::string> research_contribution_last_period_key;
  std::optional<bool> registry_vault_initialized;
  std::optional<std::string> registry_recovery_key_hash;
};

// Every field but the two coordinates is required.
struct InstallationMetaInput {
  std::string country;
  std::string region;
  std::string municipality;
  std::string settlement;
  // Latitude and longitude are separate optionals, so code that needs a point has to check both. A
  // coordinate of 0.0 is a value, not none.
  std::optional<double> lat;
  std::optional<double> lng;
  std::string organization_type;
  std::string organization_label;
  // Here false is just the starting value: the entry is a plain field and not a `defaulted` one,
  // so an input without it fails instead of counting as a refusal.
  bool telemetry_consent = false;
};

// Fields in declaration order: array positions and the order of missing-field checks.
inline constexpr FieldDesc kTerminalConfigFields[] = {
    field<&TerminalConfigInput::edition>("edition"),
    field<&TerminalConfigInput::mode>("mode"),
    field<&TerminalConfigInput::workspace_preset>("workspace_preset"),
    field<&TerminalConfigInput::org_type>("org_type"),
    field<&TerminalConfigInput::manager_scope>("manager_scope"),
    field<&TerminalConfigInput::job_title>("job_title"),
    field<&TerminalConfigInput::child_invite_code>("child_invite_code"),
    field<&TerminalConfigInput::parent_invite_code>("parent_invite_code"),
    field<&TerminalConfigInput::parent_invite_in>("parent_invite_in"),
    field<&TerminalConfigInput::child_invite_in>("child_invite_in"),
    field<&TerminalConfigInput::consumer_app>("consumer_app"),
    field<&TerminalConfigInput::enabled_modules>("enabled_modules"),
    defaulted<&TerminalConfigInput::registry_enabled>("registry_enabled", kMayEnd),
    field<&TerminalConfigInput::research_contribution_enabled>("research_contribution_enabled",
                                                               kMayEnd),
    field<&TerminalConfigInput::research_contribution_consented_at>(
        "research_contribution_consented_at", kMayEnd),
    field<&TerminalConfigInput::research_contribution_consent_version>(
        "research_contribution_consent_version", kMayEnd),
    field<&TerminalConfigInput::research_contribution_last_period_key>(
        "research_contribution_last_period_key", kMayEnd),
    field<&TerminalConfigInput::registry_vault_initialized>("registry_vault_initialized", kMayEnd),
    field<&TerminalConfigInput::registry_recovery_key_hash>("registry_recovery_key_hash", kMayEnd),
};

// The array form may end before `lat` and `lng`, but the fields after them
// are required, so a short array still fails at `organization_type`.
inline constexpr FieldDesc kInstallationMetaFields[] = {
    field<&InstallationMetaInput::country>("country"),
    field<&InstallationMetaInput::region>("region"),
    field<&InstallationMetaInput::municipality>("municipality"),
    field<&InstallationMetaInput::settlement>("settlement"),
    field<&InstallationMetaInput::lat>("lat", kMayEnd),
    field<&InstallationMetaInput::lng>("lng", kMayEnd),
    field<&InstallationMetaInput::organization_type>("organization_type"),
    field<&InstallationMetaInput::organization_label>("organization_label"),
    field<&InstallationMetaInput::telemetry_consent>("telemetry_consent"),
};

// Has to stay below the struct and the field array it is built from.
inline constexpr auto kTerminalConfigInput =
    record_table("TerminalConfigInput", kTerminalConfigFields);
// The string is independent of the C++ type name and does not follow a rename.
inline constexpr auto kInstallationMetaInput =
    record_table("InstallationMetaInput", kInstallationMetaFields);

// The field tables the command contract lists.
inline std::span<const FieldDesc> record_fields(const TerminalConfigInput*) {
  // The table is a constant with static storage, so the span stays valid after the call.
  return kTerminalConfigInput.fields;
}
// Chosen by the pointer's type alone; the pointer is not read and may be null.
inline std::span<const FieldDesc> record_fields(const InstallationMetaInput*) {
  return kInstallationMetaInput.fields;
}

// Both specializations are declared here so that each file using them sees them before its first
// read_record call for the type.
template <>
Read<TerminalConfigInput> read_record<TerminalConfigInput>(const Json& v);
template <>
Read<InstallationMetaInput> read_record<InstallationMetaInput>(const Json& v);

}  // namespace kovrel::payloads

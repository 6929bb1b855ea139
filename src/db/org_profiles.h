// The organisation and specialist profiles: the single rows (id 1) of
// org_profile and specialist_profile that reports and dashboards read, and
// the four commands that read and save them. Saves check every field first,
// then write the row and its audit row in one transaction.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/state.h"
#include "payloads/profile_records.h"

namespace kovrel {

struct OrgProfile {
  std::string display_name;
  int64_t isced_level = 0;
  std::string org_kind;
  std::string normative_overrides;  // JSON text, kept as text
  std::optional<int64_t> approx_learner_count;
  std::string org_sphere;
  std::string org_sphere_other;
  std::optional<std::string> education_org_type;
  std::optional<int64_t> approx_learner_ovz_count;
};
void to_json(OJson& j, const OrgProfile& p);

struct SpecialistProfile {
  std::string display_name;
  std::string role_text;
  int64_t weekly_contract_minutes = 0;
  std::string rate_type;
  double rate_value = 0;
};
void to_json(OJson& j, const SpecialistProfile& p);

std::expected<std::optional<OrgProfile>, std::string> db_get_org_profile(DbState& state);
std::expected<std::optional<SpecialistProfile>, std::string> db_get_specialist_profile(
    DbState& state);
std::expected<void, std::string> db_save_org_profile(const payloads::OrgProfileInput& in,
                                                     DbState& state);
std::expected<void, std::string> db_save_specialist_profile(
    const payloads::SpecialistProfileInput& in, DbState& state);

}  // namespace kovrel

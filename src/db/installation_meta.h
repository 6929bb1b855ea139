// The installation's record: where the terminal stands and which
// organisation it serves, kept in installation_meta.json in the application
// data folder and shared by all profiles.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/app_handle.h"
#include "core/json.h"
#include "payloads/config_records.h"

namespace kovrel {

struct InstallationMeta {
  std::string install_id;
  std::string country;
  std::string region;
  std::string municipality;
  std::string settlement;
  std::optional<double> lat;
  std::optional<double> lng;
  std::string organization_type;
  std::string organization_label;
  std::optional<std::string> org_unit_id;
  std::string org_unit_status;
  bool telemetry_consent = false;
  std::string created_at;
  std::string updated_at;
};
void to_json(OJson& j, const InstallationMeta& m);

std::expected<InstallationMeta, std::string> parse_installation_meta(std::string_view text);
std::string render_installation_meta(const InstallationMeta& m);  // the file's layout

// None when there is no file.
std::expected<std::optional<InstallationMeta>, std::string> installation_get_meta(AppHandle& app);

// Checks the input, merges it with the stored record (id, unit id and
// creation time are kept) and replaces the file; the record written is the
// result.
std::expected<InstallationMeta, std::string> installation_save_meta(
    const payloads::InstallationMetaInput& in, AppHandle& app);

}  // namespace kovrel

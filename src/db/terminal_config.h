// The terminal's configuration: one record per installation, shared by all
// profiles, kept in terminal_config.json in the application data folder;
// but its three registry keys (registry_enabled, registry_vault_initialized,
// registry_recovery_key_hash) are the open profile's, kept in its database
// (db/profile_registry.h). Reads answer them from the open profile, and with
// no registry while none is open; saves store them in the open profile. The
// file keeps the values that the installation held before they moved, for
// the profiles of that time to take once (take_installation_registry).
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <string>

#include "core/app_handle.h"
#include "core/json.h"
#include "payloads/config_records.h"

namespace kovrel {

struct TerminalConfig {
  std::string terminal_user_id;
  std::string edition;
  std::string mode;
  std::string workspace_preset = "specialist";
  std::optional<std::string> org_type;
  std::optional<std::string> manager_scope;
  std::string job_title;
  std::string child_invite_code;
  std::optional<std::string> parent_invite_code;
  std::optional<std::string> parent_invite_in;
  std::optional<std::string> child_invite_in;
  std::optional<std::string> consumer_app;
  std::map<std::string, bool> enabled_modules;
  bool registry_enabled = false;
  bool research_contribution_enabled = false;
  std::optional<std::string> research_contribution_consented_at;
  std::optional<std::string> research_contribution_consent_version;
  std::optional<std::string> research_contribution_last_period_key;
  bool registry_vault_initialized = false;
  std::optional<std::string> registry_recovery_key_hash;
  bool onboarding_complete = false;
  std::string created_at;
  std::string updated_at;
};
void to_json(OJson& j, const TerminalConfig& c);

std::expected<TerminalConfig, std::string> parse_terminal_config(std::string_view text);
std::string render_terminal_config(const TerminalConfig& c);  // the file's layout

// None when there is no file. Takes the DbState lock, for the registry keys.
std::expected<std::optional<TerminalConfig>, std::string> terminal_get_config(AppHandle& app);

// "manager" for the mode "manager", else "specialist".
std::string_view default_workspace_preset(std::string_view mode);

// Checks the input, merges it with the stored record and replaces the file;
// the registry keys are merged with the open profile's and stored there (in
// one transaction with the file's write, so a failed write changes neither),
// and are not stored while no profile is open. The result is what
// terminal_get_config answers afterwards.
std::expected<TerminalConfig, std::string> terminal_save_config(
    const payloads::TerminalConfigInput& in, AppHandle& app);

// At an unlock, before the database is stored: a profile that still waits
// for the installation's registry values takes them from the file (none
// when there is no file). A file that cannot be read or parsed is no error:
// the profile waits on for a readable one. Error: the database's.
std::expected<void, std::string> take_installation_registry(Connection& conn, const AppHandle& app);

}  // namespace kovrel

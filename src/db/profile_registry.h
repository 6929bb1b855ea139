// The registry's settings of a profile: whether its registry is in use,
// whether its vault's recovery key is set up, and that key's hash. They live
// in the profile's encrypted database (the one row of profile_registry), so
// each colleague on a computer has her own registry and key and none of it
// lies in clear on the disk. The terminal configuration answers them from
// the open profile (db/terminal_config.h).
//
// A profile that existed before they moved here took them from the
// installation's terminal_config.json; its row waits for that
// (takes_installation_values) until take_installation_registry runs at its
// next unlock, once. A profile made afterwards starts with none.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "core/sqlite.h"

namespace kovrel {

struct RegistrySettings {
  bool registry_enabled = false;
  bool registry_vault_initialized = false;
  std::optional<std::string> registry_recovery_key_hash;
};

// Error: "sqlite read profile_registry failed: {}".
std::expected<RegistrySettings, std::string> read_registry_settings(Connection& conn);
// Replaces the profile's settings. Error: "sqlite save profile_registry failed: {}".
Status write_registry_settings(Connection& conn, const RegistrySettings& settings);

// Whether the profile still waits to take the installation's settings.
std::expected<bool, std::string> takes_installation_registry(Connection& conn);
// Stores `installation` as the profile's settings if it still waits for
// them, and ends the wait: after it, the profile's own are kept.
Status take_registry_settings(Connection& conn, const RegistrySettings& installation);

}  // namespace kovrel

// Registry backup commands: recovery keys, export, verify and restore.
#pragma once

#include <expected>
#include <string>

#include "core/state.h"
#include "lib/vault/vault_file.h"

namespace kovrel {

struct RegistryRestoreResult {
  uint64_t imported = 0;
  uint64_t skipped = 0;
};
void to_json(OJson& j, const RegistryRestoreResult& r);

// Compact text of the classification passport every restored subject gets.
inline constexpr std::string_view kDefaultPassport =
    R"({"x_stage":"X1_Intake","y_level":"Y1_Normal","m_modality":[],)"
    R"("executor_role":"psychologist","org_scale":"Individual","topic_tags":[]})";

std::string registry_generate_recovery_key();
std::expected<std::string, std::string> registry_recovery_key_hash(const std::string& recovery_key);
std::expected<std::string, std::string> registry_export_backup(const std::string& recovery_key,
                                                               DbState& state);
std::expected<vault::VerifyResult, std::string> registry_verify_backup(
    const std::string& base64_data, const std::string& recovery_key);
std::expected<RegistryRestoreResult, std::string> registry_restore_backup(
    const std::string& base64_data, const std::string& recovery_key, DbState& state);

// The same three on files, so that a backup never passes through the page:
// the path is one the native dialog returned (save, or open), the file is
// the vault format the commands above read and write. A backup is sealed
// only under the key whose hash the open profile stores ("recovery_key_not_set_up",
// "wrong_recovery_key" otherwise); verify and restore open a file with any
// key that opens it, as the commands above do.
std::expected<void, std::string> registry_backup_to_file(const std::string& target_path,
                                                         const std::string& recovery_key,
                                                         DbState& state);
std::expected<vault::VerifyResult, std::string> registry_verify_backup_file(
    const std::string& source_path, const std::string& recovery_key);
std::expected<RegistryRestoreResult, std::string> registry_restore_backup_file(
    const std::string& source_path, const std::string& recovery_key, DbState& state);

}  // namespace kovrel

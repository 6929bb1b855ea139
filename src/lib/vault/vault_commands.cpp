// Registry vault and file export commands.
#include "lib/bind.h"
#include "lib/vault/backup_files.h"
#include "lib/vault/registry_backup.h"

namespace kovrel {
namespace {

using namespace arg;

// Each row pairs a command name with a handler that bind makes from a function and its argument
// descriptors. For the registry functions the descriptors follow the parameter order:
// registry_backup_to_file takes a path, a key and the state, so its row lists two texts and then
// State. Two texts swapped here would still have matching types.
const CommandRow kVaultRows[] = {
    {"registry_export_backup", bind<registry_export_backup, Text<"recoveryKey">, State>},
    {"registry_verify_backup",
     bind<registry_verify_backup, Text<"base64Data">, Text<"recoveryKey">>},
    {"registry_restore_backup",
     bind<registry_restore_backup, Text<"base64Data">, Text<"recoveryKey">, State>},
    {"registry_backup_to_file",
     bind<registry_backup_to_file, Text<"targetPath">, Text<"recoveryKey">, State>},
    {"registry_verify_backup_file",
     bind<registry_verify_backup_file, Text<"sourcePath">, Text<"recoveryKey">>},
    {"registry_restore_backup_file",
     bind<registry_restore_backup_file, Text<"sourcePath">, Text<"recoveryKey">, State>},
    {"registry_recovery_key_hash", bind<registry_recovery_key_hash, Text<"recoveryKey">>},
    {"registry_generate_recovery_key", bind<registry_generate_recovery_key>},
    {"save_vault_backup", bind<save_vault_backup, Text<"targetPath">, Text<"base64Data">>},
    {"read_vault_backup_file", bind<read_vault_backup_file, Text<"sourcePath">>},
    {"save_docx", bind<save_docx, Text<"targetPath">, Text<"base64Data">>},
};

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run.
std::span<const CommandRow> commands::vault_rows() { return kVaultRows; }

}  // namespace kovrel

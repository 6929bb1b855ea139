// Writing backups and documents where the user chose in the save dialog, and
// reading back a file chosen in the open dialog. Paths must come from the
// native dialogs of this process; writes replace the target atomically.
#pragma once

#include <expected>
#include <string>

namespace kovrel {

std::expected<void, std::string> save_vault_backup(const std::string& target_path,
                                                   const std::string& base64_data);
std::expected<std::string, std::string> read_vault_backup_file(const std::string& source_path);
std::expected<void, std::string> save_docx(const std::string& target_path,
                                           const std::string& base64_data);

}  // namespace kovrel

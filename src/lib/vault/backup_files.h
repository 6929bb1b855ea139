// Writing backups and documents where the user chose in the save dialog, and
// reading back a file chosen in the open dialog. Paths must come from the
// native dialogs of this process; writes replace the target atomically and
// never go into the application's own data folders ("target_in_app_data",
// core/protected_folders.h).
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kovrel {

std::expected<void, std::string> save_vault_backup(const std::string& target_path,
                                                   const std::string& base64_data);
std::expected<std::string, std::string> read_vault_backup_file(const std::string& source_path);
// The same checks and writes for the raw bytes of a vault file that the back
// end sealed itself, and the raw bytes of a chosen file, for the commands
// that never pass the file through the page.
std::expected<void, std::string> check_vault_target(const std::string& target_path);
std::expected<void, std::string> write_vault_file(const std::string& target_path,
                                                  std::string_view bytes);
std::expected<std::string, std::string> read_vault_file(const std::string& source_path);
std::expected<void, std::string> save_docx(const std::string& target_path,
                                           const std::string& base64_data);

}  // namespace kovrel

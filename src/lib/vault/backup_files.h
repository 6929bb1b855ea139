// Writing backups and documents where the user chose in the save dialog, and
// reading back a file chosen in the open dialog. Paths must come from the
// native dialogs of this process; writes replace the target atomically and
// never go into the application's own data folders ("target_in_app_data",
// core/protected_folders.h).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/atomic_write.h"

namespace kovrel {

// What "cannot read {path}: {}" says of a chosen file that is not one a
// backup could be.
inline constexpr const char* kNotARegularFile = "not a regular file";
inline constexpr const char* kLargerThanAVault = "larger than a registry backup can be";

// The bytes of a payload the page sends as Base64; "invalid base64 payload:
// …" when it is none.
std::expected<std::string, std::string> decode_payload(const std::string& base64_data);
std::expected<void, std::string> save_vault_backup(const std::string& target_path,
                                                   const std::string& base64_data);
// The chosen file's bytes as Base64, whatever they are, if it is a regular
// file no longer than the largest vault (vault::kMaxFileSize): "cannot read
// {path}: " and kNotARegularFile, kLargerThanAVault or the system's text.
std::expected<std::string, std::string> read_vault_backup_file(const std::string& source_path);
// The same checks and writes for the raw bytes of a vault file that the back
// end sealed itself, and the raw bytes of a chosen file, for the commands
// that never pass the file through the page. read_vault_file judges the file
// as it reads: one that does not begin with the vault magic is
// vault::kInvalidFile before its size is looked at.
std::expected<void, std::string> check_vault_target(const std::string& target_path);
// A vault file written as its bytes are made: the path checked first (it must
// come from the save dialog), then the bytes in parts (the first must begin
// a vault), then the file put in place. Errors name the path as the page
// sent it; until committed the target is unchanged.
struct VaultFileWrite {
  std::string target_path;
  AtomicWrite file;
};
std::expected<VaultFileWrite, std::string> begin_vault_file(const std::string& target_path);
std::expected<void, std::string> append_vault_file(VaultFileWrite& w, std::string_view bytes);
std::expected<void, std::string> commit_vault_file(VaultFileWrite& w);
std::expected<std::string, std::string> read_vault_file(const std::string& source_path);
std::expected<void, std::string> save_docx(const std::string& target_path,
                                           const std::string& base64_data);

}  // namespace kovrel

#include "lib/vault/backup_files.h"

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/dialog_paths.h"
#include "core/text_rules.h"
#include "lib/vault/vault_file.h"

namespace kovrel {
namespace {

using shell::DialogUse;

std::expected<std::string, std::string> checked_payload(const std::string& target_path,
                                                        const std::string& base64_data) {
  if (is_blank(target_path)) return std::unexpected(std::string("target_path is empty"));
  if (!shell::was_dialog_path(target_path, DialogUse::save)) {
    return std::unexpected(std::string(shell::kPathNotFromDialog));
  }
  auto bytes = base64_decode(base64_data);
  if (!bytes) return std::unexpected("invalid base64 payload: " + bytes.error());
  return bytes;
}

std::expected<void, std::string> write_target(const std::string& target_path,
                                              const std::string& bytes) {
  auto r = write_file_atomic(target_path, bytes);
  if (!r) return std::unexpected("cannot write " + target_path + ": " + r.error());
  return {};
}

}  // namespace

std::expected<void, std::string> save_vault_backup(const std::string& target_path,
                                                   const std::string& base64_data) {
  auto bytes = checked_payload(target_path, base64_data);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->size() < 8 || bytes->compare(0, 4, vault::kMagic) != 0) {
    return std::unexpected(std::string("payload is not a valid registry vault backup"));
  }
  return write_target(target_path, *bytes);
}

std::expected<std::string, std::string> read_vault_backup_file(const std::string& source_path) {
  if (is_blank(source_path)) return std::unexpected(std::string("source_path is empty"));
  if (!shell::was_dialog_path(source_path, DialogUse::open)) {
    return std::unexpected(std::string(shell::kPathNotFromDialog));
  }
  auto bytes = read_file(source_path);
  if (!bytes) return std::unexpected("cannot read " + source_path + ": " + bytes.error());
  return base64_encode(*bytes);
}

std::expected<void, std::string> save_docx(const std::string& target_path,
                                           const std::string& base64_data) {
  auto bytes = checked_payload(target_path, base64_data);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->empty()) return std::unexpected(std::string("payload is empty"));
  if (bytes->size() < 4 || bytes->compare(0, 4, "PK\x03\x04") != 0) {
    return std::unexpected(std::string("payload is not a valid DOCX (ZIP signature missing)"));
  }
  return write_target(target_path, *bytes);
}

}  // namespace kovrel

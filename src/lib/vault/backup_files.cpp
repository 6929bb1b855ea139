#include "lib/vault/backup_files.h"

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/dialog_paths.h"
#include "core/text_rules.h"
#include "lib/vault/vault_file.h"

namespace kovrel {
namespace {

using shell::DialogUse;

struct Target {
  std::filesystem::path resolved;  // what the dialog's path names, to write
  std::string bytes;
};

std::expected<Target, std::string> checked_payload(const std::string& target_path,
                                                   const std::string& base64_data) {
  if (is_blank(target_path)) return std::unexpected(std::string("target_path is empty"));
  auto resolved = shell::granted_dialog_path(target_path, DialogUse::save);
  if (!resolved) return std::unexpected(resolved.error());
  auto bytes = base64_decode(base64_data);
  if (!bytes) return std::unexpected("invalid base64 payload: " + bytes.error());
  return Target{std::move(*resolved), std::move(*bytes)};
}

// Errors name the path as the page sent it.
std::expected<void, std::string> write_target(const std::string& target_path,
                                              const Target& target) {
  auto r = write_file_atomic(target.resolved, target.bytes);
  if (!r) return std::unexpected("cannot write " + target_path + ": " + r.error());
  return {};
}

}  // namespace

std::expected<void, std::string> save_vault_backup(const std::string& target_path,
                                                   const std::string& base64_data) {
  auto target = checked_payload(target_path, base64_data);
  if (!target) return std::unexpected(target.error());
  const std::string& bytes = target->bytes;
  if (bytes.size() < 8 || bytes.compare(0, 4, vault::kMagic) != 0) {
    return std::unexpected(std::string("payload is not a valid registry vault backup"));
  }
  return write_target(target_path, *target);
}

std::expected<std::string, std::string> read_vault_backup_file(const std::string& source_path) {
  if (is_blank(source_path)) return std::unexpected(std::string("source_path is empty"));
  auto resolved = shell::granted_dialog_path(source_path, DialogUse::open);
  if (!resolved) return std::unexpected(resolved.error());
  auto bytes = read_file(*resolved);
  if (!bytes) return std::unexpected("cannot read " + source_path + ": " + bytes.error());
  return base64_encode(*bytes);
}

std::expected<void, std::string> save_docx(const std::string& target_path,
                                           const std::string& base64_data) {
  auto target = checked_payload(target_path, base64_data);
  if (!target) return std::unexpected(target.error());
  const std::string& bytes = target->bytes;
  if (bytes.empty()) return std::unexpected(std::string("payload is empty"));
  if (bytes.size() < 4 || bytes.compare(0, 4, "PK\x03\x04") != 0) {
    return std::unexpected(std::string("payload is not a valid DOCX (ZIP signature missing)"));
  }
  return write_target(target_path, *target);
}

}  // namespace kovrel

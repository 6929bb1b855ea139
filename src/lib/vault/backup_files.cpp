/*
 * Moves vault and DOCX bytes between memory and files picked in the native dialogs. A whole Base64
 * payload goes through checked_payload and write_to in one call; a vault made in parts goes
 * through begin_vault_file, append_vault_file and commit_vault_file, in that order, with
 * VaultFileWrite carrying the open file between them. Both routes pass granted_target before they
 * touch the disk. The two readers share read_chosen and differ in whether they demand the vault
 * magic.
 */
#include "lib/vault/backup_files.h"

#include <fstream>

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/chosen_file.h"
#include "core/dialog_paths.h"
#include "core/protected_folders.h"
#include "core/text_rules.h"
#include "lib/vault/vault_file.h"

namespace kovrel {
namespace {

// Built by checked_payload once the path is granted and the Base64 decoded. What the bytes contain
// is still unjudged: each caller tests for its own format.
struct Target {
  std::filesystem::path resolved;  // what the dialog's path names, to write
  std::string bytes;
};

// A path the save dialog returned, outside the application's own data.
std::expected<std::filesystem::path, std::string> granted_target(const std::string& target_path) {
  if (is_blank(target_path)) return std::unexpected(std::string("target_path is empty"));
  auto granted = granted_dialog_path(target_path, DialogUse::save);
  if (!granted) return granted;
  // Judges the path that the dialog check returned, the one that will be written, not the text
  // that was sent.
  if (auto own = refuse_protected_target(*granted); !own) return std::unexpected(own.error());
  return granted;
}

// The path comes first, so a refused path is reported without decoding the payload.
std::expected<Target, std::string> checked_payload(const std::string& target_path,
                                                   const std::string& base64_data) {
  auto resolved = granted_target(target_path);
  if (!resolved) return std::unexpected(resolved.error());
  auto bytes = decode_payload(base64_data);
  if (!bytes) return std::unexpected(bytes.error());
  return Target{std::move(*resolved), std::move(*bytes)};
}

// Errors name the path as the page sent it.
std::expected<void, std::string> write_to(const std::string& target_path,
                                          const std::filesystem::path& resolved,
                                          std::string_view bytes) {
  auto r = write_file_atomic(resolved, bytes);
  if (!r) return std::unexpected("cannot write " + target_path + ": " + r.error());
  return {};
}

bool is_vault_bytes(std::string_view bytes) {
  // Both tests count: a payload of 4 to 7 bytes is refused even when it begins with the magic.
  // Nothing past the beginning is looked at.
  return bytes.size() >= 8 && bytes.substr(0, 4) == vault::kMagic;
}

constexpr const char* kNotAVault = "payload is not a valid registry vault backup";

// A file the open dialog returned, read as no more than the largest vault;
// with `magic`, a file that does not begin with it is no vault.
std::expected<std::string, std::string> read_chosen(const std::string& source_path,
                                                    std::string_view magic) {
  if (is_blank(source_path)) return std::unexpected(std::string("source_path is empty"));
  auto resolved = granted_dialog_path(source_path, DialogUse::open);
  if (!resolved) return std::unexpected(resolved.error());
  auto bytes = read_chosen_file(*resolved, vault::kMaxFileSize, magic);
  if (bytes) return std::move(*bytes);
  using Kind = ChosenFileRefusal::Kind;
  // A wrong beginning gets the fixed vault text without a path. Other refusals name the path, with
  // a fixed reason for a non-regular or oversized file and the reader's own text for the rest.
  const ChosenFileRefusal& e = bytes.error();
  if (e.kind == Kind::wrong_start) return std::unexpected(std::string(vault::kInvalidFile));
  const std::string why = e.kind == Kind::not_regular ? kNotARegularFile
                          : e.kind == Kind::too_large ? kLargerThanAVault
                                                      : e.text;
  return std::unexpected("cannot read " + source_path + ": " + why);
}

// Whether a folder entry is what a backup killed before its commit left:
// named as the atomic writer names its temporary files, a regular file, and
// begun as a vault.
bool is_killed_backup(const std::filesystem::directory_entry& entry) {
  // The name is tested first, so files with unrelated names are never opened.
  if (!temporary_target(entry.path().filename().string())) return false;
  std::error_code ec;
  // is_regular_file follows links, so a link to a regular file would pass it; the second test
  // keeps links out.
  if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return false;
  std::ifstream in(entry.path(), std::ios::binary);
  char head[4] = {};
  in.read(head, sizeof head);
  // A file that can't be opened or holds fewer than 4 bytes fails here and is left in place.
  return in.gcount() == sizeof head && std::string_view(head, sizeof head) == vault::kMagic;
}

// The temporary files of backups into `dir` that were killed before their
// commit, whatever their target's name (a backup's name carries its date).
void remove_killed_backups(const std::filesystem::path& dir) {
  std::error_code ec;
  // Looks at this folder only, not below it. An error while listing ends the sweep quietly, since
  // the cleanup must not fail the backup itself.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_killed_backup(*it)) {
      // Kept apart from ec, so one file that can't be removed does not end the loop.
      std::error_code gone;
      std::filesystem::remove(it->path(), gone);
    }
  }
}

}  // namespace

std::expected<std::string, std::string> decode_payload(const std::string& base64_data) {
  auto bytes = base64_decode(base64_data);
  if (!bytes) return std::unexpected("invalid base64 payload: " + bytes.error());
  return bytes;
}

std::expected<void, std::string> save_vault_backup(const std::string& target_path,
                                                   const std::string& base64_data) {
  auto target = checked_payload(target_path, base64_data);
  if (!target) return std::unexpected(target.error());
  if (!is_vault_bytes(target->bytes)) return std::unexpected(std::string(kNotAVault));
  // Runs only after the payload is accepted, so a refused one changes nothing in the folder.
  remove_killed_backups(target->resolved.parent_path());
  return write_to(target_path, target->resolved, target->bytes);
}

// Lets a caller refuse a bad path before costly work. It opens nothing, and begin_vault_file
// repeats the check.
std::expected<void, std::string> check_vault_target(const std::string& target_path) {
  auto resolved = granted_target(target_path);
  if (!resolved) return std::unexpected(resolved.error());
  return {};
}

std::expected<VaultFileWrite, std::string> begin_vault_file(const std::string& target_path) {
  auto resolved = granted_target(target_path);
  if (!resolved) return std::unexpected(resolved.error());
  // Done before begin_atomic_write, so the sweep never meets the temporary file of this write.
  remove_killed_backups(resolved->parent_path());
  auto file = begin_atomic_write(*resolved);
  if (!file) return std::unexpected("cannot write " + target_path + ": " + file.error());
  return VaultFileWrite{target_path, std::move(*file)};
}

// The start test sees only the first part, so that part must hold at least 8 bytes; an empty one
// is refused. Once w.file.written is above zero, later parts go in unjudged.
std::expected<void, std::string> append_vault_file(VaultFileWrite& w, std::string_view bytes) {
  // The first bytes written must start a vault file.
  if (w.file.written == 0 && !is_vault_bytes(bytes)) {
    return std::unexpected(std::string(kNotAVault));
  }
  auto r = append_atomic(w.file, bytes);
  if (!r) return std::unexpected("cannot write " + w.target_path + ": " + r.error());
  return {};
}

// The last step, after every part is appended. registry_backup_to_file gets here only when sealing
// succeeded.
std::expected<void, std::string> commit_vault_file(VaultFileWrite& w) {
  auto r = commit_atomic_write(w.file);
  if (!r) return std::unexpected("cannot write " + w.target_path + ": " + r.error());
  return {};
}

std::expected<std::string, std::string> read_vault_file(const std::string& source_path) {
  return read_chosen(source_path, vault::kMagic);
}

std::expected<std::string, std::string> read_vault_backup_file(const std::string& source_path) {
  // The empty magic waives the demand on how the file begins; the size limit is still that of a
  // vault.
  auto bytes = read_chosen(source_path, {});
  if (!bytes) return std::unexpected(bytes.error());
  return base64_encode(*bytes);
}

std::expected<void, std::string> save_docx(const std::string& target_path,
                                           const std::string& base64_data) {
  auto target = checked_payload(target_path, base64_data);
  if (!target) return std::unexpected(target.error());
  const std::string& bytes = target->bytes;
  if (bytes.empty()) return std::unexpected(std::string("payload is empty"));
  // A DOCX is a ZIP archive, whose first entry begins with these four bytes. An empty payload was
  // already given its own message above.
  if (bytes.size() < 4 || bytes.compare(0, 4, "PK\x03\x04") != 0) {
    return std::unexpected(std::string("payload is not a valid DOCX (ZIP signature missing)"));
  }
  // No sweep before this write: remove_killed_backups matches only files that begin as a vault.
  return write_to(target_path, target->resolved, bytes);
}

}  // namespace kovrel

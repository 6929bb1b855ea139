#include "core/protected_folders.h"

#include <algorithm>
#include <mutex>

#include "core/dialog_paths.h"

namespace kovrel {
namespace fs = std::filesystem;
namespace {

std::mutex g_folders_mu;
std::vector<fs::path> g_folders;

// Where `path` really is; as far as it exists, with links resolved.
fs::path real_location(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  fs::path real = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : real;
}

// Whether `path` is `folder` or lies below it, component by component (so
// "data-backups" is not inside "data").
bool lies_in(const fs::path& path, const fs::path& folder) {
  auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return f == folder.end() || (std::next(f) == folder.end() && f->empty());
}

}  // namespace

void set_protected_folders(std::vector<fs::path> folders) {
  std::lock_guard lock(g_folders_mu);
  g_folders = std::move(folders);
}

std::expected<void, std::string> refuse_protected_target(const fs::path& target) {
  std::vector<fs::path> folders;
  {
    std::lock_guard lock(g_folders_mu);
    folders = g_folders;
  }
  if (folders.empty()) return {};
  // The real folder plus the file name; a file that is itself a link is
  // followed, so a link to a profile's database counts as that database.
  fs::path where = resolve_dialog_path(target);
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(where, ec))) where = real_location(where);
  for (const fs::path& folder : folders) {
    if (lies_in(where, real_location(folder))) {
      return std::unexpected(std::string(kTargetInAppData));
    }
  }
  return {};
}

}  // namespace kovrel

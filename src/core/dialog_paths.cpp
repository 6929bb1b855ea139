/*
 * Keeps a process-wide record of granted paths under one mutex and judges later requests by it. A
 * grant is stored twice: as a resolved path, and as the resolution belonging to the text the
 * dialog gave. A request is resolved afresh, compared with the resolution stored for its text,
 * then looked up among the granted paths. The use is part of both keys, so a grant to open is none
 * to save.
 */
#include "core/dialog_paths.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace kovrel {
namespace fs = std::filesystem;
namespace {

std::mutex g_mu;
// The resolved paths granted, and the resolution of each path text as the
// dialog returned it.
std::set<std::pair<std::string, DialogUse>> g_granted;
std::map<std::pair<std::string, DialogUse>, std::string> g_resolved_at_grant;

std::string absolute_text(const fs::path& p) {
  std::error_code ec;
  auto abs = fs::absolute(p, ec);
  return (ec ? p : abs).string();
}

}  // namespace

fs::path resolve_dialog_path(const fs::path& path) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  fs::path name = abs.filename();
  // "dir/", "dir/." and "dir/.." name a folder: resolve it whole.
  fs::path folder = name.empty() || name == "." || name == ".." ? abs : abs.parent_path();
  // Unlike canonical, this accepts a path whose last parts do not exist yet.
  fs::path real = fs::weakly_canonical(folder, ec);
  if (ec) real = folder.lexically_normal();
  if (folder == abs) return real;
  return real / name;
}

void remember_dialog_path(const fs::path& path, DialogUse use) {
  std::string resolved = resolve_dialog_path(path).string();
  std::lock_guard lock(g_mu);
  g_granted.emplace(resolved, use);
  g_resolved_at_grant[{absolute_text(path), use}] = std::move(resolved);
}

std::expected<fs::path, std::string> granted_dialog_path(const fs::path& path, DialogUse use) {
  if (path.empty()) return std::unexpected(std::string(kPathNotFromDialog));
  fs::path resolved = resolve_dialog_path(path);
  std::lock_guard lock(g_mu);
  auto at_grant = g_resolved_at_grant.find({absolute_text(path), use});
  // Another spelling of a granted path has no entry here and is judged by its resolved path alone.
  if (at_grant != g_resolved_at_grant.end() && at_grant->second != resolved.string()) {
    return std::unexpected(std::string(kPathChanged));
  }
  if (!g_granted.contains({resolved.string(), use})) {
    return std::unexpected(std::string(kPathNotFromDialog));
  }
  return resolved;
}

void forget_dialog_paths() {
  std::lock_guard lock(g_mu);
  g_granted.clear();
  g_resolved_at_grant.clear();
}

}  // namespace kovrel

#include "core/dialog_paths.h"

#include <mutex>
#include <set>
#include <utility>

namespace kovrel::shell {
namespace {

std::mutex g_mu;
std::set<std::pair<std::string, DialogUse>> g_paths;

std::string normalise(const std::filesystem::path& p) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  return (ec ? p : abs).lexically_normal().string();
}

}  // namespace

void remember_dialog_path(const std::filesystem::path& path, DialogUse use) {
  std::lock_guard lock(g_mu);
  g_paths.emplace(normalise(path), use);
}

bool was_dialog_path(const std::filesystem::path& path, DialogUse use) {
  if (path.empty()) return false;
  std::lock_guard lock(g_mu);
  return g_paths.contains({normalise(path), use});
}

void forget_dialog_paths() {
  std::lock_guard lock(g_mu);
  g_paths.clear();
}

}  // namespace kovrel::shell

/*
 * Builds paths in a chain: the handle's override or a per-user base gives the data folder, that
 * gives the profiles root, and a checked slug under the root gives a profile's folder and
 * database. Each step calls the one before it and hands its error up, so a failure low in the
 * chain keeps the wording it got there. Nothing is cached, so a call resolves and creates the
 * folders anew.
 */
#include "db/app_paths.h"

#include <cstdlib>

#include "core/atomic_write.h"
#include "core/protected_folders.h"

namespace kovrel {
namespace fs = std::filesystem;
namespace {

std::expected<fs::path, std::string> per_user_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty value falls through to HOME as well: its first character is the terminating zero, not
  // '/'.
  if (xdg && *xdg == '/') return fs::path(xdg);  // relative values are ignored, as XDG says
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share";
  return std::unexpected(std::string("neither XDG_DATA_HOME nor HOME is set"));
}

// Creates `dir` and its parents; the message is `what` with the path and cause.
PathResult ensure_dir(fs::path dir, std::string_view what) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Only ec tells of failure; create_directories returns false for a folder that already exists,
  // which is success here.
  if (ec) {
    return std::unexpected(std::string(what) + " " + dir.string() + ": " +
                           os_error_text(ec.value()));
  }
  return dir;
}

}  // namespace

PathResult resolve_app_data_dir(const AppHandle& app) {
  fs::path dir;
  if (app.data_dir_override) {
    // The override is taken whole, without kAppIdentifier appended, and the environment is not
    // consulted.
    dir = *app.data_dir_override;
  } else {
    auto base = per_user_data_dir();
    if (!base) return std::unexpected("cannot resolve app_data_dir: " + base.error());
    dir = *base / kAppIdentifier;
  }
  return ensure_dir(std::move(dir), "cannot create app_data_dir");
}

PathResult profiles_root(const AppHandle& app) {
  auto data = resolve_app_data_dir(app);
  if (!data) return data;
  return ensure_dir(*data / "profiles", "cannot create profiles dir");
}

std::expected<void, std::string> validate_profile_slug(std::string_view slug) {
  if (slug.empty() || slug.size() > 64)
    return std::unexpected(std::string("invalid profile slug length"));
  // With '.' and '/' excluded, a slug such as ".." or "/tmp" cannot lead out of the profiles root
  // when joined to it.
  for (char c : slug) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return std::unexpected(std::string("invalid profile slug"));
  }
  return {};
}

PathResult profile_dir(const AppHandle& app, std::string_view slug) {
  // Checked before the root is resolved, so a bad slug creates no folder.
  if (auto v = validate_profile_slug(slug); !v) return std::unexpected(v.error());
  auto root = profiles_root(app);
  if (!root) return root;
  return *root / slug;
}

PathResult profile_db_path(const AppHandle& app, std::string_view slug) {
  auto dir = profile_dir(app, slug);
  if (!dir) return dir;
  auto made = ensure_dir(*dir, "cannot create profile dir");
  if (!made) return made;
  return *made / "cases.sqlite";
}

PathResult legacy_db_path(const AppHandle& app) {
  auto data = resolve_app_data_dir(app);
  if (!data) return data;
  return *data / "cases.sqlite";
}

std::expected<void, std::string> protect_app_data(const AppHandle& app,
                                                  std::vector<fs::path> more) {
  auto data = resolve_app_data_dir(app);
  if (!data) return std::unexpected(data.error());
  more.insert(more.begin(), *data);
  set_protected_folders(std::move(more));
  return {};
}

}  // namespace kovrel

#include "db/unlock.h"

#include <iostream>

#include "db/app_paths.h"
#include "db/keyed_open.h"
#include "db/terminal_config.h"

namespace kovrel {
namespace {

std::expected<void, std::string> unlock_path(const PathResult& path, const std::string& password,
                                             std::span<const SqlFunction> functions, AppHandle& app,
                                             DbState& state) {
  if (!path) return std::unexpected(path.error());
  auto opened = db::open_database(*path, password, functions);
  if (!opened) {
    if (opened.error().kind == db::DbOpenError::Kind::invalid_master_password) {
      return std::unexpected(std::string(kInvalidPassword));
    }
    return std::unexpected(db::display(opened.error()));
  }
  // A profile of the time before the registry became the profile's takes
  // the installation's registry now, once, while no one else can reach it.
  if (auto taken = take_installation_registry(opened->conn, app); !taken) return taken;
  PoisonGuard guard(state);
  if (guard.poisoned()) return std::unexpected(std::string(kDbPoisoned));  // `opened` closes
  state.db.reset();
  state.db.emplace(std::move(*opened));
  if (!app.after_unlock) return {};
  if (auto server = app.after_unlock(app); !server) {
    // The database is unlocked all the same; inbox_server_status shows the
    // server as not running and the next unlock tries again.
    std::cerr << "inbox server not started: " << server.error() << '\n';
  }
  return {};
}

}  // namespace

std::expected<void, std::string> db_unlock(const std::string& password,
                                           std::span<const SqlFunction> functions, AppHandle& app,
                                           DbState& state) {
  return unlock_path(legacy_db_path(app), password, functions, app, state);
}

std::expected<void, std::string> db_unlock_profile(const std::string& slug,
                                                   const std::string& password,
                                                   std::span<const SqlFunction> functions,
                                                   AppHandle& app, DbState& state) {
  return unlock_path(profile_db_path(app, slug), password, functions, app, state);
}

std::expected<void, std::string> db_lock(DbState& state, AppHandle&) {
  PoisonGuard guard(state);
  if (guard.poisoned()) return std::unexpected(std::string(kDbPoisoned));
  state.db.reset();
  return {};
}

}  // namespace kovrel

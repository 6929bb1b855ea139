// The application handle handed to commands that take `app`: the shared
// state records and where the application data folder lies.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/state.h"

namespace kovrel {

struct AppHandle {
  DbStateRef db = std::make_shared<DbState>();
  std::shared_ptr<InboxServerState> inbox = std::make_shared<InboxServerState>();
  // Set to place the application data folder elsewhere (tests); otherwise it
  // is resolved from the per-user data folder.
  std::optional<std::filesystem::path> data_dir_override;
  // Runs after every successful unlock, with the DbState lock held: the inbox
  // server (src/local_api) installs its start here. Without it an unlock
  // starts no server.
  std::function<std::expected<void, std::string>(AppHandle&)> after_unlock;
};

}  // namespace kovrel

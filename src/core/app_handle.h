// The application handle handed to commands that take `app`: the shared
// state records and where the application data folder lies.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "core/state.h"

namespace kovrel {

struct AppHandle {
  DbStateRef db = std::make_shared<DbState>();
  std::shared_ptr<InboxServerState> inbox = std::make_shared<InboxServerState>();
  // Set to place the application data folder elsewhere (tests); otherwise it
  // is resolved from the per-user data folder.
  std::optional<std::filesystem::path> data_dir_override;
};

}  // namespace kovrel

// The inbox HTTP server: started once by the first successful unlock.
#pragma once

#include <expected>
#include <string>

#include "lib/state.h"

namespace kovrel {

inline constexpr int kInboxPort = 47831;

// Starts the server unless InboxServerState already holds a running one.
// Takes the InboxServerState lock itself; callers hold the DbState lock
// (lock order: DbState, then InboxServerState).
std::expected<void, std::string> ensure_inbox_server(InboxServerState& inbox, const DbStateRef& db);

}  // namespace kovrel

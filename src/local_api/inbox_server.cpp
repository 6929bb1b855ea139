#include "local_api/inbox_server.h"

namespace kovrel {

// Placeholder until the server is built: starts nothing.
std::expected<void, std::string> ensure_inbox_server(InboxServerState&, const DbStateRef&) {
  return {};
}

}  // namespace kovrel

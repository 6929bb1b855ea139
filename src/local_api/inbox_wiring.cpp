/*
 * Hooks the inbox server into the application: the after_unlock callback passes the app's own
 * inbox state and database to ensure_inbox_server, and the command table exposes
 * inbox_server_status.
 */
#include "local_api/inbox_wiring.h"

#include "lib/bind.h"
#include "local_api/inbox_server.h"

namespace kovrel {
namespace {

const CommandRow kInboxServerRows[] = {
    {"inbox_server_status", bind<inbox_server_status, arg::App>},
};

}  // namespace

void install_inbox_server(AppHandle& app) {
  app.after_unlock = [](AppHandle& a) { return ensure_inbox_server(*a.inbox, a.db); };
}

std::span<const CommandRow> commands::inbox_server_rows() { return kInboxServerRows; }

}  // namespace kovrel

/*
 * Carries a page call through the permission check and then to one of two places: a plugin
 * command, which receives the responder and may answer later, or the program's handler, whose
 * reply is passed on before the function returns. Refusals, unknown names and exceptions thrown by
 * a plugin become error replies, so the page is not left waiting in those cases.
 */
#include "shell/bridge.h"

#include <exception>

#include "local_api/inbox_wiring.h"

namespace kovrel::shell {
namespace {

// The name must begin with "plugin:", whose 7 characters are skipped. Without a bar, substr(0,
// npos) takes the whole rest as the plugin name and the command is empty.
void run_plugin_command(Bridge& bridge, const PageCall& call, Responder done) {
  // "plugin:NAME|CMD"
  std::string_view rest = std::string_view(call.name).substr(7);
  auto bar = rest.find('|');
  std::string_view plugin = rest.substr(0, bar);
  std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
  for (const Plugin& p : bridge.plugins) {
    if (p.name != plugin) continue;
    for (const PluginCommand& c : p.commands) {
      if (c.name != command) continue;
      if (!call.args) {
        return done(Reply::error("command " + call.name + " expects JSON arguments"));
      }
      return c.run(PluginCall{*call.args, bridge.desktop}, std::move(done));
    }
  }
  done(Reply::error(not_supported(call.name)));
}

}  // namespace

std::string not_supported(std::string_view name) {
  return "Command " + std::string(name) + " is not supported by this application";
}

void handle_page_call(Bridge& bridge, const PageCall& call, Responder done) {
  if (auto allowed = check_call(bridge.grant, call.name, call.caller); !allowed) {
    return done(Reply::error(allowed.error()));
  }
  if (is_plugin_command(call.name)) {
    // A plugin answers once; its failure before answering is answered here.
    auto answered = std::make_shared<bool>(false);
    // The plugin gets a copy of this responder, and all copies share the flag through the pointer.
    // If it answers and then throws, the first reply stands and the error reply is dropped.
    Responder once = [answered, done](Reply r) {
      if (*answered) return;
      *answered = true;
      done(std::move(r));
    };
    try {
      run_plugin_command(bridge, call, once);
    } catch (const std::exception& e) {
      once(Reply::error(std::string("internal error: ") + e.what()));
    } catch (...) {
      once(Reply::error("internal error"));
    }
    return;
  }
  std::optional<Reply> reply;
  if (bridge.handler) {
    // The handler sees a null args pointer for a byte payload; an empty reply means that it does
    // not know the name.
    reply = bridge.handler(Call{call.name, call.args ? &*call.args : nullptr, bridge.app});
  }
  done(reply ? std::move(*reply) : Reply::error(not_found(call.name)));
}

std::expected<AppHandle, std::string> app_handle(const StateRegistry& states) {
  AppHandle app;
  app.db = managed<DbState>(states);
  app.inbox = managed<InboxServerState>(states);
  install_inbox_server(app);
  if (!app.db)
    return std::unexpected("state for type '" + type_name(typeid(DbState)) + "' is not managed");
  if (!app.inbox) {
    return std::unexpected("state for type '" + type_name(typeid(InboxServerState)) +
                           "' is not managed");
  }
  return app;
}

}  // namespace kovrel::shell

// The command bridge between the page and the native side, independent of
// the web view: a page call is checked against the grant, then goes to its
// plugin ("plugin:NAME|CMD") or to the program's command handler. Every
// call is answered exactly once through its responder.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/app_handle.h"
#include "shell/permissions.h"
#include "shell/shell.h"

namespace kovrel::shell {

struct Bridge {
  std::vector<Plugin> plugins;
  Grant grant;
  CommandHandler handler = nullptr;
  AppHandle app;
  Desktop desktop;
};

// One call as the page made it. No args: the page sent a byte payload.
struct PageCall {
  std::string name;
  std::optional<Json> args;
  Caller caller;
};

void handle_page_call(Bridge& bridge, const PageCall& call, Responder done);

// The application handle over the registered state records.
std::expected<AppHandle, std::string> app_handle(const StateRegistry& states);

std::string not_supported(std::string_view name);

}  // namespace kovrel::shell

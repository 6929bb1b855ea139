// The desktop shell as the program sees it: a builder that collects the
// plugins (in registration order), the shared state records and the one
// handler of the page's own commands, and `run`, which a platform back end
// implements (src/shell/gtk: GTK 3 + WebKitGTK 4.1). Everything here is
// platform-neutral, so another web-view back end only provides `run` and the
// native services of `Desktop`.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dispatch.h"
#include "shell/state_registry.h"

namespace kovrel::shell {

struct AppContext;

// The one-shot answer channel of a page call.
using Responder = std::function<void(Reply)>;

// Native services the back end provides to the plugins. Callbacks run on the
// event-loop thread.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot ("docx", "vault.enc")
};
struct FileDialog {
  bool save = false;
  bool multiple = false;
  bool directory = false;
  std::string title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};
enum class MessageButtons { ok, ok_cancel, yes_no };
struct MessageDialog {
  std::string message;
  std::string title;
  std::string kind;  // "info", "warning" or "error"
  MessageButtons buttons = MessageButtons::ok;
};
struct Desktop {
  // Chosen paths; empty when the user cancelled.
  std::function<void(const FileDialog&, std::function<void(std::vector<std::string>)>)> file_dialog;
  // True for OK or Yes.
  std::function<void(const MessageDialog&, std::function<void(bool)>)> message_dialog;
  // Opens an address in the system's default application.
  std::function<std::expected<void, std::string>(const std::string& address)> open_address;
};

// A plugin: commands called as "plugin:NAME|CMD", and a script that the
// shell adds to every page the window loads.
struct PluginCall {
  const Json& args;
  Desktop& desktop;
};
using PluginCommandFn = void (*)(const PluginCall&, Responder);
struct PluginCommand {
  std::string_view name;
  PluginCommandFn run;
};
struct Plugin {
  std::string_view name;
  std::span<const PluginCommand> commands;
  std::string_view page_script;
};

// The handler of the page's own commands: none when it does not know the name.
using CommandHandler = std::optional<Reply> (*)(const Call&);

struct Builder {
  std::vector<std::string> args;  // process arguments; the back end reads its own options
  std::vector<Plugin> plugins;    // initialised in this order
  StateRegistry states;
  CommandHandler handler = nullptr;
};

// A builder with the shell's defaults.
Builder default_builder(int argc, char** argv);
void add_plugin(Builder& builder, Plugin plugin);
template <class T>
std::expected<void, std::string> manage_state(Builder& builder, std::shared_ptr<T> value) {
  return manage(builder.states, std::move(value));
}
void set_command_handler(Builder& builder, CommandHandler handler);

// Builds the application (plugins, the window of the context, the served
// page) and runs the event loop until the main window closes. Provided by
// the platform back end.
std::expected<void, std::string> run(Builder builder, AppContext context);

}  // namespace kovrel::shell

/*
 * Builds the default grant from a fixed table and decides calls against a grant. Table entries
 * become keys of the form "plugin:NAME|CMD", the same text a page call carries as its name, so
 * check_call needs just a map lookup. A refusal is returned as the text made by not_allowed.
 */
#include "shell/permissions.h"

#include <algorithm>
#include <initializer_list>

namespace kovrel::shell {
namespace {

// One row per plugin; default_grant joins the plugin's name with each command, so names here carry
// no "plugin:" prefix.
struct DefaultSet {
  std::string_view plugin;
  std::initializer_list<std::string_view> commands;
};

// Commands of each plugin's default set.
const DefaultSet kDefaultSets[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
      "scale_factor",       "scene_identifier",   "theme",           "title"}},
    {"dialog", {"message", "open", "save"}},
    {"fs",
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next"}},
    {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
    {"shell", {"open"}},
};

// Origin and window label must match within the same entry; two entries that each match half do
// not add up. An empty list admits nobody.
bool admits(const std::vector<GrantEntry>& entries, const Caller& caller) {
  return std::any_of(entries.begin(), entries.end(), [&](const GrantEntry& e) {
    return e.local == caller.local_origin &&
           std::find(e.windows.begin(), e.windows.end(), caller.window) != e.windows.end();
  });
}

}  // namespace

// Leaves `denied` empty and check_app_commands false, so the program's own commands pass from the
// local origin without being listed.
Grant default_grant() {
  Grant g;
  for (const DefaultSet& set : kDefaultSets) {
    for (std::string_view cmd : set.commands) {
      // The row "dialog" with "open" becomes "plugin:dialog|open". The key must match the call's
      // name exactly, letter case included.
      g.allowed["plugin:" + std::string(set.plugin) + "|" + std::string(cmd)] = {
          GrantEntry{true, {"main"}}};
    }
  }
  // The entry is present but its lists are empty, so it opens no path.
  g.plugin_scopes["fs"] = Scope{};
  return g;
}

bool is_plugin_command(std::string_view name) { return name.starts_with("plugin:"); }

std::string not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

// An unknown name is refused like a forbidden one, with the same text, so a new plugin command
// needs an entry in the grant before the page can call it.
std::expected<void, std::string> check_call(const Grant& grant, std::string_view name,
                                            const Caller& caller) {
  // An own command from another origin does not stop here: it goes on to the lookup and is refused
  // unless the grant lists it for such a caller.
  if (!is_plugin_command(name) && caller.local_origin && !grant.check_app_commands) return {};
  // Looked up before `allowed`, so a denial wins when both lists admit the caller. A denial meant
  // for another window or origin does not count.
  if (auto d = grant.denied.find(name); d != grant.denied.end() && admits(d->second, caller)) {
    return std::unexpected(not_allowed(name));
  }
  auto a = grant.allowed.find(name);
  if (a == grant.allowed.end() || !admits(a->second, caller)) {
    return std::unexpected(not_allowed(name));
  }
  return {};
}

}  // namespace kovrel::shell

// The page's permissions for plugin commands ("plugin:NAME|CMD"): the grant
// that the application context carries, and the decision the bridge takes
// for each call. The grant is fixed data; it never changes while the
// program runs.
#pragma once

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel::shell {

// Who an allowed command is granted to: the page's own origin (local) in
// the windows with these labels.
struct GrantEntry {
  bool local = true;
  std::vector<std::string> windows;
};

// A plugin-wide path or address scope. Empty lists allow nothing.
struct Scope {
  std::vector<std::string> allow, deny;
};

struct Grant {
  // Whether the program's own commands are looked up in the grant when the
  // page calls them from its own origin.
  bool check_app_commands = false;
  std::map<std::string, std::vector<GrantEntry>, std::less<>> allowed;
  std::map<std::string, std::vector<GrantEntry>, std::less<>> denied;
  std::map<std::string, Scope, std::less<>> plugin_scopes;
};

// The union of the default sets of the core, dialog, fs, http and shell
// plugins for window "main", local origin only (108 commands).
Grant default_grant();

// Where a call comes from: the calling window's label and whether the
// calling page is at the shell's own origin.
struct Caller {
  std::string_view window;
  bool local_origin = false;
};

bool is_plugin_command(std::string_view name);

// "Command NAME not allowed by ACL" unless the grant admits the call:
// plugin commands by their entries, own commands only from the local origin.
std::expected<void, std::string> check_call(const Grant& grant, std::string_view name,
                                            const Caller& caller);

std::string not_allowed(std::string_view name);

}  // namespace kovrel::shell

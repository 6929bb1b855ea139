// The four plugins of the shell, registered in this order at start-up:
// shell (opening external addresses), dialog (native open, save and message
// dialogs), fs and http. The page's grant fixes which of their commands it
// may call; fs and http run with empty scopes and refuse every path and
// address.
#pragma once

#include <string_view>

#include "shell/shell.h"

namespace kovrel::shell {

Plugin shell_plugin();
Plugin dialog_plugin();
Plugin fs_plugin();
Plugin http_plugin();

// Addresses "plugin:shell|open" hands to the system: http:, https:, mailto:
// and tel: only (never a file path or a program).
bool may_open_address(std::string_view address);

inline constexpr const char* kOpenRefused =
    "only http, https, mailto and tel addresses may be opened";
inline constexpr const char* kOpenWithRefused = "opening an address with a program is not allowed";
inline constexpr const char* kForbiddenPath = "forbidden path: ";
inline constexpr const char* kUrlNotAllowed = "url not allowed on the configured scope: ";

}  // namespace kovrel::shell

// The GTK 3 + WebKitGTK 4.1 back end of the shell: the running application
// and the pieces that its signal handlers share. Everything here runs on the
// GTK main thread.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/app_context.h"
#include "shell/bridge.h"
#include "shell/page_restarts.h"

namespace kovrel::shell::gtk {

inline constexpr const char* kScheme = "kovrel";
inline constexpr const char* kOrigin = "kovrel://localhost";

// Where the main window is on its way to closing (window_close.cpp).
enum class CloseState { open, waiting, closing };

struct Shell {
  AppContext context;
  Bridge bridge;
  std::string window_label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  CloseState close = CloseState::open;
  guint close_timer = 0;    // the bound on the page's answer while waiting
  guint people_warmup = 0;  // the read-ahead of the list of people after unlock
  PageRestarts page_restarts;
};

// Native dialogs and the system's default handler for addresses.
Desktop desktop(Shell& shell);

// Serves the embedded page under kovrel://localhost/.
void register_asset_scheme(WebKitWebContext* context, Shell& shell);

// The page's command bridge: window.webkit.messageHandlers.kovrel.postMessage,
// with its page script (added before any other).
void connect_bridge(WebKitUserContentManager* content, Shell& shell);

// Closing the window lets the page store what waits to be saved first.
void connect_window_close(Shell& shell);

// Page downloads go where the user chooses in the save dialog.
void connect_downloads(WebKitWebContext* context, Shell& shell);

}  // namespace kovrel::shell::gtk

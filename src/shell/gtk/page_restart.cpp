// The page's web process ending (the engine crashed, or was ended for its
// memory) leaves a blank window. The profile is locked, as after a restart
// of the application, and the page starts again at the gate: what was stored
// stays, and nothing the page held can be taken over half-read. A page that
// keeps ending is not started in a loop (page_restarts.h).
#include <glib.h>

#include "shell/gtk/gtk_shell.h"
#include "shell/page_restarts.h"

namespace kovrel::shell::gtk {
namespace {

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    default:
      return "was ended";
  }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->close != CloseState::open || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  g_printerr("kovrel-terminal: the page's process %s\n", termination_text(reason));
  handle_page_call(shell->bridge, PageCall{"db_lock", Json::object(), {shell->window_label, true}},
                   [](Reply r) {
                     if (!r.ok)
                       g_printerr("kovrel-terminal: locking the profile: %s\n", r.text.c_str());
                   });
  if (!may_restart_page(shell->page_restarts, g_get_monotonic_time() / 1000)) {
    g_printerr("kovrel-terminal: the page ended again within a minute; not started again\n");
    return;
  }
  webkit_web_view_reload(view);
}

}  // namespace

void connect_page_restart(Shell& shell) {
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   &shell);
}

}  // namespace kovrel::shell::gtk

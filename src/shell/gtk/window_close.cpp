// Closing the main window: the page is asked to store what still waits to be
// saved (window.kovrelBeforeClose, web/common/beforeClose.js) and the window
// goes once it answers, or after kCloseWaitMs if it does not, so a text typed
// a moment before the close is not lost and a hung page cannot keep the
// window open. The window manager's close button and the page's own close
// (window.close, or an automation session closing the window) take this road.
#include "shell/gtk/gtk_shell.h"

namespace kovrel::shell::gtk {
namespace {

constexpr guint kCloseWaitMs = 5000;

constexpr const char* kFlushScript =
    "return globalThis.kovrelBeforeClose ? await globalThis.kovrelBeforeClose() : null;";

void close_now(Shell* shell) {
  if (shell->close == CloseState::closing) return;
  shell->close = CloseState::closing;
  if (shell->close_timer != 0) g_source_remove(shell->close_timer);
  shell->close_timer = 0;
  gtk_widget_destroy(GTK_WIDGET(shell->window));
}

void on_flushed(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  auto* shell = static_cast<Shell*>(data);
  if (shell->close == CloseState::waiting) close_now(shell);
}

gboolean on_close_wait_over(gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->close_timer = 0;
  close_now(shell);
  return G_SOURCE_REMOVE;
}

// Starts the close once; later requests while the page saves are ignored.
void request_close(Shell* shell) {
  if (shell->close != CloseState::open) return;
  shell->close = CloseState::waiting;
  shell->close_timer = g_timeout_add(kCloseWaitMs, on_close_wait_over, shell);
  webkit_web_view_call_async_javascript_function(shell->view, kFlushScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_flushed, shell);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->close == CloseState::closing) return FALSE;
  request_close(shell);
  return TRUE;
}

void on_view_close(WebKitWebView*, gpointer data) { request_close(static_cast<Shell*>(data)); }

}  // namespace

void connect_window_close(Shell& shell) {
  g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete_event), &shell);
  g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);
}

}  // namespace kovrel::shell::gtk

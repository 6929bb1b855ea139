// The floor of the launch benchmark: the least a WebKitGTK window needs to
// show a module page over a scheme of its own. One window, one web view, a
// scheme "floor" that serves an index.html whose module script puts a
// password field on the page. Like the application, it may be driven by
// WebKitWebDriver when started with "--automation".
#include <webkit2/webkit2.h>

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kIndex =
    "<!doctype html><html lang=\"ru\"><head><meta charset=\"UTF-8\"><title>floor</title>"
    "<script type=\"module\" src=\"/main.js\"></script></head><body><div "
    "id=\"root\"></div></body></html>";
constexpr std::string_view kScript =
    "const form = document.createElement('form');\n"
    "form.className = 'gate-form';\n"
    "const input = document.createElement('input');\n"
    "input.type = 'password';\n"
    "form.append(input);\n"
    "document.getElementById('root').append(form);\n";

WebKitWebView* the_view = nullptr;

void on_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const bool script = path != nullptr && std::strcmp(path, "/main.js") == 0;
  const std::string_view body = script ? kScript : kIndex;
  GInputStream* stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(body.size()),
                                   script ? "text/javascript" : "text/html");
  g_object_unref(stream);
}

WebKitWebView* automation_view(WebKitAutomationSession*, gpointer) { return the_view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i)
    automation = automation || std::strcmp(argv[i], "--automation") == 0;
  if (!gtk_init_check(&argc, &argv)) return 101;

  WebKitWebContext* web = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(web, "floor", on_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(web), "floor");
  if (automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web,
                                          "is-controlled-by-automation", automation, nullptr));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(the_view, "floor://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

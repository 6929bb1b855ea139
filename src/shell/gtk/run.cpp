// shell::run on GTK 3 + WebKitGTK 4.1: the web context with the asset scheme
// and the bridge, the plugins' page scripts, the main window of the context,
// then the GTK main loop until that window closes. With "--automation"
// among the process arguments the web view may be driven by WebKitWebDriver;
// otherwise automation is off.
#include <algorithm>
#include <memory>

#include "db/app_paths.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/instance_lock.h"

namespace kovrel::shell {
namespace {

using gtk::Shell;

// The web engine's files go into a "webview" subfolder below the identifier: base "/home/u/.cache"
// and identifier "a.b" give "/home/u/.cache/a.b/webview". Nothing is created here; the result is
// only a path.
std::string data_folder(const std::string& base, const std::string& identifier) {
  return base + "/" + identifier + "/webview";
}

// The driver gets the view that run has already built, not a new one. The field is read when the
// signal arrives, so the handler can be connected before the view exists.
WebKitWebView* automation_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

// Tells the driver which application and version it is talking to. The session keeps its own
// reference to the info, so the one made here is dropped once it is set.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context.package.name.c_str());
  const Version& v = shell->context.package.version;
  webkit_application_info_set_version(info, static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor), static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), shell);
}

// A dropped file must not navigate the page away to a file: address.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the other kinds of decision, such as new windows and responses, to WebKit's
  // default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A missing address falls through to the default handling. For a file: address the decision is
  // made here, and TRUE tells WebKit to look no further.
  if (uri && g_str_has_prefix(uri, "file:")) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// The pixbuf borrows the icon's bytes without copying them and has no release function, so `icon`
// must outlive it; run passes the icon held in the shell's context. A buffer of the wrong length
// gives null and the window goes without an icon: 32 by 32 pixels need exactly 4096 bytes.
GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  if (icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4) return nullptr;
  return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                  icon.height, icon.width * 4, nullptr, nullptr);
}

// Says why this start ends before it opens a window.
void show_start_refusal(const std::string& text) {
  // The text goes in as an argument of "%s", so a percent sign in a folder name is not read as a
  // format. gtk_dialog_run turns its own loop, which lets this work before gtk_main, but GTK must
  // be initialised.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

// Checks come first, then the display, the instance lock, the shell, the web engine and last the
// window. An error is returned for a start that ends before the window opens; success comes back
// after the main loop has ended.
std::expected<void, std::string> run(Builder builder, AppContext context) {
  auto app = app_handle(builder.states);
  if (!app) return std::unexpected(app.error());
  auto main_window = std::find_if(context.config.windows.begin(), context.config.windows.end(),
                                  [](const WindowConfig& w) { return w.label == kMainWindow; });
  if (main_window == context.config.windows.end()) {
    return std::unexpected("the application context has no window \"main\"");
  }
  // A copy, so that the window settings read further down do not depend on `context`, which is
  // moved into the shell.
  const WindowConfig window = *main_window;

  // The pointers lead into the strings of builder.args, which must stay alive and unchanged while
  // GTK reads them.
  std::vector<char*> argv;
  for (std::string& a : builder.args) argv.push_back(a.data());
  int argc = static_cast<int>(argv.size());
  char** argvp = argv.data();
  if (!gtk_init_check(&argc, &argvp)) return std::unexpected("cannot open a display");
  // GTK may take the options it knows out of the pointer array, but builder.args keeps its full
  // list, so the search runs over that.
  const bool automation =
      std::find(builder.args.begin(), builder.args.end(), "--automation") != builder.args.end();

  // Held until this function returns, that is until the window has closed.
  auto data_dir = resolve_app_data_dir(*app);
  if (!data_dir) return std::unexpected(data_dir.error());
  // Taken before the web folders are set up or the engine starts, so a second start ends without
  // touching them. The dialog below needs the display opened above.
  auto instance = take_instance_lock(*data_dir);
  if (!instance) {
    show_start_refusal(instance.error());
    return std::unexpected(instance.error());
  }

  // Callbacks keep this address, so the shell lives on the heap until the function returns. It is
  // declared after `instance` and so destroyed before it: the lock is let go last.
  auto shell = std::make_unique<Shell>();
  shell->context = std::move(context);
  shell->window_label = window.label;
  shell->bridge.plugins = std::move(builder.plugins);
  // Read from the shell's context, because the parameter has been moved from by now.
  shell->bridge.grant = shell->context.permissions;
  shell->bridge.handler = builder.handler;
  shell->bridge.app = std::move(*app);
  // The desktop is handed the shell while its view and window are still unset; both are filled in
  // further down, before the main loop runs.
  shell->bridge.desktop = gtk::desktop(*shell);

  // Local storage and caches persist per user, apart from the profiles. No
  // file the user chooses is written among them or in the data folder.
  const std::string& id = shell->context.config.identifier;
  const std::string web_data = data_folder(g_get_user_data_dir(), id);
  const std::string web_cache = data_folder(g_get_user_cache_dir(), id);
  // Runs before the engine is given these folders, so a failure ends the start with no web context
  // made.
  if (auto p = protect_app_data(shell->bridge.app, {web_data, web_cache}); !p) {
    return std::unexpected(p.error());
  }
  WebKitWebsiteDataManager* data = WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", web_data.c_str(),
                   "base-cache-directory", web_cache.c_str(), nullptr));
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager.
  g_object_unref(data);
  // The edition's languages, set before the first web process starts: the
  // date fields follow them, not the process locale (an English system
  // would show a Russian user mm/dd/yyyy otherwise).
  if (!window.languages.empty()) {
    std::vector<const char*> languages;
    for (const std::string& l : window.languages) languages.push_back(l.c_str());
    // WebKit finds the end of the list by the null pointer.
    languages.push_back(nullptr);
    webkit_web_context_set_preferred_languages(web, languages.data());
  }
  gtk::register_asset_scheme(web, *shell);
  gtk::connect_downloads(web, *shell);
  if (automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), shell.get());
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Connected ahead of the loop below, so the bridge's own script is added before the plugins'
  // scripts that post through it.
  gtk::connect_bridge(content, *shell);
  for (const Plugin& p : shell->bridge.plugins) {
    if (p.page_script.empty()) continue;
    // WebKit takes null-terminated text, which the copy provides.
    const std::string source(p.page_script);
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  // These properties can be set only while the view is being constructed, so the context, the
  // content manager and the automation flag must be ready by here.
  shell->view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "user-content-manager",
                                   content, "is-controlled-by-automation", automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(shell->view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, window.devtools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(shell->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);

  shell->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(shell->window, window.title.c_str());
  gtk_window_set_default_size(shell->window, window.width, window.height);
  // Only the minimum size is flagged as set, so the zeros in the other fields have no effect.
  GdkGeometry hints{};
  hints.min_width = window.min_width;
  hints.min_height = window.min_height;
  gtk_window_set_geometry_hints(shell->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(shell->window, window.resizable);
  gtk_window_set_decorated(shell->window, window.decorations);
  if (GdkPixbuf* icon = icon_pixbuf(shell->context.icon)) {
    gtk_window_set_icon(shell->window, icon);
    // The window holds its own reference to the icon.
    g_object_unref(icon);
  }
  gtk_container_add(GTK_CONTAINER(shell->window), GTK_WIDGET(shell->view));
  // Destroying the window is what ends gtk_main below. The close handling connected next gets
  // there through gtk_widget_destroy, after the page has had its chance to save.
  g_signal_connect(shell->window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk::connect_window_close(*shell);
  gtk::connect_page_restart(*shell);

  // Loading starts once the scheme, the scripts and the handlers are in place, since the scripts
  // must run as the document starts.
  webkit_web_view_load_uri(shell->view, (std::string(gtk::kOrigin) + "/" + window.page).c_str());
  if (window.visible) gtk_widget_show_all(GTK_WIDGET(shell->window));
  if (window.focused) gtk_widget_grab_focus(GTK_WIDGET(shell->view));
  gtk_main();
  return {};
}

}  // namespace kovrel::shell

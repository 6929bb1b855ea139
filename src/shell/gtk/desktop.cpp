// Native services of the GTK back end: the file chooser, message and yes/no
// dialogs (modal to the main window, answered from their response signal)
// and opening addresses in the system's default application.
#include <memory>

#include "shell/gtk/gtk_shell.h"

namespace kovrel::shell::gtk {
namespace {

using PathsDone = std::function<void(std::vector<std::string>)>;
using AnswerDone = std::function<void(bool)>;

// The patterns are made from bare extensions: "pdf" becomes "*.pdf". The chooser takes over each
// new filter's floating reference, so nothing is released here.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// A suggested path: its folder (when given) and, for saving, the file name.
void suggest(GtkFileChooser* chooser, const FileDialog& d) {
  if (!d.default_path || d.default_path->empty()) return;
  const std::string& path = *d.default_path;
  // Tested first, since splitting an existing folder "/home/docs" would open "/home" and offer
  // "docs" as a file name.
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  char* dir = g_path_get_dirname(path.c_str());
  char* base = g_path_get_basename(path.c_str());
  // For a bare "report.pdf" the dirname is ".", which exists but is only the process's working
  // folder. The absolute-path test leaves the chooser's folder alone then, and the name is still
  // suggested when saving.
  if (g_path_is_absolute(path.c_str()) && g_file_test(dir, G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, dir);
  }
  if (d.save) gtk_file_chooser_set_current_name(chooser, base);
  g_free(dir);
  g_free(base);
}

// Takes back ownership of the callback that file_dialog allocated. Any response other than accept
// leaves the list empty, which is how a caller learns of a cancelled dialog.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PathsDone> done(static_cast<PathsDone*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* n = names; n; n = n->next) {
      paths.emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
  }
  // A native chooser is not a widget owned by GTK, so the reference from its creation is dropped
  // here. It goes before the callback, which may open another dialog.
  g_object_unref(dialog);
  (*done)(std::move(paths));
}

void file_dialog(Shell& shell, const FileDialog& d, PathsDone done) {
  // Saving wins when both `save` and `directory` are set.
  GtkFileChooserAction action = d.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : d.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      d.title.empty() ? nullptr : d.title.c_str(), shell.window, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, d.multiple);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, d.save);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, d.filters);
  suggest(chooser, d);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The dialog is only shown below and answers after this function has returned, so the callback
  // needs a heap copy of its own. The response handler deletes it, which relies on one response
  // for each dialog.
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_response),
                   new PathsDone(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<AnswerDone> done(static_cast<AnswerDone*>(data));
  // Destroyed before the callback runs, so that a follow-up dialog does not open on top of this
  // one. Closing the dialog by its window frame gives a response that is neither OK nor yes and
  // counts as false.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*done)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
}

void message_dialog(Shell& shell, const MessageDialog& m, AnswerDone done) {
  GtkMessageType type = m.kind == "error"     ? GTK_MESSAGE_ERROR
                        : m.kind == "warning" ? GTK_MESSAGE_WARNING
                                              : GTK_MESSAGE_INFO;
  // A yes/no dialog is shown as a question whatever its kind says.
  if (m.buttons == MessageButtons::yes_no) type = GTK_MESSAGE_QUESTION;
  GtkButtonsType buttons = m.buttons == MessageButtons::yes_no      ? GTK_BUTTONS_YES_NO
                           : m.buttons == MessageButtons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                                                    : GTK_BUTTONS_OK;
  // The text goes in as an argument of "%s", so a percent sign in it, as in a file name "50%.txt",
  // is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(shell.window, GTK_DIALOG_MODAL, type, buttons, "%s",
                                             m.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog),
                       m.title.empty() ? gtk_window_get_title(shell.window) : m.title.c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response),
                   new AnswerDone(std::move(done)));
  gtk_widget_show(dialog);
}

}  // namespace

// The three functions hold `shell` by reference and read its window at each call. They can
// therefore be made before the window exists, but must not be called after the shell is gone.
Desktop desktop(Shell& shell) {
  Desktop d;
  d.file_dialog = [&shell](const FileDialog& f, PathsDone done) {
    file_dialog(shell, f, std::move(done));
  };
  d.message_dialog = [&shell](const MessageDialog& m, AnswerDone done) {
    message_dialog(shell, m, std::move(done));
  };
  d.open_address = [&shell](const std::string& address) -> std::expected<void, std::string> {
    GError* error = nullptr;
    // The error is allocated only on failure; its message is copied into the text before it is
    // freed.
    if (!gtk_show_uri_on_window(shell.window, address.c_str(), GDK_CURRENT_TIME, &error)) {
      std::string text = "cannot open " + address + ": " + (error ? error->message : "unknown");
      if (error) g_error_free(error);
      return std::unexpected(text);
    }
    return {};
  };
  return d;
}

}  // namespace kovrel::shell::gtk

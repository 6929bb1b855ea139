// Files the page offers as downloads (the registry's spreadsheet, a document
// the save road could not write): the user chooses where each one goes in
// the save dialog, as for every other file the application writes, instead
// of it landing unseen in a default folder. A cancelled dialog cancels the
// download; so does a place inside the application's own data, with a word
// to the user.
#include <string>
#include <vector>

#include "core/protected_folders.h"
#include "shell/gtk/gtk_shell.h"

namespace kovrel::shell::gtk {
namespace {

// The destination is set once the dialog answers; until then the download waits.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  FileDialog dialog;
  dialog.save = true;
  if (suggested && *suggested) dialog.default_path = std::string(suggested);
  g_object_ref(download);
  shell->bridge.desktop.file_dialog(dialog, [download, shell](std::vector<std::string> paths) {
    if (!paths.empty()) {
      if (auto own = refuse_protected_target(paths.front()); !own) {
        webkit_download_cancel(download);
        g_object_unref(download);
        MessageDialog refusal{"The file was not saved: " + paths.front() +
                                  " lies in the application's own data folder (" + own.error() +
                                  "). Choose another folder.",
                              "", "error", MessageButtons::ok};
        shell->bridge.desktop.message_dialog(refusal, [](bool) {});
        return;
      }
    }
    char* uri =
        paths.empty() ? nullptr : g_filename_to_uri(paths.front().c_str(), nullptr, nullptr);
    if (uri) {
      // The dialog has already asked before replacing a file.
      webkit_download_set_allow_overwrite(download, TRUE);
      webkit_download_set_destination(download, uri);
      g_free(uri);
    } else {
      webkit_download_cancel(download);
    }
    g_object_unref(download);
  });
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
}

}  // namespace

void connect_downloads(WebKitWebContext* context, Shell& shell) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &shell);
}

}  // namespace kovrel::shell::gtk

/*
 * Serves the page's plugin calls. Each plugin pairs a command table with an optional page script,
 * and a table entry leads to a handler that reads its arguments from JSON and answers through the
 * Responder with JSON text or an error. Dialog handlers answer later, from the desktop's callback,
 * so what they still need is captured by value; the other handlers answer before they return.
 */
#include "shell/plugins.h"

#include <cctype>

#include "core/dialog_paths.h"

namespace kovrel::shell {
namespace {

// Page scripts run in the page's own world before its scripts; they reach
// the native side only through the command bridge.

// window.alert shows a native message without waiting; window.confirm asks
// a native yes/no question and resolves with the answer.
constexpr std::string_view kDialogScript = R"js((() => {
  const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kovrel;
  if (!bridge) return;
  const text = (m) => (m === undefined ? '' : String(m));
  window.alert = (message) => {
    bridge.postMessage({ cmd: 'plugin:dialog|message', args: { message: text(message) } }).catch(() => {});
  };
  window.confirm = (message) =>
    bridge
      .postMessage({ cmd: 'plugin:dialog|message', args: { message: text(message), kind: 'warning', buttons: 'YesNo' } })
      .then((yes) => yes === true, () => false);
})();
)js";

// Clicks on links with target "_blank" to http(s), mailto or tel addresses
// open in the system's default application; the page stays where it is.
constexpr std::string_view kLinkScript = R"js((() => {
  const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kovrel;
  if (!bridge) return;
  const external = /^(https?:\/\/|mailto:|tel:)/;
  const onClick = (event) => {
    let el = event.target;
    while (el && !(el.tagName && el.tagName.toUpperCase() === 'A')) el = el.parentElement;
    if (!el) return;
    const href = el.href;
    if (typeof href === 'string' && href !== '' && external.test(href) && el.target === '_blank') {
      event.preventDefault();
      bridge.postMessage({ cmd: 'plugin:shell|open', args: { path: href } }).catch(() => {});
    }
  };
  const listen = () => document.body && document.body.addEventListener('click', onClick);
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', listen);
  else listen();
})();
)js";

// A missing key, a null value and an `obj` that is not an object all give null, so callers treat
// them alike. The pointer leads into `obj` and is valid only as long as that is.
const Json* member(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? nullptr : &*it;
}

// Three outcomes: an error for a value of the wrong type, an empty optional when nothing was
// given, else the text. An empty string counts as given.
std::expected<std::optional<std::string>, std::string> opt_text(const Json& obj, const char* key) {
  const Json* v = member(obj, key);
  if (!v) return std::optional<std::string>{};
  if (!v->is_string()) return std::unexpected(std::string(key) + " must be a string");
  return v->get<std::string>();
}

std::expected<bool, std::string> opt_bool(const Json& obj, const char* key) {
  const Json* v = member(obj, key);
  if (!v) return false;
  if (!v->is_boolean()) return std::unexpected(std::string(key) + " must be true or false");
  return v->get<bool>();
}

// No filters gives an empty list, but one malformed entry refuses the whole list rather than being
// skipped. An entry that is not an object fails too, because member finds no name in it.
std::expected<std::vector<FileFilter>, std::string> read_filters(const Json& obj) {
  std::vector<FileFilter> out;
  const Json* v = member(obj, "filters");
  if (!v) return out;
  constexpr const char* kShape = "filters must be a list of {name, extensions}";
  if (!v->is_array()) return std::unexpected(kShape);
  for (const Json& f : *v) {
    const Json* name = member(f, "name");
    const Json* exts = member(f, "extensions");
    if (!name || !name->is_string() || !exts || !exts->is_array()) return std::unexpected(kShape);
    FileFilter filter{name->get<std::string>(), {}};
    for (const Json& e : *exts) {
      if (!e.is_string()) return std::unexpected(kShape);
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// Without options the defaults stand. Values are all read and checked before the first is stored,
// and the first bad one decides the error text.
std::expected<FileDialog, std::string> read_file_dialog(const Json& args, bool save) {
  FileDialog d;
  d.save = save;
  const Json* o = member(args, "options");
  if (!o) return d;
  if (!o->is_object()) return std::unexpected("dialog options must be an object");
  auto fail = [](const std::string& e) { return std::unexpected("invalid dialog options: " + e); };
  auto title = opt_text(*o, "title");
  if (!title) return fail(title.error());
  auto path = opt_text(*o, "defaultPath");
  if (!path) return fail(path.error());
  auto multiple = opt_bool(*o, "multiple");
  if (!multiple) return fail(multiple.error());
  auto directory = opt_bool(*o, "directory");
  if (!directory) return fail(directory.error());
  auto filters = read_filters(*o);
  if (!filters) return fail(filters.error());
  d.title = title->value_or("");
  d.default_path = *path;
  // A save dialog yields a single path, so both flags are dropped for it; a value of the wrong
  // type is still an error.
  d.multiple = !save && *multiple;
  d.directory = !save && *directory;
  d.filters = std::move(*filters);
  return d;
}

// Every chosen path is recorded before the page learns it.
void file_dialog(const PluginCall& call, Responder done, bool save) {
  auto dialog = read_file_dialog(call.args, save);
  if (!dialog) return done(Reply::error(dialog.error()));
  // Copied out because `dialog` is gone by the time a later answer arrives.
  const bool multiple = dialog->multiple;
  call.desktop.file_dialog(*dialog, [done, save, multiple](std::vector<std::string> paths) {
    // No paths means the dialog was cancelled; the page gets null, not an empty list.
    if (paths.empty()) return done(Reply::value("null"));
    for (const std::string& p : paths) {
      remember_dialog_path(p, save ? DialogUse::save : DialogUse::open);
    }
    // The shape follows the option, not the number chosen: one file "/a" comes back as ["/a"] with
    // `multiple` and as "/a" without it.
    if (multiple) return done(Reply::value(dump_compact(Json(paths))));
    done(Reply::value(dump_compact(Json(paths.front()))));
  });
}

void dialog_open(const PluginCall& call, Responder done) {
  file_dialog(call, std::move(done), false);
}
void dialog_save(const PluginCall& call, Responder done) {
  file_dialog(call, std::move(done), true);
}

// Only the message is required. Unlike the file dialogs, a title, kind or buttons value of the
// wrong type is ignored and the default stays.
void dialog_message(const PluginCall& call, Responder done) {
  const Json* message = member(call.args, "message");
  if (!message || !message->is_string()) {
    return done(
        Reply::error("invalid args `message` for command `plugin:dialog|message`: "
                     "expected a string"));
  }
  // Defaults: no title, kind "info" and a single OK button. Unknown kinds and button names leave
  // them as they are.
  MessageDialog d{message->get<std::string>(), "", "info", MessageButtons::ok};
  if (auto t = opt_text(call.args, "title"); t && *t) d.title = **t;
  if (auto k = opt_text(call.args, "kind"); k && *k && (**k == "warning" || **k == "error")) {
    d.kind = **k;
  }
  if (auto b = opt_text(call.args, "buttons"); b && *b) {
    if (**b == "OkCancel") d.buttons = MessageButtons::ok_cancel;
    if (**b == "YesNo") d.buttons = MessageButtons::yes_no;
  }
  // Answers with a JSON boolean, which the page script's confirm compares with true.
  call.desktop.message_dialog(d, [done](bool yes) { done(Reply::value(yes ? "true" : "false")); });
}

// The checks run before the desktop is asked: a string path, no `with` argument, then an address
// that may_open_address accepts.
void shell_open(const PluginCall& call, Responder done) {
  const Json* path = member(call.args, "path");
  if (!path || !path->is_string()) {
    return done(
        Reply::error("invalid args `path` for command `plugin:shell|open`: "
                     "expected a string"));
  }
  // Naming a program is refused whatever its value, except null, which member treats as absent.
  if (member(call.args, "with")) return done(Reply::error(kOpenWithRefused));
  const std::string address = path->get<std::string>();
  if (!may_open_address(address)) return done(Reply::error(kOpenRefused));
  auto opened = call.desktop.open_address(address);
  done(opened ? Reply::value("null") : Reply::error(opened.error()));
}

// The fs and http plugins hold empty scopes: every path and address is
// refused; calls on a resource id find none.
void fs_refuse(const PluginCall& call, Responder done) {
  // The refused path is added to the error text; if it is missing or not a string, the text ends
  // after the fixed part.
  const Json* path = member(call.args, "path");
  done(Reply::error(kForbiddenPath +
                    (path && path->is_string() ? path->get<std::string>() : std::string())));
}

void no_resource(const PluginCall&, Responder done) {
  done(Reply::error("resource id is not valid"));
}

// Nothing is fetched. The address is dug out of clientConfig just to name it in the refusal, and
// stays empty when either level is missing.
void http_fetch(const PluginCall& call, Responder done) {
  std::string url;
  if (const Json* config = member(call.args, "clientConfig")) {
    if (const Json* u = member(*config, "url"); u && u->is_string()) url = u->get<std::string>();
  }
  done(Reply::error(kUrlNotAllowed + url));
}

constexpr PluginCommand kShellCommands[] = {{"open", shell_open}};
constexpr PluginCommand kDialogCommands[] = {
    {"open", dialog_open}, {"save", dialog_save}, {"message", dialog_message}};
// A command can be granted and still fail here: the permission check admits the name, then the
// handler refuses the path. The "next" command works on a resource id, so it gets the other error.
constexpr PluginCommand kFsCommands[] = {
    {"exists", fs_refuse},
    {"mkdir", fs_refuse},
    {"read_dir", fs_refuse},
    {"read_file", fs_refuse},
    {"read_text_file", fs_refuse},
    {"read_text_file_lines", fs_refuse},
    {"read_text_file_lines_next", no_resource},
};
constexpr PluginCommand kHttpCommands[] = {
    {"fetch", http_fetch},
    {"fetch_cancel", no_resource},
    {"fetch_cancel_body", no_resource},
    {"fetch_read_body", no_resource},
    {"fetch_send", no_resource},
};

}  // namespace

// Accepts an address by its scheme alone, in any letter case, and does not look at the rest beyond
// the character check below.
bool may_open_address(std::string_view address) {
  static constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "tel:"};
  for (char c : address) {
    // Refuses control characters, spaces and DEL anywhere in the address. The cast matters where
    // char is signed: bytes from 0x80 up would be negative and be refused as well.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  for (std::string_view scheme : kSchemes) {
    // Something must follow the scheme: "tel:" is refused, "tel:1" goes on. It also keeps the
    // index below within the address.
    if (address.size() <= scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(address[i])) == scheme[i];
    }
    if (same) return true;
  }
  return false;
}

// The names here must agree with those in the grant's default sets, as both form the
// "plugin:NAME|CMD" a page calls.
Plugin shell_plugin() { return {"shell", kShellCommands, kLinkScript}; }
Plugin dialog_plugin() { return {"dialog", kDialogCommands, kDialogScript}; }
Plugin fs_plugin() { return {"fs", kFsCommands, {}}; }
Plugin http_plugin() { return {"http", kHttpCommands, {}}; }

}  // namespace kovrel::shell

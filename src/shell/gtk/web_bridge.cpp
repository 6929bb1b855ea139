// The page's command bridge on WebKit: a script message handler with replies
// named "kovrel". The page posts {cmd, args}; the reply resolves with the
// result (a JSON value) or rejects with the error text.
//
// Results travel as their JSON text and are decoded in the page by
// kBridgeScript, which runs before any other script of the page: WebKit's
// reply transport turns objects into unordered maps, while records must
// reach the page with their keys in field order.
#include <string>

#include "core/ascii_json.h"
#include "core/json_writer.h"
#include "core/table_json.h"
#include "payloads/request_json.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/people_warmup.h"

namespace kovrel::shell::gtk {
namespace {

// The main frame's page is at the shell's own origin.
bool at_local_origin(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!uri) return false;
  std::string_view u(uri), origin(kOrigin);
  return u.starts_with(origin) && (u.size() == origin.size() || u[origin.size()] == '/');
}

void reject(WebKitScriptMessageReply* reply, const std::string& text) {
  webkit_script_message_reply_return_error_message(reply, text.c_str());
}

// From this length on, an answer is sent in the shorter forms the bridge
// script reads: a list of records of one shape as a table, marked by a
// leading "T" (core/table_json.h), and in ASCII when that makes it smaller
// for the page (core/ascii_json.h). The form is written into a kept answer
// buffer, handed back once the engine has its copy.
constexpr size_t kLongAnswer = 64 * 1024;

JSCValue* text_value(JSCContext* js, std::string_view text) {
  GBytes* bytes = g_bytes_new_static(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(js, bytes);
  g_bytes_unref(bytes);
  return value;
}

JSCValue* answer_value(JSCContext* js, std::string_view text) {
  if (text.size() < kLongAnswer) return text_value(js, text);
  const bool ascii = ascii_is_shorter(text);
  std::string form = json_writer::answer_buffer(text.size());
  form.push_back('T');
  if (!table_json(text, ascii, form)) {
    form.clear();
    if (ascii) append_ascii(form, text);
  }
  JSCValue* value = text_value(js, form.empty() ? text : form);
  json_writer::recycle_answer(std::move(form));
  return value;
}

JSCValue* property(JSCValue* object, const char* name) {
  return jsc_value_is_object(object) ? jsc_value_object_get_property(object, name) : nullptr;
}

// The call's arguments: an object as JSON, none for a byte payload.
std::expected<std::optional<Json>, std::string> read_args(JSCValue* args) {
  if (!args || jsc_value_is_undefined(args) || jsc_value_is_null(args)) return Json::object();
  if (jsc_value_is_array_buffer(args) || jsc_value_is_typed_array(args)) {
    return std::optional<Json>{};
  }
  char* text = jsc_value_to_json(args, 0);
  if (!text) return std::unexpected("command arguments are not JSON");
  auto parsed = payloads::parse_request_json(text);
  g_free(text);
  if (!parsed) return std::unexpected("command arguments are not JSON");
  return std::optional<Json>(std::move(*parsed));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  JSCValue* cmd = property(message, "cmd");
  if (!cmd || !jsc_value_is_string(cmd)) {
    if (cmd) g_object_unref(cmd);
    reject(reply, "invalid command call: expected {cmd, args}");
    return TRUE;
  }
  char* name = jsc_value_to_string(cmd);
  g_object_unref(cmd);
  JSCValue* raw_args = property(message, "args");
  auto args = read_args(raw_args);
  if (raw_args) g_object_unref(raw_args);
  if (!args) {
    g_free(name);
    reject(reply, args.error());
    return TRUE;
  }
  PageCall call{name, std::move(*args), {shell->window_label, at_local_origin(shell->view)}};
  g_free(name);
  const bool opening = opens_a_profile(call.name);

  // Answered once, now or later (dialogs answer from their own callback).
  webkit_script_message_reply_ref(reply);
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  handle_page_call(shell->bridge, call, [reply, js, opening, shell](Reply r) {
    if (opening && r.ok) warm_people_after_unlock(*shell);
    if (r.ok) {
      // Sent as JSON text, decoded by the page script below: WebKit's reply
      // transport does not keep the order of object keys.
      JSCValue* value = answer_value(js, r.text);
      json_writer::recycle_answer(std::move(r.text));  // copied: the next long answer reuses it
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    } else {
      reject(reply, r.text);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

// The page's first command is the profile list, which the gate waits for
// before it draws: it is asked for here, as the document starts, so that the
// answer is there by the time the page's scripts have loaded. Only the page's
// first call gets that answer, and only if it asks for the same list (no other
// command can have changed it in between); a failed early read is asked again.
constexpr const char* kBridgeScript = R"js((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const bridge = handlers && handlers.kovrel;
  if (!bridge) return;
  const post = bridge.postMessage.bind(bridge);
  const records = (table) => {
    const [keys, texts] = table;
    const n = keys.length;
    const rows = new Array((table.length - 2) / n);
    for (let r = 0, i = 2; r < rows.length; r += 1) {
      const row = {};
      for (let k = 0; k < n; k += 1, i += 1) row[keys[k]] = texts[k] === 0 ? table[i] : texts[k][table[i]];
      rows[r] = row;
    }
    return rows;
  };
  const decode = (text) => (text.charCodeAt(0) === 84 ? records(JSON.parse(text.slice(1))) : JSON.parse(text));
  let early = post({ cmd: 'db_list_profiles', args: {} });
  early.catch(() => {});
  const sameAsEarly = (message) =>
    message !== null && typeof message === 'object' && message.cmd === 'db_list_profiles' &&
    (message.args === undefined || (message.args !== null && typeof message.args === 'object' &&
      Object.keys(message.args).length === 0)) && message.options === undefined;
  Object.defineProperty(bridge, 'postMessage', {
    value: (message) => {
      const kept = early;
      early = null;
      const text = kept && sameAsEarly(message) ? kept.catch(() => post(message)) : post(message);
      return text.then(decode);
    },
    writable: false,
    configurable: false,
  });
})();
)js";

}  // namespace

void connect_bridge(WebKitUserContentManager* content, Shell& shell) {
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "kovrel",
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::kovrel", G_CALLBACK(on_message),
                   &shell);
}

}  // namespace kovrel::shell::gtk

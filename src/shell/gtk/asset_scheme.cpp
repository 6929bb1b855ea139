// The shell's own URL scheme: every request is answered from the embedded
// asset table by the shared serving rule, HTML with its policy header.
#include <string>

#include "shell/gtk/gtk_shell.h"

namespace kovrel::shell::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& text) {
  // finish_error does not take the error over, so it is freed here after the call.
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const char* raw = webkit_uri_scheme_request_get_path(request);
  // Yields null for a malformed escape such as "%zz". A good result is a new string, which is
  // freed once serve_asset has returned and no longer needs the view of it.
  char* decoded = g_uri_unescape_string(raw ? raw : "/", nullptr);
  if (!decoded) return fail(request, std::string("invalid path: ") + (raw ? raw : ""));
  auto served = serve_asset(shell->context.assets, decoded);
  g_free(decoded);
  if (!served) return fail(request, served.error());

  // The body moves to the heap because WebKit may read the stream after this handler has returned.
  // The GBytes points into the string without copying it, and its free function deletes the string
  // when the last reference goes.
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (served->csp)
    soup_message_headers_append(headers, "Content-Security-Policy", served->csp->c_str());
  // The response takes ownership of the headers, which is why they have no unref below; the other
  // three objects each give up the reference held here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

// The context keeps the bare address of `shell` for later requests, so the shell must outlive its
// use there.
void register_asset_scheme(WebKitWebContext* context, Shell& shell) {
  webkit_web_context_register_uri_scheme(context, kScheme, on_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
}

}  // namespace kovrel::shell::gtk

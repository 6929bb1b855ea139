#include "local_api/inbox_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <thread>

#include "local_api/inbox_router.h"

namespace kovrel {

// Private representation: the HTTP server, the thread that runs its accept
// loop, and `listening`, true from the start of that thread until its loop
// has ended (after the worker has finished its last request).
struct InboxServer {
  class Http : public httplib::Server {
   public:
    int socket() const { return svr_sock_; }
  };
  Http http;
  AuthThrottle throttle;
  std::atomic<bool> listening{false};
  std::thread thread;

  void stop() {
    // stop() has no effect until the accept loop runs, so repeat it.
    while (listening.load()) {
      http.stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (thread.joinable()) thread.join();
  }
  ~InboxServer() { stop(); }
};

namespace {

constexpr int kBacklog = 128;
// One request per connection, and at most a second's wait for it: with one
// worker, a connection kept open would keep every other client waiting, and
// closing after each answer serves queued clients in arrival order.
constexpr size_t kRequestsPerConnection = 1;
constexpr time_t kFirstRequestWaitSeconds = 1;

std::string listen_address(uint16_t port) { return "0.0.0.0:" + std::to_string(port); }

std::string loopback_url(std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(kInboxPort) + std::string(path);
}

void write_answer(httplib::Response& res, const InboxAnswer& a) {
  res.status = a.status;
  if (a.cors) {
    for (const auto& [name, value] : cors_headers()) res.set_header(name, value);
  }
  for (const auto& [name, value] : a.headers) res.set_header(name, value);
  if (!a.content_type.empty()) res.set_content(a.body, a.content_type);
}

bool cors_for(const httplib::Request& req) {
  return !(req.method == "GET" && is_lead_list_target(req.target));
}

// Errors the HTTP library answers itself (malformed request, body over the cap).
std::string_view library_error_code(int status) {
  switch (status) {
    case 404:
      return "not_found";
    case 413:
      return "payload_too_large";
    case 414:
      return "uri_too_long";
    case 500:
      return "internal_error";
    default:
      return "bad_request";
  }
}

bool is_routed_method(std::string_view m) {
  for (std::string_view known : {"GET", "HEAD", "OPTIONS", "POST", "PUT", "PATCH", "DELETE"}) {
    if (m == known) return true;
  }
  return false;
}

std::optional<uint64_t> declared_length(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  std::string v = req.get_header_value("Content-Length");
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

// Reads a request body of at most kInboxBodyMax bytes (fixed length or
// chunked); none when it is longer or cannot be read, with `refusal` set.
std::optional<std::string> read_capped_body(const httplib::Request& req, httplib::Response& res,
                                            const httplib::ContentReader& reader,
                                            InboxAnswer& refusal) {
  std::string body;
  bool over = false;
  bool ok = reader([&](const char* data, size_t n) {
    if (body.size() + n > kInboxBodyMax) {
      over = true;
      return false;
    }
    body.append(data, n);
    return true;
  });
  if (ok) return body;
  // The library itself refuses an announced length over the cap with 413.
  refusal = over || res.status == 413 ? error_answer(413, "payload_too_large")
                                      : error_answer(400, "read body: the body could not be read");
  refusal.cors = cors_for(req);
  return std::nullopt;
}

void install_routes(InboxServer& s, DbState& db) {
  auto& http = s.http;
  auto serve = [&s, &db](const httplib::Request& req, httplib::Response& res,
                         std::string_view body) {
    auto first_auth = req.headers.equal_range("Authorization");
    std::optional<std::string_view> authorization;
    if (first_auth.first != first_auth.second) authorization = first_auth.first->second;
    InboxRequest r{req.method, req.target, authorization, body, req.remote_addr};
    write_answer(res, handle_inbox_request(r, db, s.throttle));
  };
  auto without_body = [serve](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, req.body);
  };
  auto with_body = [serve](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
    InboxAnswer refusal;
    auto body = read_capped_body(req, res, reader, refusal);
    if (!body) return write_answer(res, refusal);
    serve(req, res, *body);
  };
  // Every method and target reaches the router, which decides by the raw target.
  const std::string any = "[\\s\\S]*";
  http.Get(any, without_body);
  http.Options(any, without_body);
  http.Post(any, with_body);
  http.Put(any, with_body);
  http.Patch(any, with_body);
  http.Delete(any, with_body);

  http.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // The library refuses methods it does not know with 400: not found here.
        if (res.status == 400 && !req.method.empty() && !is_routed_method(req.method)) {
          res.status = 404;
        }
        InboxAnswer a = error_answer(res.status, library_error_code(res.status));
        a.cors = cors_for(req);
        write_answer(res, a);
        return httplib::Server::HandlerResponse::Handled;
      }));
  http.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        InboxAnswer a = error_answer(500, "internal_error");
        a.cors = cors_for(req);
        write_answer(res, a);
      });
  // A body announced over the cap is refused before the client sends it.
  http.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
    auto n = declared_length(req);
    if (!n || *n <= kInboxBodyMax) return 100;
    InboxAnswer a = error_answer(413, "payload_too_large");
    a.cors = cors_for(req);
    write_answer(res, a);
    return 413;
  });
}

std::expected<std::shared_ptr<InboxServer>, std::string> start_inbox_server(DbStateRef db,
                                                                            uint16_t port) {
  auto s = std::make_shared<InboxServer>();
  auto& http = s->http;
  http.new_task_queue = [] { return new httplib::ThreadPool(1); };
  // Only SO_REUSEADDR (no SO_REUSEPORT): a port held by another process is a bind failure.
  http.set_socket_options([](socket_t fd) {
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  });
  http.set_tcp_nodelay(true);
  http.set_keep_alive_max_count(kRequestsPerConnection);
  http.set_keep_alive_timeout(kFirstRequestWaitSeconds);
  http.set_payload_max_length(kInboxBodyMax);
  install_routes(*s, *db);

  errno = 0;
  if (!http.bind_to_port("0.0.0.0", port)) {
    int err = errno;
    std::string cause = err ? std::system_category().message(err) : "cannot listen";
    return std::unexpected("inbox server bind " + listen_address(port) + ": " + cause);
  }
  ::listen(http.socket(), kBacklog);  // the library listens with a backlog of 5

  s->listening = true;
  s->thread = std::thread([server = s.get(), db = std::move(db)]() mutable {
    server->http.listen_after_bind();
    db.reset();
    server->listening = false;
  });
  return s;
}

}  // namespace

std::expected<void, std::string> ensure_inbox_server(InboxServerState& inbox,
                                                     const DbStateRef& db) {
  PoisonGuard guard(inbox);
  if (guard.poisoned()) return std::unexpected(std::string(kInboxPoisoned));
  if (inbox.server && inbox.server->listening) return {};
  inbox.server.reset();  // a server whose thread has ended
  auto started = start_inbox_server(db, kInboxPort);
  if (!started) return std::unexpected(started.error());
  inbox.server = std::move(*started);
  return {};
}

void stop_inbox_server(InboxServerState& inbox) {
  PoisonGuard guard(inbox);
  if (inbox.server) inbox.server->stop();
}

void to_json(OJson& j, const InboxServerStatus& s) {
  j = OJson{{"running", s.running},
            {"port", s.port},
            {"inbox_url", s.inbox_url},
            {"health_url", s.health_url},
            {"inbox_viewer_url", s.inbox_viewer_url}};
}

InboxServerStatus inbox_server_status(AppHandle& app) {
  bool running = false;
  if (app.inbox) {
    PoisonGuard guard(*app.inbox);
    running = !guard.poisoned() && app.inbox->server && app.inbox->server->listening;
  }
  return InboxServerStatus{running, kInboxPort, loopback_url("/api/inbox"),
                           loopback_url("/api/inbox/health"), loopback_url("/inbox-viewer.html")};
}

}  // namespace kovrel

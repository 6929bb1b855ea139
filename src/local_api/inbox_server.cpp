#include "local_api/inbox_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "local_api/announced_length.h"
#include "local_api/connection_stream.h"
#include "local_api/inbox_router.h"
#include "local_api/plain_content.h"
#include "local_api/request_queue.h"

namespace kovrel {

namespace {

using std::chrono::milliseconds;

constexpr int kBacklog = 128;
// Connections are read on a pool of their own, so a slow client holds one
// reader, never the server thread. The pool is larger than the number of
// slow clients one expects at once; each is dropped by its time limits.
constexpr size_t kReaders = 64;
// A request (headers and body, at most 64 KiB) must arrive within 5 s, with
// no pause of more than 2 s; an answer must find room to be sent within 5 s.
constexpr ConnectionLimits kLimits{milliseconds(5000), milliseconds(2000), milliseconds(5000)};

// The connection that the current reader thread is serving.
thread_local ConnectionStream* t_connection = nullptr;

}  // namespace

// Private representation: the HTTP layer (accept loop on `http_thread`,
// connections read on its pool), the queue of complete requests, and the
// server thread that answers them one at a time. `listening` is true from
// the start until the server thread has answered its last request.
struct InboxServer {
  class Http : public httplib::Server {
   public:
    int socket() const { return svr_sock_; }

   private:
    // One request per connection, read with the server's limits; the
    // connection is closed after the answer, so queued clients are served
    // in the order they came and none is kept waiting by an idle one.
    bool process_and_close_socket(socket_t sock) override {
      int one = 1;
      ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ConnectionStream stream(sock, kLimits);
      t_connection = &stream;
      bool closed = false;
      bool ok = process_request(stream, true, closed, nullptr);
      t_connection = nullptr;
      stream.close();
      return ok;
    }
  };
  Http http;
  RequestQueue queue;
  AuthThrottle throttle;
  std::atomic<bool> listening{false};
  std::thread http_thread;
  std::thread thread;

  void stop() {
    // stop() has no effect until the accept loop runs, so repeat it.
    while (listening.load()) {
      http.stop();
      std::this_thread::sleep_for(milliseconds(2));
    }
    if (http_thread.joinable()) http_thread.join();
    if (thread.joinable()) thread.join();
  }
  ~InboxServer() { stop(); }
};

namespace {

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
  if (!a.content_type.empty()) set_plain_content(res, a.body, a.content_type);
}

bool cors_for(const httplib::Request& req) {
  return !(req.method == "GET" && is_lead_list_target(req.target));
}

InboxAnswer refusal(const httplib::Request& req, int status, std::string_view code) {
  InboxAnswer a = error_answer(status, code);
  a.cors = cors_for(req);
  return a;
}

bool timed_out() { return t_connection && t_connection->timed_out(); }

// Errors the HTTP library answers itself (malformed or incomplete request).
std::string_view library_error_code(int status) {
  if (timed_out()) return "request_timeout";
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

// A request whose Content-Length is unusable (400) or over the cap (413) is
// refused from its headers alone, before any of its body is read.
std::optional<InboxAnswer> length_refusal(const httplib::Request& req) {
  std::vector<std::string_view> values;
  auto [first, last] = req.headers.equal_range("Content-Length");
  for (auto it = first; it != last; ++it) values.push_back(it->second);
  auto length = announced_length(values);
  if (!length) return refusal(req, 400, "invalid_content_length");
  if (*length && **length > kInboxBodyMax) return refusal(req, 413, "payload_too_large");
  return std::nullopt;
}

// Reads a request body of at most kInboxBodyMax bytes (fixed length or
// chunked); none when it is longer or cannot be read, with `refused` set.
std::optional<std::string> read_capped_body(const httplib::Request& req,
                                            const httplib::ContentReader& reader,
                                            InboxAnswer& refused) {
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
  refused = over          ? refusal(req, 413, "payload_too_large")
            : timed_out() ? refusal(req, 408, "request_timeout")
                          : refusal(req, 400, "read body: the body could not be read");
  return std::nullopt;
}

void install_routes(InboxServer& s) {
  auto& http = s.http;
  // A complete request goes to the server thread; this reader waits for the answer.
  auto serve = [&s](const httplib::Request& req, httplib::Response& res, std::string body) {
    auto first_auth = req.headers.equal_range("Authorization");
    std::optional<std::string> authorization;
    if (first_auth.first != first_auth.second) authorization = first_auth.first->second;
    auto answer = s.queue.submit(QueuedRequest{req.method, req.target, std::move(authorization),
                                               std::move(body), req.remote_addr},
                                 [] { return t_connection && t_connection->client_gone(); });
    // None: the client has gone (nobody reads this) or the server is stopping.
    write_answer(res, answer ? *answer : refusal(req, 503, "unavailable"));
  };
  auto without_body = [serve](const httplib::Request& req, httplib::Response& res) {
    serve(req, res, req.body);
  };
  auto with_body = [serve](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
    InboxAnswer refused;
    auto body = read_capped_body(req, reader, refused);
    if (!body) return write_answer(res, refused);
    serve(req, res, std::move(*body));
  };
  // Every method and target reaches the router, which decides by the raw target.
  const std::string any = "[\\s\\S]*";
  http.Get(any, without_body);
  http.Options(any, without_body);
  http.Post(any, with_body);
  http.Put(any, with_body);
  http.Patch(any, with_body);
  http.Delete(any, with_body);

  http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
    auto refused = length_refusal(req);
    if (!refused) return httplib::Server::HandlerResponse::Unhandled;
    write_answer(res, *refused);
    return httplib::Server::HandlerResponse::Handled;
  });
  // Before the client is told to send its body (this runs before the above).
  http.set_expect_100_continue_handler([](const httplib::Request& req, httplib::Response& res) {
    auto refused = length_refusal(req);
    if (!refused) return 100;
    write_answer(res, *refused);
    return refused->status;
  });
  http.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (res.has_header("Content-Type")) return httplib::Server::HandlerResponse::Unhandled;
        if (timed_out()) res.status = 408;
        // The library refuses methods it does not know with 400: not found here.
        if (res.status == 400 && !req.method.empty() && !is_routed_method(req.method)) {
          res.status = 404;
        }
        write_answer(res, refusal(req, res.status, library_error_code(res.status)));
        return httplib::Server::HandlerResponse::Handled;
      }));
  http.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        write_answer(res, refusal(req, 500, "internal_error"));
      });
}

// The body of the server thread: answers the queued requests one after
// another until the HTTP layer has stopped and the queue is empty.
void serve_inbox_requests(InboxServer& s, DbStateRef db) {
  s.queue.serve([&](const InboxRequest& r) { return handle_inbox_request(r, *db, s.throttle); });
  db.reset();
  s.listening = false;
}

std::expected<std::shared_ptr<InboxServer>, std::string> start_inbox_server(DbStateRef db,
                                                                            uint16_t port) {
  auto s = std::make_shared<InboxServer>();
  auto& http = s->http;
  http.new_task_queue = [] { return new httplib::ThreadPool(kReaders); };
  // Only SO_REUSEADDR (no SO_REUSEPORT): a port held by another process is a bind failure.
  http.set_socket_options([](socket_t fd) {
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  });
  http.set_payload_max_length(kInboxBodyMax);
  install_routes(*s);

  errno = 0;
  if (!http.bind_to_port("0.0.0.0", port)) {
    int err = errno;
    std::string cause = err ? std::system_category().message(err) : "cannot listen";
    return std::unexpected("inbox server bind " + listen_address(port) + ": " + cause);
  }
  ::listen(http.socket(), kBacklog);  // the library listens with a backlog of 5

  s->listening = true;
  s->thread = std::thread(serve_inbox_requests, std::ref(*s), std::move(db));
  s->http_thread = std::thread([server = s.get()] {
    server->http.listen_after_bind();  // returns once every reader has finished
    server->queue.close();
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

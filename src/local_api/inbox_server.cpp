#include "local_api/inbox_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/file_limit.h"
#include "local_api/announced_length.h"
#include "local_api/connection_pool.h"
#include "local_api/inbox_host.h"
#include "local_api/inbox_router.h"
#include "local_api/inbox_server_state.h"
#include "local_api/lead_rate.h"
#include "local_api/request_head.h"
#include "local_api/request_queue.h"
#include "local_api/unseen_connections.h"

namespace kovrel {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kBacklog = 128;
// A request (headers and body, at most 64 KiB) must arrive within 5 s of
// the connection, with no pause of more than 2 s; it is then answered 408.
constexpr milliseconds kWholeRequest{5000};
constexpr milliseconds kIdle{2000};
// The library's own inactivity limit, which ends a connection whose client
// does not read its answer. Longer than the request limits, which come first.
constexpr unsigned kInactivitySeconds = 6;
// How often the HTTP thread looks for connections past their time limits,
// and at heads whose look was put off.
constexpr milliseconds kSweep{100};
// The most requests handed to the server thread at once (a run of leads).
constexpr size_t kMaxRun = 256;

}  // namespace

namespace {

// Milliseconds since the client last sent data on `fd`.
std::optional<milliseconds> quiet_for(int fd) {
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return std::nullopt;
  return milliseconds(info.tcpi_last_data_recv);
}

}  // namespace

std::string peer_text(const sockaddr* addr) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr && addr->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
  } else if (addr && addr->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text,
                sizeof text);
  }
  return text;
}

bool client_gone(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  int r = ::poll(&p, 1, 0);
  return r < 0 || (r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)));
}

std::vector<std::pair<std::string, std::string>> answer_headers(const InboxAnswer& a) {
  std::vector<std::pair<std::string, std::string>> h;
  if (!a.content_type.empty()) h.emplace_back("Content-Type", a.content_type);
  if (a.cors) {
    for (const auto& kv : cors_headers()) h.push_back(kv);
  }
  for (const auto& kv : a.headers) h.push_back(kv);
  return h;
}

InboxAnswer refusal(const Conn& c, int status, std::string_view code) {
  InboxAnswer a = error_answer(status, code);
  a.cors = !is_lead_list_request(c.method, c.target);
  return a;
}

std::string raw_answer(const InboxAnswer& a) {
  const char* reason = MHD_get_reason_phrase_for(static_cast<unsigned>(a.status));
  std::string raw = "HTTP/1.1 " + std::to_string(a.status) + " " + reason + "\r\n";
  for (const auto& [name, value] : answer_headers(a)) raw += name + ": " + value + "\r\n";
  raw += "Content-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n";
  raw += a.body;
  return raw;
}

void done_reading(InboxServer& s, Conn& c) { s.pool.remove(c.pool); }

namespace {

std::string listen_address(uint16_t port) { return "0.0.0.0:" + std::to_string(port); }

std::string loopback_url(std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(kInboxPort) + std::string(path);
}

Conn* conn_of(MHD_Connection* mc) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(mc, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Conn*>(info->socket_context) : nullptr;
}

// Hands `a` to the library, which sends it and then closes the connection.
MHD_Result send_answer(Conn& c, const InboxAnswer& a) {
  MHD_Response* r = MHD_create_response_from_buffer(a.body.size(), const_cast<char*>(a.body.data()),
                                                    MHD_RESPMEM_MUST_COPY);
  if (!r) return MHD_NO;
  for (const auto& [name, value] : answer_headers(a)) {
    MHD_add_response_header(r, name.c_str(), value.c_str());
  }
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
  MHD_Result queued = MHD_queue_response(c.mhd, static_cast<unsigned>(a.status), r);
  MHD_destroy_response(r);
  c.stage = Conn::Stage::answering;
  return queued;
}

MHD_Result send_answer(InboxServer& s, Conn& c, const InboxAnswer& a) {
  done_reading(s, c);
  return send_answer(c, a);
}

// Answers a connection whose request the library is still reading (nothing
// has been sent on it yet) and shuts it down: the library then finds it
// closed and lets it go. For the time limits, which the library would end
// without a word, and for a body that grows over the cap as it arrives.
void cut(InboxServer& s, Conn& c, const InboxAnswer& a) {
  std::string raw = raw_answer(a);
  (void)::send(c.fd, raw.data(), raw.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(c.fd, SHUT_RDWR);
  c.stage = Conn::Stage::cut;
  done_reading(s, c);
}

// Newcomers admitted over the cap each take the place of a connection
// still sending its request; with none such, they wait within the slack.
void make_room(InboxServer& s) {
  for (size_t n = s.displacing.exchange(0); n > 0; --n) {
    ReadingPool::Entry* victim = s.pool.victim(Clock::now(), kHeadGrace);
    if (!victim) return;
    Conn& c = *static_cast<Conn*>(victim->owner);
    if (c.stage == Conn::Stage::head) {
      // No lingering: its place is taken now.
      std::string raw = raw_answer(refusal(c, 503, "server_busy"));
      (void)::send(c.fd, raw.data(), raw.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      close_unseen(s, c);
    } else {
      cut(s, c, refusal(c, 503, "server_busy"));
    }
  }
}

// The HTTP thread's look at the connections whose request is still
// arriving, and at heads whose look was put off.
void enforce_time_limits(InboxServer& s) {
  const auto now = Clock::now();
  for (auto it = s.conns.begin(); it != s.conns.end();) {
    Conn* c = *it++;  // the connection may close below
    if (c->stage == Conn::Stage::lingering) {
      if (now - c->opened >= kLinger || !drain(c->fd)) close_unseen(s, *c);
      continue;
    }
    if (c->stage != Conn::Stage::head && c->stage != Conn::Stage::reading) continue;
    auto quiet = quiet_for(c->fd);
    if (now - c->opened >= kWholeRequest || (quiet && *quiet >= kIdle)) {
      InboxAnswer a = refusal(*c, 408, "request_timeout");
      if (c->stage == Conn::Stage::head) {
        answer_unseen(s, *c, a);
      } else {
        cut(s, *c, a);
      }
      continue;
    }
    if (c->stage == Conn::Stage::head && c->look_due && now - c->looked >= kLookEvery) {
      look(s, *c, now);
    }
  }
}

struct HeaderScan {
  std::vector<std::string_view> lengths;
  std::optional<std::string> authorization;
  std::optional<std::string_view> host;  // the first
  size_t hosts = 0;
};

MHD_Result scan_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto& scan = *static_cast<HeaderScan*>(cls);
  if (!key) return MHD_YES;
  if (::strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) scan.lengths.emplace_back(value);
  if (!scan.authorization && ::strcasecmp(key, MHD_HTTP_HEADER_AUTHORIZATION) == 0) {
    scan.authorization = value ? value : "";
  }
  if (::strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0 && scan.hosts++ == 0) {
    scan.host = value ? value : "";
  }
  return MHD_YES;
}

std::optional<InboxAnswer> rate_refusal(InboxServer& s, const Conn& c, bool take) {
  if (!is_lead_intake(c.method, c.target)) return std::nullopt;
  auto wait = take ? s.lead_rate.take(c.peer) : s.lead_rate.blocked_for(c.peer);
  if (!wait) return std::nullopt;
  s.guards.leads.refusals().count(LeadRefusal::rate);
  InboxAnswer a = refusal(c, 429, "rate_limited");
  a.headers.emplace_back("Retry-After", std::to_string(*wait));
  return a;
}

// The headers have arrived: a request refused from them alone is answered
// at once, before any of its body is read. (The framing was judged before
// the library saw the head; judged again here from what the library read.)
std::optional<InboxAnswer> head_refusal(InboxServer& s, Conn& c, MHD_Connection* mc) {
  HeaderScan scan;
  MHD_get_connection_values(mc, MHD_HEADER_KIND, scan_header, &scan);
  if (auto refused = misdirected(c.method, c.target, scan.host, scan.hosts)) return refused;
  c.authorization = std::move(scan.authorization);
  auto length = announced_length(scan.lengths);
  if (!length) return refusal(c, 400, "invalid_content_length");
  if (*length && **length > kInboxBodyMax) return refusal(c, 413, "payload_too_large");
  return rate_refusal(s, c, false);
}

// The request is complete: it goes to the server thread, and the connection
// rests until its answer comes back.
MHD_Result submit(InboxServer& s, Conn& c) {
  if (auto refused = rate_refusal(s, c, true)) return send_answer(s, c, *refused);
  Conn* conn = &c;
  int fd = c.fd;
  bool queued = s.queue.submit(
      QueuedRequest{c.method, c.target, c.authorization, std::move(c.body), c.peer},
      [fd] { return client_gone(fd); },
      [&s, conn](std::optional<InboxAnswer> a) {
        {
          std::lock_guard lock(s.answers_mu);
          s.answers.emplace_back(conn, std::move(a));
        }
        s.wake();
      });
  if (!queued) return send_answer(s, c, refusal(c, 503, "unavailable"));
  done_reading(s, c);
  MHD_suspend_connection(c.mhd);
  c.stage = Conn::Stage::waiting;
  ++s.suspended;
  return MHD_YES;
}

MHD_Result on_request(void* cls, MHD_Connection* mc, const char*, const char* method, const char*,
                      const char* data, size_t* size, void**) {
  auto& s = *static_cast<InboxServer*>(cls);
  Conn* c = conn_of(mc);
  if (!c || c->stage == Conn::Stage::cut) return MHD_NO;
  if (c->stage == Conn::Stage::answering) {
    // Back from the server thread; none: its client left, nobody to answer.
    if (!c->answer) return MHD_NO;
    InboxAnswer a = std::move(*c->answer);
    c->answer.reset();
    return send_answer(*c, a);
  }
  if (!c->headers_done) {
    c->headers_done = true;
    c->method = method;
    if (auto refused = head_refusal(s, *c, mc)) return send_answer(s, *c, *refused);
    return MHD_YES;
  }
  if (*size) {
    if (c->body.size() + *size > kInboxBodyMax) {
      cut(s, *c, refusal(*c, 413, "payload_too_large"));
      return MHD_NO;
    }
    c->body.append(data, *size);
    *size = 0;
    return MHD_YES;
  }
  return submit(s, *c);
}

// The request line has arrived: its target, exactly as sent.
void* on_uri(void*, const char* uri, MHD_Connection* mc) {
  if (Conn* c = conn_of(mc)) c->target = uri ? uri : "";
  return nullptr;
}

// The library takes a connection (always one handed to it, whose record
// exists), and lets it go.
void on_connection(void* cls, MHD_Connection* mc, void** socket_context,
                   MHD_ConnectionNotificationCode code) {
  auto& s = *static_cast<InboxServer*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    Conn* c = s.joining;
    if (!c) return;  // not one of ours: it has no record, and is refused on its first request
    c->mhd = mc;
    *socket_context = c;
  } else if (auto* c = static_cast<Conn*>(*socket_context)) {
    s.budget.release(c->address);
    done_reading(s, *c);
    s.conns.erase(c->pos);
    delete c;
    *socket_context = nullptr;
  }
}

// The body of the accept thread: takes every connection as it comes, so
// that the listening queue never fills up with one address's connections
// while another address's wait behind them, and closes at once each one
// over a budget; the others go to the HTTP thread.
void accept_connections(InboxServer& s) {
  for (;;) {
    pollfd fds[2] = {{s.listen_fd, POLLIN, 0}, {s.accept_stop_fd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      // The accept loop has failed: the server ends, and the next unlock
      // starts another.
      s.stopping = true;
      s.wake();
      return;
    }
    if (fds[1].revents) return;
    std::vector<std::pair<int, sockaddr_in>> admitted;
    for (;;) {
      sockaddr_in addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(s.listen_fd, reinterpret_cast<sockaddr*>(&addr), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        // No handle left (which the budget keeps away): wait a moment, so
        // as not to spin; anything else: none left for now.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          std::this_thread::sleep_for(milliseconds(10));
        }
        break;
      }
      using Admission = ConnectionBudget::Admission;
      Admission admission = addr.sin_family == AF_INET ? s.budget.admit(ntohl(addr.sin_addr.s_addr))
                                                       : Admission::refused;
      if (admission == Admission::refused) {
        ::close(fd);
        continue;
      }
      if (admission == Admission::displacing) s.displacing.fetch_add(1);
      admitted.emplace_back(fd, addr);
    }
    if (admitted.empty()) continue;
    {
      std::lock_guard lock(s.accepted_mu);
      s.accepted.insert(s.accepted.end(), admitted.begin(), admitted.end());
    }
    s.wake();
  }
}

// The answers of the server thread go back to their connections.
void deliver_answers(InboxServer& s) {
  uint64_t count;
  (void)!::read(s.wake_fd, &count, sizeof count);
  std::vector<std::pair<Conn*, std::optional<InboxAnswer>>> ready;
  {
    std::lock_guard lock(s.answers_mu);
    ready.swap(s.answers);
  }
  for (auto& [c, answer] : ready) {
    c->answer = std::move(answer);
    c->stage = Conn::Stage::answering;
    --s.suspended;
    MHD_resume_connection(c->mhd);
  }
}

// The body of the HTTP thread: reads the heads, runs the library on its
// own event loop, together with the server thread's answers, the places
// newcomers take and the time limits, until the server stops and no
// connection waits for an answer.
void run_http(InboxServer& s) {
  const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_EPOLL_FD);
  const int events = info ? info->epoll_fd : -1;
  auto next_sweep = Clock::now();
  while (!(s.stopping && s.suspended == 0)) {
    MHD_UNSIGNED_LONG_LONG library_ms = 0;
    auto wait =
        std::chrono::ceil<milliseconds>(std::max(next_sweep - Clock::now(), Clock::duration(0)));
    if (MHD_get_timeout(s.daemon, &library_ms) == MHD_YES) {
      wait = std::min<milliseconds>(wait, milliseconds(library_ms));
    }
    pollfd fds[3] = {{events, POLLIN, 0}, {s.wake_fd, POLLIN, 0}, {s.heads_fd, POLLIN, 0}};
    int r = ::poll(fds, 3, static_cast<int>(wait.count()));
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (fds[1].revents & POLLIN)) {
      deliver_answers(s);
      take_connections(s);
    }
    read_heads(s);
    make_room(s);
    MHD_run(s.daemon);
    if (Clock::now() >= next_sweep) {
      enforce_time_limits(s);
      next_sweep = Clock::now() + kSweep;
    }
  }
  s.queue.close();
}

// The body of the server thread: answers the queued requests in order until
// the HTTP thread has stopped and the queue is empty.
void serve_inbox_requests(InboxServer& s, DbStateRef db) {
  s.queue.serve(
      [&](std::span<const InboxRequest> run) { return handle_inbox_requests(run, *db, s.guards); },
      kMaxRun, [&] { write_lead_refusals(*db, s.guards); });
  write_lead_refusals(*db, s.guards);  // what the last requests counted
  db.reset();
  s.listening = false;
}

// The listening socket: all IPv4 interfaces, a backlog of 128, and only
// SO_REUSEADDR (no SO_REUSEPORT), so that a port held by another process is
// a bind failure.
std::expected<int, std::string> open_listener(uint16_t port) {
  auto failed = [port](int err) {
    return std::unexpected("inbox server bind " + listen_address(port) + ": " +
                           std::system_category().message(err));
  };
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return failed(errno);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, kBacklog) != 0) {
    int err = errno;
    ::close(fd);
    return failed(err);
  }
  return fd;
}

std::expected<std::shared_ptr<InboxServer>, std::string> start_inbox_server(
    DbStateRef db, uint16_t port, const InboxServerOptions& options) {
  auto listener = open_listener(port);
  if (!listener) return std::unexpected(listener.error());
  auto s = std::make_shared<InboxServer>(options);
  s->listen_fd = *listener;  // closed with the server from here on
  s->budget.cap = inbox_connection_cap(open_file_limit());
  s->budget.slack = inbox_connection_slack(s->budget.cap);
  auto not_started = [&] {
    return std::unexpected("inbox server bind " + listen_address(port) +
                           ": the HTTP server could not be started");
  };
  s->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  s->accept_stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  s->heads_fd = ::epoll_create1(EPOLL_CLOEXEC);
  if (s->wake_fd < 0 || s->accept_stop_fd < 0 || s->heads_fd < 0) return not_started();
  s->daemon = MHD_start_daemon(
      MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr,
      on_request, s.get(),
      // The accept thread's budgets are the ones that count; the library's
      // own limits only guard them.
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(s->budget.cap + 2 * s->budget.slack + 1),
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
      kInactivitySeconds, MHD_OPTION_NOTIFY_CONNECTION, on_connection, s.get(),
      MHD_OPTION_URI_LOG_CALLBACK, on_uri, s.get(), MHD_OPTION_END);
  if (!s->daemon) return not_started();
  s->listening = true;
  s->thread = std::thread(serve_inbox_requests, std::ref(*s), std::move(db));
  s->http_thread = std::thread(run_http, std::ref(*s));
  s->accept_thread = std::thread(accept_connections, std::ref(*s));
  return s;
}

}  // namespace

size_t inbox_connection_cap(size_t file_limit) {
  return std::clamp<size_t>(file_limit / 2, 1, 4096);
}

size_t inbox_connection_slack(size_t cap) { return std::max<size_t>(8, cap / 64); }

std::expected<void, std::string> ensure_inbox_server(InboxServerState& inbox, const DbStateRef& db,
                                                     const InboxServerOptions& options) {
  PoisonGuard guard(inbox);
  if (guard.poisoned()) return std::unexpected(std::string(kInboxPoisoned));
  if (inbox.server && inbox.server->listening) return {};
  inbox.server.reset();  // a server whose thread has ended
  auto started = start_inbox_server(db, kInboxPort, options);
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

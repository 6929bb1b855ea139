/*
 * Speaks raw HTTP/1.1 over loopback sockets to the inbox server and starts that server for tests.
 * Requests are built as text, sent on a fresh connection bound to a chosen 127.x source address,
 * read until the server closes, then parsed into a reply. Requests therefore ask for "Connection:
 * close"; otherwise reading ends only at the 10-second receive timeout. DrippingClient shares the
 * connect and send helpers but keeps its connection open and feeds it byte by byte. The server
 * start and the port holder share one retry loop, because the port is fixed.
 */
#include "inbox_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "core/base64.h"
#include "local_api/inbox_server.h"

namespace kovrel::testing {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Without a complete head the reply is returned as constructed, which send_raw_from reports as no
// answer.
HttpReply parse_reply(const std::string& raw) {
  HttpReply r;
  size_t head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return r;
  std::string head = raw.substr(0, head_end);
  size_t line_end = head.find("\r\n");
  std::string status_line = head.substr(0, line_end);
  // A "100 Continue" interim answer may come first: skip it.
  if (status_line.find(" 100 ") != std::string::npos) return parse_reply(raw.substr(head_end + 4));
  // In "HTTP/1.1 200 OK" the version and its space fill positions 0 to 8, so the code is the three
  // characters from 9.
  r.status = std::stoi(status_line.substr(9, 3));
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      // Names are stored in lower case, values without leading spaces: "Retry-After: 40" becomes
      // "retry-after" with "40".
      r.headers.emplace(lower(line.substr(0, colon)), value);
    }
    pos = e + 2;
  }
  r.body = raw.substr(head_end + 4);
  if (auto it = r.headers.find("content-length"); it != r.headers.end()) {
    // Cuts off bytes past the declared length; a body that arrived short stays short.
    r.body.resize(std::min(r.body.size(), static_cast<size_t>(std::stoul(it->second))));
  }
  return r;
}

}  // namespace

// The name must be given in lower case, as parse_reply stores it. A missing header and an empty
// one both give "".
std::string HttpReply::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

// A body that is not JSON gives a discarded value instead of an exception.
Json HttpReply::json() const { return Json::parse(body, nullptr, false); }

int connect_inbox(const std::string& source) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kInboxPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The limit holds for each recv, not for the whole answer.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  int one = 1;  // the port is chosen at connect, as without the bind
  ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

// The failure is recorded but does not end the test, so callers still have to handle -1.
int connect_or_fail(const std::string& source) {
  int fd = connect_inbox(source);
  if (fd < 0) ADD_FAILURE() << "cannot connect to the inbox server from " << source;
  return fd;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a closed peer into an
// error; SIGPIPE would end the test process.
bool send_all(int fd, std::string_view data) {
  for (size_t sent = 0; sent < data.size();) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;  // the server may close early (for example after a 413)
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Everything until the server closes (or the receive timeout passes).
std::string read_all(int fd) {
  std::string in;
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is the server's close, negative a timeout or reset; either way what came before is
    // kept.
    if (n <= 0) break;
    in.append(buf, static_cast<size_t>(n));
  }
  return in;
}

}  // namespace

DrippingClient::DrippingClient(std::string at_once, std::string dripped,
                               std::chrono::milliseconds gap, const std::string& source)
    : fd_(connect_or_fail(source)) {
  if (fd_ < 0) return;
  send_all(fd_, at_once);
  // Started only once fd_ is connected and at_once is sent, so the two parts cannot mix.
  thread_ = std::thread([this, dripped = std::move(dripped), gap] {
    for (char c : dripped) {
      // Waits the gap before each byte, the first included, in 5 ms steps so that the destructor
      // is not held up for a long gap.
      for (auto until = std::chrono::steady_clock::now() + gap;
           !stop_ && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (stop_ || !send_all(fd_, std::string_view(&c, 1))) return;
    }
  });
}

// The join comes before the close: otherwise the thread could send into a descriptor number
// already reused by another connection.
DrippingClient::~DrippingClient() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

// Any pending event counts as the end, even an unread answer on an open socket. The fd_ check is
// needed because poll ignores negative descriptors and would return 0.
bool DrippingClient::still_connected() const {
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  return fd_ >= 0 && ::poll(&p, 1, 0) == 0;
}

// The limit covers the first data or hang-up; read_all then reads on to the close.
bool DrippingClient::dropped_within(std::chrono::milliseconds limit, std::string* answer) {
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  if (fd_ < 0 || ::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  std::string in = read_all(fd_);
  if (answer) *answer = in;
  return true;
}

HttpReply send_raw(const std::string& raw) { return send_raw_from("127.0.0.1", raw); }

std::string send_raw_text(const std::string& raw) {
  int fd = connect_or_fail("127.0.0.1");
  if (fd < 0) return {};
  send_all(fd, raw);
  std::string in = read_all(fd);
  ::close(fd);
  return in;
}

HttpReply send_raw_from(const std::string& source, const std::string& raw) {
  int fd = connect_or_fail(source);
  if (fd < 0) return {};
  // The result is ignored because a server that closes early may already have sent its answer.
  send_all(fd, raw);
  std::string in = read_all(fd);
  ::close(fd);
  HttpReply r = parse_reply(in);
  EXPECT_NE(r.status, 0) << "no answer to:\n" << raw.substr(0, 200);
  return r;
}

HttpReply request(const std::string& method, const std::string& target,
                  const std::optional<std::string>& body, const std::string& extra_headers) {
  std::string raw = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // Each extra header must bring its own line end, as basic_header does.
  raw += extra_headers;
  // No body sends no Content-Length, while an empty string sends a length of 0.
  if (body)
    raw += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body->size()) +
           "\r\n";
  raw += "\r\n";
  if (body) raw += *body;
  return send_raw(raw);
}

HttpReply get(const std::string& target, const std::string& extra_headers) {
  return request("GET", target, std::nullopt, extra_headers);
}

HttpReply post(const std::string& target, const std::string& body) {
  return request("POST", target, body);
}

HttpReply post_from(const std::string& source, const std::string& target, const std::string& body) {
  return send_raw_from(source, "POST " + target +
                                   " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The name goes in unescaped, so a quote or backslash in it would break the JSON.
std::string lead(const std::string& name) {
  return R"({"name":")" + name + R"(","contact":"+7 900","center_id":"school-12"})";
}

std::string error_body(const std::string& code) {
  return R"({"error":")" + code + R"(","ok":false})";
}

// The length is text and need not match the body that follows, or even be a number.
std::string post_head(const std::string& length, const std::string& extra) {
  return "POST /api/inbox HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: "
         "application/json\r\n" +
         extra + "Content-Length: " + length + "\r\n\r\n";
}

std::string post_head(size_t length, const std::string& extra) {
  return post_head(std::to_string(length), extra);
}

std::string basic_header(const std::string& user, const std::string& password) {
  return "Authorization: Basic " + base64_encode(user + ":" + password) + "\r\n";
}

// Tries at least once and retries on any failure, then returns the last result after about 60
// seconds.
template <class F>
auto retry_while_port_taken(F&& attempt) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    auto r = attempt();
    if (r || std::chrono::steady_clock::now() > until) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::expected<void, std::string> start_inbox_server_when_free(AppHandle& app,
                                                              const InboxServerOptions& options) {
  return retry_while_port_taken([&] { return ensure_inbox_server(*app.inbox, app.db, options); });
}

// The caller owns the returned descriptor and frees the port by closing it.
int hold_inbox_port() {
  auto held = retry_while_port_taken([]() -> std::expected<int, std::string> {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;  // so that connections of earlier tests in TIME_WAIT do not matter
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kInboxPort);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Listening completes the hold: with SO_REUSEADDR on both sides, Linux lets two sockets bind
    // one port while neither listens.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 1) == 0) {
      return fd;
    }
    ::close(fd);
    return std::unexpected(std::string("port taken"));
  });
  EXPECT_TRUE(held) << "port 47831 stayed taken";
  return held.value_or(-1);
}

void InboxServerTest::SetUp() {
  db.emplace();
  auto started = start_inbox_server_when_free(db->app);
  ASSERT_TRUE(started) << started.error();
}

void InboxServerTest::TearDown() { db.reset(); }  // stops the server with the handle

// The assertions leave only this function, so the calling test runs on after a failure.
void InboxServerTest::set_credentials(const std::string& login, const std::string& password) {
  auto st = db->conn().prepare("UPDATE site_portal SET inbox_login = ?1, inbox_password = ?2");
  ASSERT_TRUE(st);
  st->bind(1, login).bind(2, password);
  ASSERT_TRUE(st->exec());
}

}  // namespace kovrel::testing

/*
 * Keeps a fixed set of slots filled with slow connections to the loopback inbox, all driven by one
 * background thread. start() launches run(), which on each tick connects the empty slots, checks
 * each connection for an answer or close, and otherwise sends one more byte on it. finish() raises
 * stop_ and joins the thread. That thread updates figures_ without a lock, so figures() should be
 * read only after finish() has returned.
 */
#include "slow_clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace kovrel::bench {
namespace {

constexpr uint16_t kPort = 47831;

int connect_inbox(const std::string& source) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Leaves the choice of source port to connect(), since the bind() below names an address with
  // port 0.
  int one = 1;
  ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
    ::close(fd);
    return -1;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(kPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Long enough that at a byte per gap it could never be sent within the limits.
std::string slow_body() {
  return R"({"name":"slow","contact":"+7 900","center_id":"slow"})" + std::string(400, ' ');
}

std::string head(size_t length, const std::string& extra) {
  return "POST /api/inbox HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         extra + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

}  // namespace

struct SlowClients::Conn {
  int fd = -1;
  std::string dripped;  // what is still to send, a byte per gap
  size_t sent = 0;
  Clock::time_point opened;
  std::string answer;
};

void SlowClients::start() {
  stop_ = false;
  thread_ = std::thread([this] { run(); });
}

void SlowClients::finish() {
  // run() tests stop_ once per tick, so the join can wait for about one gap. joinable() turns a
  // second call, such as the destructor's, into a no-op.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void SlowClients::run() {
  std::vector<Conn> conns(static_cast<size_t>(count_));
  const std::string body = slow_body();
  // Figures must be taken before the reset below, which wipes the opening time and the answer.
  auto end = [&](Conn& c, bool by_server) {
    if (by_server) {
      ++figures_.dropped;
      if (c.answer.find(" 408 ") != std::string::npos) ++figures_.answered_408;
      figures_.seconds.push_back(std::chrono::duration<double>(Clock::now() - c.opened).count());
    }
    ::close(c.fd);
    // The default fd of -1 marks the slot as empty, so the next tick reconnects it.
    c = Conn{};
  };
  // Ticks follow an absolute schedule, so the time a pass takes is not added to the gap.
  for (auto tick = Clock::now(); !stop_; tick += gap_) {
    for (size_t i = 0; i < conns.size(); ++i) {
      Conn& c = conns[i];
      if (c.fd < 0) {
        c.fd = connect_inbox(source_);
        if (c.fd < 0) continue;
        ++figures_.opened;
        c.opened = Clock::now();
        if (i % 2 == 0) {
          c.dripped = head(body.size(), "X-Padding: " + std::string(400, 'a') + "\r\n") + body;
        } else {
          std::string h = head(body.size(), "");
          (void)::send(c.fd, h.data(), h.size(), MSG_NOSIGNAL);
          c.dripped = body;
        }
      }
      // The server's answer or close ends the connection.
      pollfd p{c.fd, POLLIN | POLLRDHUP, 0};
      if (::poll(&p, 1, 0) > 0) {
        char buf[4096];
        ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        // A close without data leaves the answer empty: it still counts as dropped, but not as a
        // 408.
        if (n > 0) c.answer.append(buf, static_cast<size_t>(n));
        end(c, true);
        continue;
      }
      if (c.sent == c.dripped.size()) {
        ++figures_.completed;
        end(c, false);
        continue;
      }
      // When the socket takes nothing, `sent` stays put and the same byte is tried again on the
      // next tick.
      if (::send(c.fd, c.dripped.data() + c.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++c.sent;
    }
    std::this_thread::sleep_until(tick + gap_);
  }
  // Connections cut off by the end of the run add no duration to `seconds`.
  for (Conn& c : conns) {
    if (c.fd < 0) continue;
    ++figures_.open_at_end;
    end(c, false);
  }
}

}  // namespace kovrel::bench

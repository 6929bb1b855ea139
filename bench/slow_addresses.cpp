/*
 * Forks a child that owns a table of loopback connections, while the parent talks to it over two
 * pipes. A command byte wakes the child at once, otherwise its poll times out after a second;
 * either way it makes one round over the table, dropping, opening and feeding connections, then
 * writes a count. The parent keeps only the newest count it has read, so its figures change only
 * inside open().
 */
#include "slow_addresses.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace kovrel::bench {
namespace {

constexpr uint16_t kPort = 47831;

struct Report {
  int32_t open;
  int32_t closed_by_server;
};

// A head that never ends within the server's limits at a byte a second.
const std::string kHead =
    "POST /api/inbox HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-Pad: " +
    std::string(600, 'a');

int open_from(uint32_t source) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // Leaves the choice of source port to connect, when the destination is known, so sockets bound
  // to different addresses can share a port number.
  int one = 1;
  ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(source);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

[[noreturn]] void run_child(int block, int addresses, int per_address, int command, int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  rlimit lim{};
  ::getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &lim);
  struct Slot {
    int fd = -1;
    size_t sent = 0;
  };
  std::vector<Slot> slots(static_cast<size_t>(addresses * per_address));
  bool holding = false;
  int32_t closed = 0;
  for (;;) {
    pollfd p{command, POLLIN, 0};
    if (::poll(&p, 1, 1000) > 0) {
      char c;
      // End of file here means the parent's end of the pipe is closed, and the child exits.
      if (::read(command, &c, 1) != 1) ::_exit(0);
      holding = c == '1';
      closed = 0;
    }
    int32_t open = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot& s = slots[i];
      if (s.fd >= 0) {
        pollfd q{s.fd, POLLIN | POLLRDHUP, 0};
        // Any event counts as gone, even reply bytes; poll also reports errors unasked, which
        // catches a connect that failed after EINPROGRESS.
        bool gone = ::poll(&q, 1, 0) > 0;
        if (gone || !holding) {
          closed += gone ? 1 : 0;
          ::close(s.fd);
          s = Slot{};
        }
      }
      if (!holding) continue;
      if (s.fd < 0) {
        const auto a = static_cast<uint32_t>(static_cast<int>(i) / per_address);
        // The last octet stays within 1 to 250. With block 1 and per_address 4, slot 1040 gives a
        // = 260 and so 127.1.1.11.
        s.fd = open_from((127u << 24) | (static_cast<uint32_t>(block) << 16) | ((a / 250) << 8) |
                         (a % 250 + 1));
        if (s.fd < 0) continue;
      }
      // While the connect is pending the send fails and the same byte is tried next round; the
      // slot still counts as open.
      if (s.sent < kHead.size() &&
          ::send(s.fd, kHead.data() + s.sent, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
        ++s.sent;
      }
      ++open;
    }
    // The pipe is non-blocking, so a full one loses this report instead of stalling the rounds.
    Report r{open, closed};
    (void)!::write(report, &r, sizeof r);
  }
}

}  // namespace

SlowAddresses::SlowAddresses(int block, int addresses, int per_address) {
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe2(from_child, O_NONBLOCK) != 0) return;
  child_ = ::fork();
  if (child_ == 0) {
    ::close(to_child[1]);
    ::close(from_child[0]);
    run_child(block, addresses, per_address, to_child[0], from_child[1]);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  command_ = to_child[1];
  report_ = from_child[0];
}

SlowAddresses::~SlowAddresses() {
  // Without this check a failed fork would leave -1, and kill(-1) signals every process it may.
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  for (int fd : {command_, report_}) {
    if (fd >= 0) ::close(fd);
  }
}

void SlowAddresses::hold() { (void)!::write(command_, "1", 1); }
void SlowAddresses::release() { (void)!::write(command_, "0", 1); }

int SlowAddresses::open(int at_least, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Report r{};
    while (::read(report_, &r, sizeof r) == sizeof r) {
      last_open_ = r.open;
      closed_ = r.closed_by_server;
    }
    if (last_open_ >= at_least || std::chrono::steady_clock::now() >= until) return last_open_;
    pollfd p{report_, POLLIN, 0};
    ::poll(&p, 1, 100);
  }
}

}  // namespace kovrel::bench

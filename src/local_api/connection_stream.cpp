/*
 * Moves bytes over a socket under time limits by polling before each transfer. The deadline of the
 * whole request is fixed at construction, and wait_readable applies it together with the idle
 * limit. Small reads are served from a buffer that is refilled only once it is used up. close
 * drains and closes the descriptor, so it comes last.
 */
#include "local_api/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kovrel {
namespace {

using std::chrono::milliseconds;

// Draining after the answer: at most this long and this much.
constexpr milliseconds kLingerTime{500};
constexpr size_t kLingerBytes = 256 * 1024;

// Gives the events that came, 0 when the wait ran out, or a negative number on failure. The events
// may be POLLERR or POLLHUP alone, which poll reports unasked; the recv or send that follows then
// meets the error.
int poll_once(int fd, short events, milliseconds wait) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, static_cast<int>(std::max<milliseconds::rep>(0, wait.count())));
    if (r >= 0 || errno != EINTR) return r > 0 ? p.revents : r;
  }
}

ssize_t recv_some(int fd, char* ptr, size_t size) {
  for (;;) {
    ssize_t n = ::recv(fd, ptr, size, 0);
    if (n >= 0 || errno != EINTR) return n;
  }
}

void address_of(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
               : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ip.clear();
  port = 0;
  if (r != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

}  // namespace

ConnectionStream::ConnectionStream(int fd, const ConnectionLimits& limits)
    : fd_(fd), deadline_(Clock::now() + limits.whole_request), limits_(limits) {}

bool ConnectionStream::wait_readable() const {
  auto now = Clock::now();
  if (now >= deadline_) {
    timed_out_ = true;
    return false;
  }
  // The shorter limit wins: with 300 ms left and an idle limit of 5 s, the wait is 300 ms.
  // Rounding up keeps a last fraction of a millisecond from becoming a wait of 0.
  auto left = std::chrono::ceil<milliseconds>(deadline_ - now);
  int r = poll_once(fd_, POLLIN, std::min(limits_.idle, left));
  if (r == 0) timed_out_ = true;
  return r > 0;
}

bool ConnectionStream::is_readable() const { return off_ < len_ || wait_readable(); }

bool ConnectionStream::is_writable() const { return poll_once(fd_, POLLOUT, limits_.write) > 0; }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (off_ < len_) {
    size_t n = std::min(size, len_ - off_);
    std::memcpy(ptr, buf_.data() + off_, n);
    off_ += n;
    return static_cast<ssize_t>(n);
  }
  if (!wait_readable()) return -1;
  // The buffer is empty here, so a large read can go straight to the caller's memory without bytes
  // getting out of order.
  if (size >= buf_.size()) return recv_some(fd_, ptr, size);
  ssize_t got = recv_some(fd_, buf_.data(), buf_.size());
  if (got <= 0) return got;
  len_ = static_cast<size_t>(got);
  // When 100 bytes are asked for and 1000 arrive, off_ is 100 and the next reads take the other
  // 900 from the buffer.
  off_ = std::min(size, len_);
  std::memcpy(ptr, buf_.data(), off_);
  return static_cast<ssize_t>(off_);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    if (!is_writable()) return -1;
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
    // which by default ends the process.
    ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    sent += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  address_of(fd_, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  address_of(fd_, false, ip, port);
}

bool ConnectionStream::client_gone() const {
  int r = poll_once(fd_, POLLRDHUP, milliseconds(0));
  return r < 0 || (r > 0 && (r & (POLLRDHUP | POLLHUP | POLLERR)));
}

void ConnectionStream::close() {
  ::shutdown(fd_, SHUT_WR);
  auto until = Clock::now() + kLingerTime;
  char scratch[16384];
  for (size_t dropped = 0; dropped < kLingerBytes;) {
    // The time left is worked out anew each round, so a client that keeps sending small pieces
    // cannot stretch the drain.
    auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
    if (left.count() <= 0 || poll_once(fd_, POLLIN, left) <= 0) break;
    ssize_t n = recv_some(fd_, scratch, sizeof scratch);
    if (n <= 0) break;
    dropped += static_cast<size_t>(n);
  }
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kovrel

#include "local_api/unseen_connections.h"

#include <arpa/inet.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "local_api/request_head.h"

namespace kovrel {
namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

// Closes a connection the library never had and gives back its budget.
void close_unseen(InboxServer& s, Conn& c) {
  ::epoll_ctl(s.heads_fd, EPOLL_CTL_DEL, c.fd, nullptr);
  ::close(c.fd);
  s.budget.release(c.address);
  done_reading(s, c);
  s.conns.erase(c.pos);
  delete &c;
}

// Reads and drops what the client has sent; false when it has closed.
bool drain(int fd) {
  char buf[16384];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
}

// Answers a connection from its head, before the library has seen it: the
// answer goes out, the connection's sending side is closed, and it lingers
// until the client closes (or kLinger has passed), so that what the client
// still sends does not reset the connection before it reads the answer.
void answer_unseen(InboxServer& s, Conn& c, const InboxAnswer& a) {
  std::string raw = raw_answer(a);
  (void)::send(c.fd, raw.data(), raw.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(c.fd, SHUT_WR);
  done_reading(s, c);
  c.stage = Conn::Stage::lingering;
  c.opened = Clock::now();  // the linger's start
  if (!drain(c.fd)) close_unseen(s, c);
}

namespace {

// The head has arrived whole and passed: the library takes the connection
// and reads the request from its first byte.
void hand_to_library(InboxServer& s, Conn& c) {
  ::epoll_ctl(s.heads_fd, EPOLL_CTL_DEL, c.fd, nullptr);
  s.pool.head_read(c.pool);
  c.stage = Conn::Stage::reading;
  s.joining = &c;
  const bool added = MHD_add_connection(s.daemon, c.fd, reinterpret_cast<sockaddr*>(&c.addr),
                                        sizeof c.addr) == MHD_YES;
  s.joining = nullptr;
  if (added) return;
  // The library has closed the socket.
  s.budget.release(c.address);
  done_reading(s, c);
  s.conns.erase(c.pos);
  delete &c;
}

}  // namespace

// Looks at what has arrived of the head, without taking it from the socket.
void look(InboxServer& s, Conn& c, Clock::time_point now) {
  c.look_due = false;
  c.looked = now;
  thread_local std::string bytes;
  bytes.resize(kRequestHeadMax + 1);
  ssize_t n = ::recv(c.fd, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    return close_unseen(s, c);  // gone before its head was whole
  }
  if (n < 0) return;
  c.seen = static_cast<size_t>(n);
  RequestHead head = read_request_head(std::string_view(bytes.data(), c.seen), kInboxBodyMax);
  c.method = head.method;
  c.target = head.target;
  if (head.refusal)
    return answer_unseen(s, c, refusal(c, head.refusal->status, head.refusal->code));
  if (head.length) return hand_to_library(s, c);
  if (client_gone(c.fd)) close_unseen(s, c);
}

namespace {

// More has arrived on a head: looked at now, or once kLookEvery has passed
// since the last look unless what is there has doubled.
void head_arrived(InboxServer& s, Conn& c, Clock::time_point now) {
  if (c.stage == Conn::Stage::lingering) {
    if (!drain(c.fd)) close_unseen(s, c);
    return;
  }
  int waiting = 0;
  if (::ioctl(c.fd, FIONREAD, &waiting) == 0 && c.seen > 0 &&
      static_cast<size_t>(waiting) < 2 * c.seen && now - c.looked < kLookEvery) {
    c.look_due = true;
    return;
  }
  look(s, c, now);
}

}  // namespace

// The accepted connections join the HTTP thread, their heads still to come.
void take_connections(InboxServer& s) {
  std::vector<std::pair<int, sockaddr_in>> ready;
  {
    std::lock_guard lock(s.accepted_mu);
    ready.swap(s.accepted);
  }
  const auto now = Clock::now();
  for (auto& [fd, addr] : ready) {
    auto* c = new Conn;
    c->fd = fd;
    c->addr = addr;
    c->address = ntohl(addr.sin_addr.s_addr);
    c->peer = peer_text(reinterpret_cast<const sockaddr*>(&addr));
    c->opened = now;
    c->pool.address = c->address;
    c->pool.opened = now;
    c->pool.owner = c;
    c->pos = s.conns.insert(s.conns.end(), c);
    s.pool.add(c->pool);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.ptr = c;
    if (::epoll_ctl(s.heads_fd, EPOLL_CTL_ADD, fd, &ev) != 0) {
      close_unseen(s, *c);
      continue;
    }
  }
}

// The heads with news since the last round.
void read_heads(InboxServer& s) {
  epoll_event events[256];
  const auto now = Clock::now();
  int n = ::epoll_wait(s.heads_fd, events, 256, 0);
  for (int i = 0; i < n; ++i) head_arrived(s, *static_cast<Conn*>(events[i].data.ptr), now);
}

}  // namespace kovrel

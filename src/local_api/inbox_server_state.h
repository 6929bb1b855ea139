// What the inbox server's threads share (src/local_api/inbox_server.cpp and
// src/local_api/unseen_connections.cpp): a connection's record, the
// connection budget, the server, and the helpers both files use.
#pragma once

#include <microhttpd.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "local_api/connection_pool.h"
#include "local_api/inbox_router.h"
#include "local_api/inbox_server.h"
#include "local_api/lead_rate.h"
#include "local_api/request_queue.h"

namespace kovrel {

// A head still arriving is looked at again at most this often, unless what
// has arrived has doubled since: a client that sends it a byte at a time
// costs few looks.
inline constexpr std::chrono::milliseconds kLookEvery{50};
// How long a connection refused before the library saw it is kept open,
// reading and dropping what the client still sends, so that the client
// reads its answer before the connection closes.
inline constexpr std::chrono::milliseconds kLinger{1000};

// One accepted connection, from its start to its close. A connection carries
// one request: every answer closes it.
struct InboxConnection {
  enum class Stage {
    head,       // its head is arriving; the server reads it, the library has not seen it
    lingering,  // refused from its head: answered, waiting for the client to close
    reading,    // in the library, its body arriving
    waiting,    // complete, suspended, queued for the server thread
    answering,  // its answer is handed to the library
    cut,        // answered past the library and shut down
  };
  MHD_Connection* mhd = nullptr;
  int fd = -1;
  sockaddr_in addr{};
  std::string peer;
  uint32_t address = 0;  // the client's IPv4 address, for the budgets
  std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
  Stage stage = Stage::head;
  // The head stage: what arrived at the last look, and when that was.
  size_t seen = 0;
  std::chrono::steady_clock::time_point looked{};
  bool look_due = false;  // more arrived since a look that was put off
  bool headers_done = false;
  std::string target;  // as sent, from the request line
  std::string method;
  std::optional<std::string> authorization;
  std::string body;
  std::optional<InboxAnswer> answer;  // from the server thread; none: drop the connection
  ReadingPool::Entry pool;
  std::list<InboxConnection*>::iterator pos;
};
using Conn = InboxConnection;

// The connections held, in all and per client address. The accept thread
// admits a connection within the address's budget and counts it: within
// the cap as it is, over it as one that is to take another's place. Over
// the cap by `slack` only an address that holds none is admitted, and over
// it by twice that none is, so that the addresses that hold connections
// cannot crowd a new one out while places are being made. The HTTP thread
// gives a connection back when it closes.
struct ConnectionBudget {
  enum class Admission { refused, admitted, displacing };
  size_t cap = 0;
  size_t slack = 0;
  std::mutex mu;
  size_t total = 0;
  std::unordered_map<uint32_t, unsigned> per_address;

  Admission admit(uint32_t address) {
    std::lock_guard lock(mu);
    unsigned& mine = per_address[address];
    const size_t ceiling = cap + (mine == 0 ? 2 * slack : slack);
    if (total >= ceiling || mine >= kConnectionsPerAddress) {
      if (mine == 0) per_address.erase(address);
      return Admission::refused;
    }
    ++mine;
    ++total;
    return total > cap ? Admission::displacing : Admission::admitted;
  }
  void release(uint32_t address) {
    std::lock_guard lock(mu);
    auto it = per_address.find(address);
    if (it == per_address.end()) return;
    if (--it->second == 0) per_address.erase(it);
    --total;
  }
};

// Private representation: the listening socket and the thread that accepts
// on it (`accept_thread`), the library instance driven by the HTTP thread
// (`http_thread`), the queue of complete requests, and the server thread
// that answers them. `listening` is true from the start until the server
// thread has answered its last request.
struct InboxServer {
  explicit InboxServer(const InboxServerOptions& options) : guards(options.leads) {}

  MHD_Daemon* daemon = nullptr;
  int listen_fd = -1;
  int wake_fd = -1;         // for the HTTP thread: answers or connections are ready
  int accept_stop_fd = -1;  // for the accept thread: stop
  int heads_fd = -1;        // epoll of the connections whose head is arriving
  ConnectionBudget budget;
  RequestQueue queue;
  InboxGuards guards;  // server thread only (but the tally of its refusals)
  LeadRate lead_rate{kLeadsPerMinute};
  // Newcomers admitted over the cap, each to take a reading connection's place.
  std::atomic<size_t> displacing{0};
  std::atomic<bool> listening{false};
  std::atomic<bool> stopping{false};
  std::thread accept_thread;
  std::thread http_thread;
  std::thread thread;

  // Admitted connections on their way from the accept thread to the library.
  std::mutex accepted_mu;
  std::vector<std::pair<int, sockaddr_in>> accepted;

  // HTTP thread only.
  std::list<Conn*> conns;
  ReadingPool pool;
  size_t suspended = 0;
  Conn* joining = nullptr;  // the connection being handed to the library

  // Answers handed from the server thread to the HTTP thread.
  std::mutex answers_mu;
  std::vector<std::pair<Conn*, std::optional<InboxAnswer>>> answers;

  void stop() {
    if (!daemon) return;
    stopping = true;
    uint64_t one = 1;
    (void)!::write(accept_stop_fd, &one, sizeof one);
    if (accept_thread.joinable()) accept_thread.join();
    ::close(listen_fd);
    listen_fd = -1;
    queue.close();
    if (thread.joinable()) thread.join();
    wake();
    if (http_thread.joinable()) http_thread.join();
    for (auto& [fd, addr] : accepted) ::close(fd);
    accepted.clear();
    MHD_stop_daemon(daemon);  // closes every connection of the library
    daemon = nullptr;
    for (Conn* c : conns) {  // those the library never had (it let the others go)
      if (c->stage == Conn::Stage::head || c->stage == Conn::Stage::lingering) ::close(c->fd);
      delete c;
    }
    conns.clear();
  }
  ~InboxServer() {
    stop();
    for (int fd : {listen_fd, wake_fd, accept_stop_fd, heads_fd}) {
      if (fd >= 0) ::close(fd);
    }
  }

  void wake() const {
    uint64_t one = 1;
    (void)!::write(wake_fd, &one, sizeof one);
  }
};

std::string peer_text(const sockaddr* addr);
// Whether the client of `fd` has hung up.
bool client_gone(int fd);
// The answer's headers, in their order.
std::vector<std::pair<std::string, std::string>> answer_headers(const InboxAnswer& a);
// The error answer of `c`, with the cross-origin headers unless it is one
// of the lead list's.
InboxAnswer refusal(const Conn& c, int status, std::string_view code);
// The answer as the bytes sent on the connection, with its one status line.
std::string raw_answer(const InboxAnswer& a);
// The connection leaves the pool of those whose request is arriving.
void done_reading(InboxServer& s, Conn& c);

}  // namespace kovrel

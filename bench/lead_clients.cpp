/*
 * Sends HTTP requests to the loopback server over plain blocking sockets, one new connection per
 * request, with the source address chosen by the caller. Both public functions end in the same
 * path: bind and connect, send, read to the end, split the reply. The load run spreads its posts
 * over threads that share a counter for the next post and a mutex for the totals. Addresses travel
 * in host byte order until the socket is bound.
 */
#include "lead_clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace kovrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kPort = 47831;

int connect_from(uint32_t source) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // With the source port left at 0, this puts off the port choice until connect, so that bind
  // alone does not use up a port.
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
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<RawReply> exchange_from(uint32_t source, const std::string& request) {
  int fd = connect_from(source);
  if (fd < 0) return std::nullopt;
  // A send may take only part of the request. MSG_NOSIGNAL turns a closed peer into an error
  // instead of a SIGPIPE that would end the process, and a reply already sent can still be read
  // after the break.
  for (size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::string in;
  char buf[16384];
  // Ends when the server closes the connection, on an error, or after 10 seconds without data.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, static_cast<size_t>(n));
  ::close(fd);
  size_t head_end = in.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 characters, with the status starting at offset 9.
  if (in.size() < 12 || head_end == std::string::npos) return std::nullopt;
  RawReply r;
  r.status = std::atoi(in.c_str() + 9);
  r.head = in.substr(0, head_end);
  r.body = in.substr(head_end + 4);
  return r;
}

// The name goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string lead_request(const std::string& name, int n) {
  std::string body = R"({"name":")" + name +
                     R"(","contact":"+7 900 000-00-00","center_id":"bench","source":"load",)"
                     R"("intake_summary":{"n":)" +
                     std::to_string(n) + R"(,"topic":"nagruzka"},"history":"  bench  "})";
  return "POST /api/inbox HTTP/1.1\r\nHost: 127.0.0.1:47831\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

std::optional<RawReply> exchange(const std::string& source, const std::string& request) {
  in_addr a{};
  if (::inet_pton(AF_INET, source.c_str(), &a) != 1) return std::nullopt;
  return exchange_from(ntohl(a.s_addr), request);
}

LeadPosts post_leads(int posts, int clients, const std::string& run, int block, int per_address) {
  // Rounds up: 1000 posts at 3 per address need 334 addresses, or more if there are more clients.
  const int addresses = std::max(clients, (posts + per_address - 1) / per_address);
  std::atomic<int> next{0};
  std::mutex mu;
  LeadPosts out;
  auto t0 = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      LeadPosts mine;
      for (int n; (n = next.fetch_add(1)) < posts;) {
        const int a = n % addresses;
        // With 334 addresses and block 5, post 600 gets a = 266 and so 127.5.1.17. The last octet
        // stays within 1 to 250; block and a / 250 must each fit in 8 bits.
        const uint32_t source = (127u << 24) | (static_cast<uint32_t>(block) << 16) |
                                (static_cast<uint32_t>(a / 250) << 8) |
                                static_cast<uint32_t>(a % 250 + 1);
        auto start = Clock::now();
        auto r = exchange_from(source, lead_request(run + "-" + std::to_string(n), n));
        if (!r) {
          ++mine.socket_errors;
          continue;
        }
        mine.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++mine.requests;
        ++mine.statuses[r->status];
        if (r->status != 200) continue;
        const std::string key = R"("lead_id":")";
        size_t at = r->body.find(key);
        if (at != std::string::npos) {
          at += key.size();
          mine.ok_ids.push_back(r->body.substr(at, r->body.find('"', at) - at));
        }
      }
      // Each thread merges its own tally once, after its last post, so the lock never delays a
      // timed request.
      std::lock_guard lock(mu);
      out.requests += mine.requests;
      out.socket_errors += mine.socket_errors;
      out.ms.insert(out.ms.end(), mine.ms.begin(), mine.ms.end());
      for (auto [s, k] : mine.statuses) out.statuses[s] += k;
      out.ok_ids.insert(out.ok_ids.end(), mine.ok_ids.begin(), mine.ok_ids.end());
    });
  }
  for (auto& t : threads) t.join();
  out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return out;
}

}  // namespace kovrel::bench

// Clients of the inbox load test: leads posted to 127.0.0.1:47831 over a
// number of concurrent connections, each from a loopback address of its own
// (any of 127.0.0.0/8 can be a source), as the visitors of the site post
// them; and one request on a new connection from a given address.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kovrel::bench {

struct LeadPosts {
  int64_t requests = 0;  // answered
  double seconds = 0;
  int64_t socket_errors = 0;  // no answer read
  std::vector<double> ms;     // each answered post, from connecting to the last byte
  std::map<int, int64_t> statuses;
  std::vector<std::string> ok_ids;  // lead ids answered 200
};

// Posts `posts` leads named "{run}-{n}" of the centre "bench", `clients` at
// a time, one connection each. Post n comes from 127.{block}.x.y, the n-th
// of at least `clients` addresses in turn, so that no address sends more
// than `per_address` leads or holds two connections at once.
LeadPosts post_leads(int posts, int clients, const std::string& run, int block, int per_address);

struct RawReply {
  int status = 0;
  std::string head;  // status line and headers
  std::string body;
};
// Sends `request` on a new connection from `source`; none when no answer came.
std::optional<RawReply> exchange(const std::string& source, const std::string& request);

}  // namespace kovrel::bench

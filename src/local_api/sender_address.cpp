/*
 * Cuts IPv6 text to its network half, so that neighbours in one /64 give the same string.
 */
#include "local_api/sender_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace kovrel {

std::string sender_of(std::string_view peer) {
  std::string text(peer);
  in6_addr a{};
  if (text.find(':') == std::string::npos || ::inet_pton(AF_INET6, text.c_str(), &a) != 1) {
    return text;
  }
  // 2001:db8:1:2::5 and 2001:db8:1:2::9 both become 2001:db8:1:2::/64.
  std::memset(a.s6_addr + 8, 0, 8);
  char out[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET6, &a, out, sizeof out);
  return std::string(out) + "/64";
}

}  // namespace kovrel

// The sender a client address stands for, when counting what senders may
// take: an IPv4 address is one sender, an IPv6 address is counted by its
// /64 (one subscriber's network gets a whole /64, so its addresses are one
// sender).
#pragma once

#include <string>
#include <string_view>

namespace kovrel {

// The IPv4 text as given; an IPv6 text as its /64 prefix ("2001:db8:1:2::/64");
// anything else as given.
std::string sender_of(std::string_view peer);

}  // namespace kovrel

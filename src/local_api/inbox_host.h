// The Host rule of the viewer page and the lead list: they answer only a
// request whose Host names the server by an IP address literal or as
// "localhost" (the server listens on every address, and staff read from
// any browser that reaches it), so that a page of another site whose name
// was made to point at this machine (DNS rebinding) is not of the viewer's
// origin. Any other Host is answered 421 before the request is handled, so
// it counts toward no throttle.
#pragma once

#include <optional>
#include <string_view>

#include "local_api/inbox_router.h"

namespace kovrel {

inline constexpr int kMisdirectedStatus = 421;
inline constexpr std::string_view kMisdirected = "misdirected_request";

// An IPv4 literal (four decimal parts), an IPv6 literal in brackets, or
// "localhost" in any case, each with or without ":" and a port number.
bool is_direct_host(std::string_view host);

// The 421 {"error":"misdirected_request","ok":false} answer, with the
// cross-origin headers every answer carries, for a request of the viewer
// page or the lead list whose Host (the first one; `host_count` of them
// were sent) is not direct; none for any other request.
std::optional<InboxAnswer> misdirected(std::string_view method, std::string_view target,
                                       std::optional<std::string_view> host, size_t host_count);

}  // namespace kovrel

// The inbox viewer: one static HTML page (style and script inline) with
// which staff read the leads from any browser that reaches the server.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovrel {

std::string_view inbox_viewer_html();

// The headers that confine the page, sent with it besides its content type
// and the cross-origin headers: a content security policy that allows its
// one inline style sheet and its one inline script by their SHA-256 hashes
// (computed from the page's own bytes) and requests to its own origin only,
// no MIME sniffing, no referrer, and no framing.
const std::vector<std::pair<std::string, std::string>>& viewer_security_headers();

}  // namespace kovrel

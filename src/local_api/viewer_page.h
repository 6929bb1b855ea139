// The inbox viewer: one static HTML page (style and script inline) with
// which staff read the leads from any browser that reaches the server.
#pragma once

#include <string_view>

namespace kovrel {

std::string_view inbox_viewer_html();

}  // namespace kovrel

// Answer bodies sent as they are. The HTTP library compresses a plain body
// at the highest Brotli quality whenever the client accepts it, which costs
// far more than sending a small answer over a local link; a body given as a
// content provider of known length is never compressed.
#pragma once

#include <httplib.h>

#include <string>

namespace kovrel {

void set_plain_content(httplib::Response& res, std::string body, const std::string& content_type);

}  // namespace kovrel

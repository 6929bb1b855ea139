// The source expression by which a content security policy allows one inline
// script or style: "'sha256-" + Base64 of the SHA-256 of its bytes + "'".
#pragma once

#include <string>
#include <string_view>

namespace kovrel {

std::string csp_sha256(std::string_view bytes);

}  // namespace kovrel

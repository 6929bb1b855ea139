// Standard Base64 (RFC 4648, "=" padding), decoded strictly: canonical
// padding, no white space, no stray bits in the last symbol.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kovrel {

std::string base64_encode(std::string_view bytes);

// Errors: "Invalid symbol {byte}, offset {i}.", "Invalid input length: {n}",
// "Invalid last symbol {byte}, offset {i}.", "Invalid padding".
std::expected<std::string, std::string> base64_decode(std::string_view text);

}  // namespace kovrel

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kovrel {

bool is_valid_utf8(std::string_view s);

// Decodes the code point starting at s[i] into `cp`; returns its length in
// bytes (1, with U+FFFD, for a byte that starts no whole sequence).
size_t decode_utf8_at(std::string_view s, size_t i, uint32_t& cp);

// The start of the code point that ends at s[end - 1].
size_t utf8_start_before(std::string_view s, size_t end);

// Characters with the Unicode White_Space property.
bool is_white_space(uint32_t cp);

}  // namespace kovrel

// The body length that a request announces in its Content-Length headers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel {

// `values`: every Content-Length header of the request, in order. None when
// there is none. Each value is a decimal number, or a comma-separated list
// of them; all numbers must be equal (a header repeated with the same value
// is accepted). Anything else is an error: a sign, an empty value, other
// characters, or two different numbers. A number too large for 64 bits
// counts as the largest one.
std::expected<std::optional<uint64_t>, std::string> announced_length(
    const std::vector<std::string_view>& values);

}  // namespace kovrel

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
// there is none. Each value is a decimal number after the blanks that lead
// it, with nothing else, as the HTTP library reads it: a sign, a list, a
// trailing blank, an empty value or any other character is an error, and so
// are two headers with different numbers (a header repeated with the same
// number is accepted). A number too large for 64 bits counts as the largest
// one.
std::expected<std::optional<uint64_t>, std::string> announced_length(
    const std::vector<std::string_view>& values);

}  // namespace kovrel

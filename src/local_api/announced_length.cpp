/*
 * Reduces the Content-Length values of a request to one number: each is parsed strictly, and the
 * first that fails or disagrees with those before it ends the call with an error.
 */
#include "local_api/announced_length.h"

#include <charconv>
#include <limits>

namespace kovrel {
namespace {

std::expected<uint64_t, std::string> one_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.empty()) return std::unexpected(std::string("empty Content-Length"));
  for (char c : text) {
    if (c < '0' || c > '9') return std::unexpected("Content-Length is not a decimal number");
  }
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The text holds digits alone by now, so overflow is the one failure left: 2^64 gives 2^64-1.
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<uint64_t>::max();
  return n;
}

}  // namespace

std::expected<std::optional<uint64_t>, std::string> announced_length(
    const std::vector<std::string_view>& values) {
  std::optional<uint64_t> length;
  for (std::string_view value : values) {
    auto n = one_number(value);
    if (!n) return std::unexpected(n.error());
    // Numbers are compared, not texts, so "5" and "05" agree.
    if (length && *length != *n) return std::unexpected("different Content-Length values");
    length = *n;
  }
  return length;
}

}  // namespace kovrel

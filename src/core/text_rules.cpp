#include "core/text_rules.h"

#include <cstdint>

namespace kovrel {
namespace {

bool is_white_space(uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Decodes the code point starting at s[i]; returns its length (1 for invalid bytes).
size_t decode_at(std::string_view s, size_t i, uint32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    cp = 0xFFFD;
    return 1;
  }
  cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return n;
}

// Start of the code point that ends at s[end-1].
size_t start_before(std::string_view s, size_t end) {
  size_t i = end - 1;
  size_t back = 0;
  while (i > 0 && back < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
    --i;
    ++back;
  }
  return i;
}

}  // namespace

std::string_view trim_ws(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    uint32_t cp;
    size_t n = decode_at(s, b, cp);
    if (!is_white_space(cp)) break;
    b += n;
  }
  size_t e = s.size();
  while (e > b) {
    size_t st = start_before(s, e);
    uint32_t cp;
    size_t n = decode_at(s, st, cp);
    if (st + n != e || !is_white_space(cp)) break;
    e = st;
  }
  return s.substr(b, e - b);
}

std::expected<std::string, std::string> require_text(std::string_view value, std::string_view field,
                                                     size_t max_bytes) {
  auto t = trim_ws(value);
  if (t.empty()) return std::unexpected(std::string(field) + " is required");
  if (t.size() > max_bytes) return std::unexpected(std::string(field) + " is too long");
  return std::string(t);
}

std::expected<std::string, std::string> optional_text(const std::optional<std::string>& value,
                                                      std::string_view field, size_t max_bytes) {
  auto t = value ? trim_ws(*value) : std::string_view{};
  if (t.size() > max_bytes) return std::unexpected(std::string(field) + " is too long");
  return std::string(t);
}

std::expected<std::optional<std::string>, std::string> check_optional_date(
    const std::optional<std::string>& value) {
  if (!value) return std::optional<std::string>{};
  auto t = trim_ws(*value);
  if (t.empty()) return std::optional<std::string>{};
  bool ok = t.size() == 10;
  for (size_t i = 0; ok && i < 10; ++i) {
    ok = (i == 4 || i == 7) ? t[i] == '-' : (t[i] >= '0' && t[i] <= '9');
  }
  if (!ok) return std::unexpected(std::string("target_date must be YYYY-MM-DD"));
  return std::optional<std::string>(std::string(t));
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  auto t = trim_ws(*value);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

}  // namespace kovrel

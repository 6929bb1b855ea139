/*
 * Trims and checks text fields, returning either the cleaned text or a message. The checks all
 * start from trim_ws, which only narrows a view, so limits apply to the trimmed bytes and a copy
 * is made only for an accepted result.
 */
#include "core/text_rules.h"

#include <cstdint>

#include "core/utf8.h"

namespace kovrel {

std::string_view trim_ws(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    uint32_t cp;
    size_t n = decode_utf8_at(s, b, cp);
    if (!is_white_space(cp)) break;
    b += n;
  }
  size_t e = s.size();
  while (e > b) {
    size_t st = utf8_start_before(s, e);
    uint32_t cp;
    size_t n = decode_utf8_at(s, st, cp);
    // The length check stops at malformed bytes. For a space followed by a stray 0x80, st lands on
    // the space with n = 1, and 0 + 1 is not 2, so nothing is cut.
    if (st + n != e || !is_white_space(cp)) break;
    e = st;
  }
  return s.substr(b, e - b);
}

std::expected<std::string, std::string> require_text(std::string_view value, std::string_view field,
                                                     size_t max_bytes) {
  auto t = trim_ws(value);
  if (t.empty()) return std::unexpected(std::string(field) + " is required");
  // The limit is inclusive and counts bytes: "é" uses two.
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
  // `ok` in the loop condition keeps t[i] from being read past the end of a shorter text.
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

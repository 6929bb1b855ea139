// Text checks shared by every command: Unicode White_Space trimming, UTF-8
// byte limits and the date pattern. Messages use the field's snake_case name.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kovrel {

// Removes characters with the Unicode White_Space property from both ends.
std::string_view trim_ws(std::string_view s);
inline bool is_blank(std::string_view s) { return trim_ws(s).empty(); }

// Trimmed text; "{field} is required" when empty, "{field} is too long" when
// longer than max_bytes.
std::expected<std::string, std::string> require_text(std::string_view value, std::string_view field,
                                                     size_t max_bytes);
// Trimmed text, possibly empty (absent counts as empty); "{field} is too long".
std::expected<std::string, std::string> optional_text(const std::optional<std::string>& value,
                                                      std::string_view field, size_t max_bytes);
// None for absent or blank; else the trimmed YYYY-MM-DD text (digits only, no
// calendar check) or "target_date must be YYYY-MM-DD".
std::expected<std::optional<std::string>, std::string> check_optional_date(
    const std::optional<std::string>& value);

// Trimmed text or none when absent or blank.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& value);

}  // namespace kovrel

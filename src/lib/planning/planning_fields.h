// Small field rules shared by the planning commands.
#pragma once

#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_rules.h"

namespace kovrel {

// A record id as add, update and delete all look it up: trimmed, and
// "{field} is required" when blank.
inline std::expected<std::string, std::string> required_id(std::string_view value,
                                                           std::string_view field) {
  return require_text(value, field, std::numeric_limits<size_t>::max());
}

// A present text trimmed (a blank one becomes the empty text); none stays none.
inline std::optional<std::string> trimmed_if_given(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return std::string(trim_ws(*value));
}

}  // namespace kovrel

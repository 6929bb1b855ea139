// Parses the JSON text of a command request into the argument value that the
// dispatcher reads. Same tree as Json::parse (objects in ascending byte order
// of their keys), except that a key repeated within one object leaves the
// repeated marker (scalars.h) as its member value, so that readers report
// "duplicate field `{key}`" instead of silently keeping one of the values.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "core/json.h"

namespace kovrel::payloads {

// The parsed value, or the parser's message for text that is not JSON.
std::expected<Json, std::string> parse_request_json(const std::string& text);

}  // namespace kovrel::payloads

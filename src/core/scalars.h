// Readers of single JSON values by field type, with the fixed messages
// "invalid type: {found}, expected {word}" and "invalid value: ..., expected i64".
// Used by the dispatcher's argument kinds and by the record readers.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "core/json.h"

namespace kovrel {

template <class T>
using Read = std::expected<T, std::string>;

// How a found value is written in messages: "null", "boolean `true`",
// "integer `5`", "floating point `5.0`", "string \"x\"", "sequence", "map".
std::string describe(const Json& v);
// Shortest round-trip digits; plain decimals for 1e-6 <= |d| < 1e21 (whole
// values end in ".0"), otherwise with an exponent ("1e300", "1.5e-8").
std::string format_float(double d);

std::string invalid_type(const Json& found, std::string_view expected);

// A member whose key appears more than once in one object of the request text
// holds this marker instead of a value (see request_json.h); readers that meet
// it under a key they read answer "duplicate field `{key}`".
inline Json repeated_marker() { return Json::binary({}); }
inline bool is_repeated(const Json& v) { return v.is_binary(); }
std::string duplicate_field(std::string_view key);

Read<std::string> read_string(const Json& v);
Read<int64_t> read_i64(const Json& v);
Read<double> read_f64(const Json& v);
Read<bool> read_bool(const Json& v);
Read<std::vector<std::string>> read_string_list(const Json& v);
Read<std::map<std::string, bool>> read_bool_map(const Json& v);

}  // namespace kovrel

/*
 * Turns Json values into C++ scalars, lists and maps, or into an error text that names what was
 * found and what was expected. Each reader checks the stored type before it converts and passes a
 * mismatch to invalid_type, which words the value through describe. describe in turn relies on
 * format_float and quote_debug to render numbers and strings.
 */
#include "payloads/scalars.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kovrel::payloads {

// Gives the shortest text that reads back as the same double, shaped so that it still looks like a
// float: 1.0 comes out of to_chars as "1" and becomes "1.0", while 1e20 comes out as "1e+20" and
// becomes "1e20". NaN and the infinities are named first and skip this shaping.
std::string format_float(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, end);
  if (auto e = s.find('e'); e != std::string::npos) {
    if (e + 1 < s.size() && s[e + 1] == '+') s.erase(e + 1, 1);
    return s;
  }
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

static std::string quote_debug(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char b[12];
          std::snprintf(b, sizeof b, "\\u{%x}", c);
          out += b;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

std::string describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + format_float(v.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + quote_debug(v.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "bytes";
  }
}

// For the number 3 where text is wanted: "invalid type: integer `3`, expected a string".
std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

Read<std::string> read_string(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<int64_t> read_i64(const Json& v) {
  // is_number_integer is also true for unsigned values, so these are excluded here and get the
  // range check below.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    // 9223372036854775807 still fits; one more would turn negative in the cast, so it is reported
    // as an invalid value rather than an invalid type.
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return std::unexpected("invalid value: " + describe(v) + ", expected i64");
    }
    return static_cast<int64_t>(u);
  }
  return std::unexpected(invalid_type(v, "i64"));
}

// Integers are accepted too and converted, so 3 reads as 3.0; beyond 2^53 the result may be
// rounded.
Read<double> read_f64(const Json& v) {
  if (!v.is_number()) return std::unexpected(invalid_type(v, "f64"));
  return v.get<double>();
}

Read<bool> read_bool(const Json& v) {
  if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
  return v.get<bool>();
}

Read<std::vector<std::string>> read_string_list(const Json& v) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    // The error describes the offending element, not the list, and the elements read so far are
    // dropped.
    if (!e.is_string()) return std::unexpected(invalid_type(e, "a string"));
    out.push_back(e.get<std::string>());
  }
  return out;
}

Read<std::map<std::string, bool>> read_bool_map(const Json& v) {
  if (!v.is_object()) return std::unexpected(invalid_type(v, "a map"));
  std::map<std::string, bool> out;
  for (const auto& [k, e] : v.items()) {
    if (!e.is_boolean()) return std::unexpected(invalid_type(e, "a boolean"));
    out.emplace(k, e.get<bool>());
  }
  return out;
}

}  // namespace kovrel::payloads

/*
 * Turns already parsed JSON values into C++ scalars, string lists and maps of booleans, and words
 * the errors for values that do not fit. Each reader tests the JSON type before it extracts
 * anything, then returns either the value or a message. Type errors go through invalid_type, which
 * puts describe's rendering of the found value before the expected type. describe in turn relies
 * on format_float and quote_debug, so a change in either alters error texts. Nothing is shared
 * between calls.
 */
#include "core/scalars.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kovrel {

std::string format_float(double d) {
  // Non-finite values leave first because the steps below need digits and an 'e' to split at.
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Shortest round-trip digits, as "[-]d.ddde[+-]xx".
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, end);
  std::string out;
  if (sci.front() == '-') {
    out = "-";
    sci.remove_prefix(1);
  }
  // Splits the text into bare digits and an exponent: 1234.5 arrives as "1.2345e+03" and becomes
  // digits "12345" with exp 3.
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exp = 0;
  std::string_view exp_text = sci.substr(e + 1);
  // std::from_chars accepts a minus sign but no leading plus.
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
  // Plain decimals from 1e-6 up to 1e21, as JavaScript writes numbers.
  if (exp >= 21 || exp < -6) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(exp);
  }
  // 0.000015 has digits "15" and exp -5, so four zeros follow the point.
  if (exp < 0) return out + "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  // The point falls after exp + 1 digits. With exp 3, "12345" gives "1234.5"; 100 has the single
  // digit "1" and exp 2, so two zeros are added, giving "100.0". Whole numbers keep ".0" to read
  // as floating point.
  const size_t int_len = static_cast<size_t>(exp) + 1;
  if (digits.size() <= int_len) {
    return out + digits + std::string(int_len - digits.size(), '0') + ".0";
  }
  return out + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

static std::string unicode_escape(unsigned code) {
  char b[16];
  std::snprintf(b, sizeof b, "\\u{%x}", code);
  return b;
}

// Quotes a string for an error message, escaping quotes, backslashes and control characters; other
// non-ASCII bytes are copied unchanged.
static std::string quote_debug(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // C1 controls, U+0080 to U+009F, are 0xC2 0x80..0x9F in UTF-8.
    if (c == 0xC2 && i + 1 < s.size()) {
      const unsigned char next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += unicode_escape(next);
        ++i;
        continue;
      }
    }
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
          out += unicode_escape(c);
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

std::string duplicate_field(std::string_view key) {
  return "duplicate field `" + std::string(key) + "`";
}

std::string invalid_type(const Json& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

Read<std::string> read_string(const Json& v) {
  if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
  return v.get<std::string>();
}

Read<int64_t> read_i64(const Json& v) {
  // is_number_integer is also true for unsigned values, so these are excluded here and
  // range-checked below.
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    // 9223372036854775808 is one past the maximum; casting it would turn it negative.
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return std::unexpected("invalid value: " + describe(v) + ", expected i64");
    }
    return static_cast<int64_t>(u);
  }
  return std::unexpected(invalid_type(v, "i64"));
}

// Integers are accepted too; beyond 2^53 the conversion may round them.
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
    // The first wrong element fails the whole list, and the message describes that element, not
    // its index.
    if (!e.is_string()) return std::unexpected(invalid_type(e, "a string"));
    out.push_back(e.get<std::string>());
  }
  return out;
}

Read<std::map<std::string, bool>> read_bool_map(const Json& v) {
  if (!v.is_object()) return std::unexpected(invalid_type(v, "a map"));
  std::map<std::string, bool> out;
  for (const auto& [k, e] : v.get_ref<const Json::object_t&>()) {
    // Tested before the type, so a repeated key is reported as a duplicate, not as a non-boolean.
    if (is_repeated(e)) return std::unexpected(duplicate_field(k));
    if (!e.is_boolean()) return std::unexpected(invalid_type(e, "a boolean"));
    out.emplace_hint(out.end(), k, e.get<bool>());
  }
  return out;
}

}  // namespace kovrel

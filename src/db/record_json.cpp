/*
 * Parses the JSON text of a record against a list of field specifications, and renders JSON values
 * in an indented layout. One cursor moves forward over the text, and every reader takes it by
 * reference, so a failure can name the line and column where reading stopped. The record parser
 * checks each field's first byte against its kind before reading it, and uses the general value
 * reader for scalars and for unknown keys. Results come back in the order of the specifications,
 * with an empty variant for what was absent or null. The first failure ends the whole read.
 */
#include "db/record_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "payloads/scalars.h"

namespace kovrel::files {
namespace {

// Bounds the recursion between read_value and walk, and so the stack that nested input can use.
// The record's own bracket counts as the first level: 128 open containers are accepted, the 129th
// is refused.
constexpr int kMaxDepth = 128;

using Err = std::unexpected<std::string>;

// Reading position over the whole text; errors carry the line and column.
struct Cursor {
  // The text is only viewed, so the caller's buffer must outlive the cursor.
  std::string_view s;
  // Index of the next unread byte, from 0 up to s.size().
  size_t i = 0;
  // Number of containers open at the cursor; raised and lowered by walk.
  int depth = 0;

  std::string at(std::string_view cause, size_t index) const {
    size_t line = 1, column = 0;
    for (size_t k = 0; k < index; ++k) {
      if (s[k] == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    return std::string(cause) + " at line " + std::to_string(line) + " column " +
           std::to_string(column);
  }
  // Errors found after consuming input, and errors about the next byte.
  Err error(std::string_view cause) const { return Err(at(cause, i)); }
  // The offending byte hasn't been consumed, so one is added to count it in; at the end of the
  // text the position is held to the text's length.
  Err peek_error(std::string_view cause) const { return Err(at(cause, std::min(s.size(), i + 1))); }

  // Skips the four JSON white space characters and returns the next byte without consuming it, or
  // nothing at the end of the text. Callers advance `i` themselves once they accept the byte.
  std::optional<char> peek_past_ws() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    if (i == s.size()) return std::nullopt;
    return s[i];
  }
};

// Gives 0 to 15, or -1 for a character that isn't a hexadecimal digit of either case.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point of at most 0x10FFFF that isn't a surrogate, which read_string ensures
// before calling. Each trailing byte carries six bits: 0x20AC takes the three-byte branch and
// becomes E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::expected<uint32_t, std::string> read_hex4(Cursor& c) {
  if (c.i + 4 > c.s.size()) {
    // Moves to the end first, so that the reported position is the end of the text and not the
    // start of the cut-off escape.
    c.i = c.s.size();
    return c.error("EOF while parsing a string");
  }
  uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    int d = hex_digit(c.s[c.i]);
    // Consumed before it is judged, so the error position includes the bad character.
    ++c.i;
    if (d < 0) return c.error("invalid escape");
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return v;
}

// After the opening quote; leaves the cursor past the closing quote.
std::expected<std::string, std::string> read_string(Cursor& c) {
  std::string out;
  for (;;) {
    if (c.i >= c.s.size()) return c.error("EOF while parsing a string");
    char ch = c.s[c.i++];
    if (ch == '"') return out;
    // The cast matters where char is signed: without it the bytes from 0x80 up would be negative,
    // compare below 0x20 and make every non-ASCII character an error.
    if (static_cast<unsigned char>(ch) < 0x20) {
      return c.error("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // Other bytes are copied one by one, so multi-byte characters pass through unchanged.
    if (ch != '\\') {
      out.push_back(ch);
      continue;
    }
    if (c.i >= c.s.size()) return c.error("EOF while parsing a string");
    char e = c.s[c.i++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out.push_back(e);
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        auto hi = read_hex4(c);
        if (!hi) return Err(hi.error());
        uint32_t cp = *hi;
        // A low surrogate is valid only as the second half of a pair, and the pair is read below,
        // so one met here stands alone.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return c.error("lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (c.i + 2 > c.s.size() || c.s[c.i] != '\\' || c.s[c.i + 1] != 'u') {
            return c.error("unexpected end of hex escape");
          }
          c.i += 2;
          auto lo = read_hex4(c);
          if (!lo) return Err(lo.error());
          if (*lo < 0xDC00 || *lo > 0xDFFF) return c.error("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default:
        return c.error("invalid escape");
    }
  }
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// At '-' or a digit. Integers stay integers (as signed or unsigned 64-bit
// when they fit); everything else becomes a double.
std::expected<Json, std::string> read_number(Cursor& c) {
  // Kept so that the whole number can be cut out of the text once its grammar has been checked;
  // the conversion happens only afterwards.
  const size_t start = c.i;
  // Consumes a run of digits and tells whether there was at least one, which the fraction and the
  // exponent both require.
  auto digits = [&] {
    size_t from = c.i;
    while (c.i < c.s.size() && is_digit(c.s[c.i])) ++c.i;
    return c.i > from;
  };
  if (c.s[c.i] == '-') ++c.i;
  if (c.i >= c.s.size()) return c.error("EOF while parsing a value");
  if (!is_digit(c.s[c.i])) return c.error("invalid number");
  if (c.s[c.i] == '0') {
    ++c.i;
    // JSON allows no leading zeros: "0", "0.5" and "0e1" go on, "01" is refused at its second
    // digit.
    if (c.i < c.s.size() && is_digit(c.s[c.i])) return c.peek_error("invalid number");
  } else {
    digits();
  }
  // Cleared by a fraction or an exponent, so "1.0" and "1e3" become doubles even though their
  // values are whole.
  bool whole = true;
  if (c.i < c.s.size() && c.s[c.i] == '.') {
    ++c.i;
    whole = false;
    if (!digits())
      return c.i < c.s.size() ? c.peek_error("invalid number")
                              : c.error("EOF while parsing a value");
  }
  if (c.i < c.s.size() && (c.s[c.i] == 'e' || c.s[c.i] == 'E')) {
    ++c.i;
    whole = false;
    if (c.i < c.s.size() && (c.s[c.i] == '+' || c.s[c.i] == '-')) ++c.i;
    if (!digits())
      return c.i < c.s.size() ? c.peek_error("invalid number")
                              : c.error("EOF while parsing a value");
  }
  std::string_view lexeme = c.s.substr(start, c.i - start);
  // A leading minus selects the signed type, otherwise the unsigned one, which covers 0 to
  // 18446744073709551615. An integer that doesn't fit makes from_chars report an error and falls
  // through to the double below: 18446744073709551616 is accepted with a double's precision.
  if (whole) {
    const char* b = lexeme.data();
    const char* e = b + lexeme.size();
    if (lexeme[0] == '-') {
      int64_t v;
      if (auto r = std::from_chars(b, e, v); r.ec == std::errc() && r.ptr == e) return Json(v);
    } else {
      uint64_t v;
      if (auto r = std::from_chars(b, e, v); r.ec == std::errc() && r.ptr == e) return Json(v);
    }
  }
  // strtod needs a terminated string, and the view points into the middle of the text, so the
  // number is copied.
  std::string text(lexeme);
  double d = std::strtod(text.c_str(), nullptr);
  // A magnitude beyond a double, such as 1e400, comes back from strtod as infinity and is refused
  // here.
  if (!std::isfinite(d)) return c.error("number out of range");
  return Json(d);
}

// Matches the rest of a literal whose first letter the caller has consumed, such as "ull" after
// 'n'. What follows the literal isn't tested: in "nullx" the x is refused by the enclosing walk,
// which expects a comma or the closing bracket.
std::expected<void, std::string> read_ident(Cursor& c, std::string_view word) {
  for (char ch : word) {
    if (c.i >= c.s.size()) return c.error("EOF while parsing a value");
    // The cursor steps past the byte even when it differs, so the position counts the wrong
    // letter.
    if (c.s[c.i++] != ch) return c.error("expected ident");
  }
  return {};
}

std::expected<Json, std::string> read_value(Cursor& c);

// After a member's key: the colon before its value.
std::expected<void, std::string> expect_colon(Cursor& c) {
  // White space is allowed before the colon; any after it is skipped by whichever reader takes the
  // value.
  auto p = c.peek_past_ws();
  if (!p) return c.peek_error("EOF while parsing an object");
  if (*p != ':') return c.peek_error("expected `:`");
  ++c.i;
  return {};
}

// Walks the members of an object or the elements of an array after its
// opening bracket; `each` reads one element, or one member's colon and value
// after its key, and may fail.
template <class F>
std::expected<void, std::string> walk(Cursor& c, char close, bool keyed, F&& each) {
  // The opening bracket is already consumed. Failure returns leave the depth raised, which changes
  // nothing because a failure ends the whole read.
  if (++c.depth > kMaxDepth) return c.error("recursion limit exceeded");
  const char* eof = keyed ? "EOF while parsing an object" : "EOF while parsing a list";
  // On the first pass a closing bracket may follow at once, which is how an empty container is
  // accepted, and no comma is looked for. Later passes need a comma before the next element.
  for (bool first = true;; first = false) {
    auto p = c.peek_past_ws();
    if (!p) return c.peek_error(eof);
    if (*p == close) break;
    if (!first) {
      if (*p != ',') return c.peek_error(keyed ? "expected `,` or `}`" : "expected `,` or `]`");
      ++c.i;
      p = c.peek_past_ws();
      if (!p) return c.peek_error(eof);
      // After a comma another element must come, so "[1,]" is refused here and not taken as the
      // end of the list.
      if (*p == close) return c.peek_error("trailing comma");
    }
    if (keyed) {
      if (*p != '"') return c.peek_error("key must be a string");
      ++c.i;
      auto key = read_string(c);
      if (!key) return Err(key.error());
      // The key lives only for this pass of the loop; a callback that wants to keep it must copy
      // it.
      if (auto r = each(&*key); !r) return r;
    } else {
      if (auto r = each(nullptr); !r) return r;
    }
  }
  ++c.i;  // the closing bracket
  --c.depth;
  return {};
}

// The first byte alone decides what is read. Each branch consumes that byte before handing over,
// except for numbers, where read_number needs to see the sign or first digit itself.
std::expected<Json, std::string> read_value(Cursor& c) {
  auto p = c.peek_past_ws();
  if (!p) return c.peek_error("EOF while parsing a value");
  switch (*p) {
    case 'n':
      ++c.i;
      if (auto r = read_ident(c, "ull"); !r) return Err(r.error());
      return Json(nullptr);
    case 't':
      ++c.i;
      if (auto r = read_ident(c, "rue"); !r) return Err(r.error());
      return Json(true);
    case 'f':
      ++c.i;
      if (auto r = read_ident(c, "alse"); !r) return Err(r.error());
      return Json(false);
    case '"': {
      ++c.i;
      auto s = read_string(c);
      if (!s) return Err(s.error());
      return Json(std::move(*s));
    }
    case '[': {
      ++c.i;
      Json arr = Json::array();
      // The callback calls back into read_value, so nesting in the text becomes recursion here,
      // limited by the depth count in walk.
      auto r = walk(c, ']', false, [&](const std::string*) -> std::expected<void, std::string> {
        auto v = read_value(c);
        if (!v) return Err(v.error());
        arr.push_back(std::move(*v));
        return {};
      });
      if (!r) return Err(r.error());
      return arr;
    }
    case '{': {
      ++c.i;
      Json obj = Json::object();
      auto r = walk(c, '}', true, [&](const std::string* key) -> std::expected<void, std::string> {
        if (auto colon = expect_colon(c); !colon) return colon;
        auto v = read_value(c);
        if (!v) return Err(v.error());
        // A key given twice in such a nested or skipped object keeps its last value; only the
        // record's own fields are checked for duplicates, in parse_record_text.
        obj[*key] = std::move(*v);
        return {};
      });
      if (!r) return Err(r.error());
      return obj;
    }
    default:
      if (*p == '-' || is_digit(*p)) return read_number(c);
      return c.peek_error("expected value");
  }
}

// The value at the cursor does not have the expected type: name what is
// there. Scalars are read first (the position follows them); arrays and
// objects are named without being read.
Err invalid_type_here(Cursor& c, std::string_view expected) {
  // At the end of the text, or on a malformed scalar, read_value fails and its own message is
  // returned, so a syntax error takes precedence over the type error.
  auto p = c.peek_past_ws();
  if (p && *p == '[') return c.error(payloads::invalid_type(Json::array(), expected));
  if (p && *p == '{') return c.error(payloads::invalid_type(Json::object(), expected));
  auto v = read_value(c);
  if (!v) return Err(v.error());
  return c.error(payloads::invalid_type(*v, expected));
}

// Reads one value of the given kind. The first byte is checked before anything is consumed, so a
// value of the wrong type can be named with its position, and the conversions below only see a
// value of the type they ask for.
std::expected<FieldValue, std::string> read_field(Cursor& c, Kind kind) {
  auto p = c.peek_past_ws();
  bool is_null = p && *p == 'n';
  // Null is an answer only for the optional kinds. It is still read in full, so "nul" is an error;
  // for the other kinds null goes on to the type error below.
  if (is_null && (kind == Kind::opt_text || kind == Kind::opt_number)) {
    if (auto v = read_value(c); !v) return Err(v.error());
    return FieldValue{};
  }
  // Reads the value with the general reader, then lets `get` turn it into the C++ type, which also
  // picks the alternative held by the FieldValue.
  auto take = [&](auto get) -> std::expected<FieldValue, std::string> {
    auto v = read_value(c);
    if (!v) return Err(v.error());
    return FieldValue(get(*v));
  };
  switch (kind) {
    case Kind::text:
    case Kind::opt_text:
      if (!p || *p != '"') return invalid_type_here(c, "a string");
      return take([](Json& v) { return v.get<std::string>(); });
    case Kind::boolean:
      if (!p || (*p != 't' && *p != 'f')) return invalid_type_here(c, "a boolean");
      return take([](Json& v) { return v.get<bool>(); });
    case Kind::opt_number:
      if (!p || (*p != '-' && !is_digit(*p))) return invalid_type_here(c, "f64");
      // Integers are accepted too and converted: 5 is stored as 5.0.
      return take([](Json& v) { return v.get<double>(); });
    // The map is filled directly, without building a JSON object first, so each value can be
    // refused as soon as it turns out not to be a boolean.
    case Kind::bool_map: {
      if (!p || *p != '{') return invalid_type_here(c, "a map");
      ++c.i;
      std::map<std::string, bool> out;
      auto r = walk(c, '}', true, [&](const std::string* key) -> std::expected<void, std::string> {
        if (auto colon = expect_colon(c); !colon) return colon;
        auto q = c.peek_past_ws();
        if (!q || (*q != 't' && *q != 'f')) return invalid_type_here(c, "a boolean");
        auto v = read_value(c);
        if (!v) return Err(v.error());
        // A key given twice keeps the last value.
        out[*key] = v->get<bool>();
        return {};
      });
      if (!r) return Err(r.error());
      return FieldValue(std::move(out));
    }
  }
  // Each Kind returns inside the switch; this line only gives the function a result on the path
  // after it.
  return Err(std::string("unreachable"));
}

}  // namespace

std::expected<std::vector<FieldValue>, std::string> parse_record_text(
    std::string_view text, std::span<const FieldSpec> fields, std::string_view record_name) {
  Cursor c{text};
  // Runs parallel to `fields`: values[k] belongs to fields[k]. An entry that is never filled stays
  // std::monostate, which the caller reads as absent.
  std::vector<FieldValue> values(fields.size());
  const std::string expecting = "struct " + std::string(record_name);
  auto p = c.peek_past_ws();
  if (!p) return c.peek_error("EOF while parsing a value");
  if (*p == '{') {
    ++c.i;
    // Kept apart from `values` because a null that was read and a missing key both leave
    // std::monostate. Thus an optional field given twice as null is still a duplicate, and a
    // required one can be told missing.
    std::vector<bool> seen(fields.size(), false);
    auto r = walk(c, '}', true, [&](const std::string* key) -> std::expected<void, std::string> {
      // A linear search by name, so keys may come in any order; each match reads its value by the
      // field's kind and returns from the callback.
      for (size_t k = 0; k < fields.size(); ++k) {
        if (fields[k].name != *key) continue;
        // Tested before the colon is read, so the position is just after the repeated key.
        if (seen[k]) return c.error("duplicate field `" + *key + "`");
        seen[k] = true;
        if (auto colon = expect_colon(c); !colon) return colon;
        auto v = read_field(c, fields[k].kind);
        if (!v) return Err(v.error());
        values[k] = std::move(*v);
        return {};
      }
      if (auto colon = expect_colon(c); !colon) return colon;
      auto skipped = read_value(c);  // unknown key: the value is read and dropped
      if (!skipped) return Err(skipped.error());
      return {};
    });
    if (!r) return Err(r.error());
    // Runs only after the closing brace, since any later key could still have supplied the field.
    // The first missing one in table order is reported, with the position behind the brace.
    // Optional kinds and fields with a default may be absent.
    for (size_t k = 0; k < fields.size(); ++k) {
      bool optional = fields[k].kind == Kind::opt_text || fields[k].kind == Kind::opt_number;
      if (!seen[k] && !optional && !fields[k].has_default) {
        return c.error("missing field `" + std::string(fields[k].name) + "`");
      }
    }
  } else if (*p == '[') {
    ++c.i;
    size_t k = 0;
    const std::string length_text =
        expecting + " with " + std::to_string(fields.size()) + " elements";
    auto r = walk(c, ']', false, [&](const std::string*) -> std::expected<void, std::string> {
      // Called when one more element follows after all fields are filled; it also keeps the index
      // below within `fields`.
      if (k == fields.size()) return c.peek_error("trailing characters");
      auto v = read_field(c, fields[k].kind);
      if (!v) return Err(v.error());
      // The counter moves only after a successful read, so it is the number of elements accepted
      // so far.
      values[k++] = std::move(*v);
      return {};
    });
    if (!r) return Err(r.error());
    // In the array form the position is the only link to a field, so none may be left out, not
    // even an optional one or one with a default. Two elements for three fields give "invalid
    // length 2, expected struct X with 3 elements" when the record name is X.
    if (k < fields.size()) {
      return c.error("invalid length " + std::to_string(k) + ", expected " + length_text);
    }
  } else {
    return invalid_type_here(c, expecting);
  }
  // Only white space may follow the record.
  if (c.peek_past_ws()) return c.peek_error("trailing characters");
  return values;
}

namespace {

// `indent` is the indentation of the line holding the opening bracket: members go two spaces
// deeper, and the closing bracket returns to it. No line break is written after a value, as the
// caller adds the separator or the break before its own bracket.
void render(const OJson& v, int indent, std::string& out) {
  switch (v.type()) {
    case OJson::value_t::object: {
      // Without this case an empty object would be spread over lines with nothing between its
      // braces; arrays are treated alike below.
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out += ",\n";
        first = false;
        out.append(static_cast<size_t>(indent + 2), ' ');
        // The key is wrapped in a JSON string value so that dump adds the quotes and escapes.
        out += OJson(key).dump(-1, ' ', false, OJson::error_handler_t::replace);
        out += ": ";
        render(member, indent + 2, out);
      }
      out += "\n";
      out.append(static_cast<size_t>(indent), ' ');
      out += "}";
      return;
    }
    case OJson::value_t::array: {
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      for (size_t k = 0; k < v.size(); ++k) {
        // The separator goes before each element but the first, so none is left after the last.
        if (k) out += ",\n";
        out.append(static_cast<size_t>(indent + 2), ' ');
        render(v[k], indent + 2, out);
      }
      out += "\n";
      out.append(static_cast<size_t>(indent), ' ');
      out += "]";
      return;
    }
    // Taken out of dump so that format_float decides how doubles are spelled; integers keep dump's
    // form.
    case OJson::value_t::number_float:
      out += payloads::format_float(v.get<double>());
      return;
    default:
      // Strings, integers, booleans and null. Non-ASCII characters are written as they are, and
      // invalid UTF-8 is replaced where dump would otherwise throw.
      out += v.dump(-1, ' ', false, OJson::error_handler_t::replace);
  }
}

}  // namespace

std::string render_pretty(const OJson& value) {
  std::string out;
  render(value, 0, out);
  return out;
}

}  // namespace kovrel::files

/*
 * Parses JSON text into a tree of nodes that remember where they ended, and reads records out of
 * that tree with errors naming a line and column. parse makes one pass and stops at the first
 * error. read_struct then matches a node against a list of fields and runs their checks, such as
 * expect_string and expect_u16. to_json turns a node into plain Json once positions no longer
 * matter. nesting_depth stands apart and scans raw text without parsing it.
 */
#include "core/json_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/scalars.h"
#include "core/utf8.h"

namespace kovrel::json_text {
namespace {

// A recursive descent over the text, one method for each kind of value. Each starts at the first
// byte of its value and stops just after the last one. An error leaves the state as it is,
// `depth_` included, because parsing ends there.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::expected<Node, std::string> document() {
    auto v = value();
    if (!v) return v;
    skip_ws();
    if (i_ < s_.size()) {
      // Takes the offending byte first, so that the position reported is that byte's and not the
      // one before it. The other bumps just before a failure do the same.
      bump();
      return std::unexpected(at("trailing characters", pos_));
    }
    return v;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  // Moves together with `i_`, through bump alone. The column counts bytes taken on the current
  // line, not characters, so a Cyrillic letter in UTF-8 adds two.
  Pos pos_;
  int depth_ = 0;

  bool eof() const { return i_ >= s_.size(); }
  // peek and bump do not check for the end; callers test eof first.
  char peek() const { return s_[i_]; }
  char bump() {
    char c = s_[i_++];
    if (c == '\n') {
      ++pos_.line;
      pos_.col = 0;
    } else {
      ++pos_.col;
    }
    return c;
  }
  void skip_ws() {
    while (!eof() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) bump();
  }
  std::unexpected<std::string> fail(const char* msg) { return std::unexpected(at(msg, pos_)); }

  // The first byte decides the kind of value, so nothing is ever read twice.
  std::expected<Node, std::string> value() {
    skip_ws();
    if (eof()) return fail("EOF while parsing a value");
    char c = peek();
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') {
      bump();
      auto str = string_body();
      if (!str) return std::unexpected(str.error());
      Node n;
      n.type = Json::value_t::string;
      n.scalar = std::move(*str);
      n.end = pos_;
      return n;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    for (auto [word, json] :
         {std::pair<std::string_view, Json>{"true", true}, {"false", false}, {"null", nullptr}}) {
      if (c == word[0]) {
        // Stops at the first byte that differs. A longer word such as "truex" passes here, and its
        // "x" is refused by whoever reads on.
        for (char w : word) {
          if (eof()) return fail("EOF while parsing a value");
          if (bump() != w) return fail("expected ident");
        }
        Node n;
        n.type = json.type();
        n.scalar = json;
        n.end = pos_;
        return n;
      }
    }
    bump();
    return fail("expected value");
  }

  std::expected<Node, std::string> object() {
    // Bounds the recursion of value, object and array, and with it the stack used. Each success
    // lowers the count again, so only nesting counts: "[[],[]]" reaches 2.
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
    bump();  // {
    Node n;
    n.type = Json::value_t::object;
    skip_ws();
    if (!eof() && peek() == '}') {
      bump();
      n.end = pos_;
      --depth_;
      return n;
    }
    for (;;) {
      skip_ws();
      if (eof()) return fail("EOF while parsing an object");
      if (peek() != '"') {
        bump();
        // peek_prev gives the byte just taken. A "}" here can only follow a comma, since the empty
        // object has returned above.
        return fail(peek_prev() == '}' ? "trailing comma" : "key must be a string");
      }
      bump();
      auto key = string_body();
      if (!key) return std::unexpected(key.error());
      // Kept so that a repeated key can be reported where the key stands, not after its value.
      Pos key_end = pos_;
      skip_ws();
      if (eof()) return fail("EOF while parsing an object");
      if (bump() != ':') return fail("expected `:`");
      auto v = value();
      if (!v) return v;
      // Members stay in text order with repeated keys kept; read_struct and to_json each deal with
      // those in their own way. `key_ends` must grow in step, as it is read by the same index.
      n.members.emplace_back(std::move(*key), std::move(*v));
      n.key_ends.push_back(key_end);
      skip_ws();
      if (eof()) return fail("EOF while parsing an object");
      char c = bump();
      if (c == '}') break;
      if (c != ',') return fail("expected `,` or `}`");
    }
    n.end = pos_;
    --depth_;
    return n;
  }

  std::expected<Node, std::string> array() {
    if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
    bump();  // [
    Node n;
    n.type = Json::value_t::array;
    skip_ws();
    if (!eof() && peek() == ']') {
      bump();
      n.end = pos_;
      --depth_;
      return n;
    }
    for (;;) {
      skip_ws();
      // Reached only after a comma, the empty array having returned above. A text that ends here
      // is left for value to report.
      if (!eof() && peek() == ']') {
        bump();
        return fail("trailing comma");
      }
      auto v = value();
      if (!v) return v;
      n.items.push_back(std::move(*v));
      skip_ws();
      if (eof()) return fail("EOF while parsing a list");
      char c = bump();
      if (c == ']') break;
      if (c != ',') return fail("expected `,` or `]`");
    }
    n.end = pos_;
    --depth_;
    return n;
  }

  char peek_prev() const { return i_ > 0 ? s_[i_ - 1] : '\0'; }

  // Expects no surrogate and nothing above 0x10FFFF, which the escape handling ensures. 0x416
  // takes two bytes: 0xC0 | 0x10 = 0xD0 and 0x80 | 0x16 = 0x96.
  static void put_utf8(std::string& out, uint32_t cp) {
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

  std::expected<uint32_t, std::string> hex4() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      if (eof()) return fail("EOF while parsing a string");
      char c = bump();
      int d = (c >= '0' && c <= '9')   ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                       : -1;
      if (d < 0) return fail("invalid escape");
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
  }

  // After the opening quote; consumes the closing quote.
  std::expected<std::string, std::string> string_body() {
    std::string out;
    for (;;) {
      if (eof()) return fail("EOF while parsing a string");
      char c = bump();
      if (c == '"') {
        // Escapes write whole characters: only bytes taken as they stand
        // can break a sequence, and a text that is no UTF-8 could be stored
        // but never written out again.
        if (!is_valid_utf8(out)) return fail("invalid UTF-8 in a string");
        return out;
      }
      // Without the cast, bytes from 0x80 up would be negative where char is signed and be taken
      // for control characters.
      if (static_cast<unsigned char>(c) < 0x20) {
        return fail("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (eof()) return fail("EOF while parsing a string");
      char e = bump();
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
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
          auto hi = hex4();
          if (!hi) return std::unexpected(hi.error());
          uint32_t cp = *hi;
          // The second half of a pair cannot come first.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (eof() || bump() != '\\' || eof() || bump() != 'u') {
              return fail("unexpected end of hex escape");
            }
            auto lo = hex4();
            if (!lo) return std::unexpected(lo.error());
            if (*lo < 0xDC00 || *lo > 0xDFFF) return fail("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
          }
          put_utf8(out, cp);
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  // First walks the digits by the JSON grammar, then converts the piece walked over. The
  // conversion functions would take forms that JSON forbids, so they see only text already
  // checked.
  std::expected<Node, std::string> number() {
    size_t start = i_;
    bool is_float = false;
    if (peek() == '-') bump();
    if (eof()) return fail("EOF while parsing a value");
    // A leading zero stands alone: in "01" the number ends after "0", and the "1" is left for the
    // caller to refuse.
    if (peek() == '0') {
      bump();
    } else if (peek() >= '1' && peek() <= '9') {
      while (!eof() && peek() >= '0' && peek() <= '9') bump();
    } else {
      bump();
      return fail("invalid number");
    }
    if (!eof() && peek() == '.') {
      is_float = true;
      bump();
      if (eof() || peek() < '0' || peek() > '9') return fail("invalid number");
      while (!eof() && peek() >= '0' && peek() <= '9') bump();
    }
    if (!eof() && (peek() == 'e' || peek() == 'E')) {
      is_float = true;
      bump();
      if (!eof() && (peek() == '+' || peek() == '-')) bump();
      if (eof() || peek() < '0' || peek() > '9') return fail("invalid number");
      while (!eof() && peek() >= '0' && peek() <= '9') bump();
    }
    std::string_view text = s_.substr(start, i_ - start);
    Node n;
    n.end = pos_;
    // Whole numbers stay exact where 64 bits hold them. A larger one falls through to double:
    // 18446744073709551615 is still unsigned, 18446744073709551616 becomes a float.
    if (!is_float) {
      if (text[0] == '-') {
        int64_t v;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc()) {
          n.type = Json::value_t::number_integer;
          n.scalar = v;
          return n;
        }
      } else {
        uint64_t v;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc()) {
          n.type = Json::value_t::number_unsigned;
          n.scalar = v;
          return n;
        }
      }
    }
    // strtod needs a closing zero, which a view into the text does not have, hence the copy.
    double d = std::strtod(std::string(text).c_str(), nullptr);
    // Only overflow is refused; a number too small for a double is accepted as strtod rounds it.
    if (d == HUGE_VAL || d == -HUGE_VAL) return fail("number out of range");
    n.type = Json::value_t::number_float;
    n.scalar = d;
    return n;
  }
};

// An empty container stands for a full one, which spares converting contents the message does not
// need.
Json describe_json(const Node& n) {
  if (n.is_object()) return Json::object();
  if (n.is_array()) return Json::array();
  return n.scalar;
}

std::string length_text(std::string_view struct_name, size_t n) {
  return std::string(struct_name) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}

}  // namespace

std::string at(const std::string& message, Pos p) {
  return message + " at line " + std::to_string(p.line) + " column " + std::to_string(p.col);
}

Json Node::to_json() const {
  if (is_object()) {
    Json j = Json::object();
    // Of repeated keys the last one wins.
    for (const auto& [k, v] : members) j[k] = v.to_json();
    return j;
  }
  if (is_array()) {
    Json j = Json::array();
    for (const auto& v : items) j.push_back(v.to_json());
    return j;
  }
  return scalar;
}

std::expected<Node, std::string> parse(std::string_view text) { return Parser(text).document(); }

// Counts brackets outside strings and checks nothing else, so it also answers for text that is not
// valid JSON. `[{"a":"]"}]` gives 2. A closing bracket with nothing open is ignored, which keeps
// the count from going negative.
int nesting_depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Takes a record either as an object, matched by name, or as an array, matched by position. The
// result has one entry for each of `fields`, in their order, null where an optional field is
// absent. The entries point into `node`, which must outlive them.
std::expected<std::vector<const Node*>, std::string> read_struct(const Node& node,
                                                                 std::string_view struct_name,
                                                                 std::span<const Field> fields) {
  std::vector<const Node*> out(fields.size(), nullptr);
  auto take = [&](size_t idx, const Node& v) -> std::optional<std::string> {
    // The entry stays null and the check is not run, so callers see no difference between such a
    // null and a missing member.
    if (!fields[idx].required && fields[idx].null_is_absent && v.is_null()) return std::nullopt;
    if (fields[idx].check) {
      if (auto e = fields[idx].check(v)) return at(*e, v.end);
    }
    out[idx] = &v;
    return std::nullopt;
  };
  if (node.is_object()) {
    std::vector<bool> seen(fields.size(), false);
    for (size_t m = 0; m < node.members.size(); ++m) {
      const auto& [key, v] = node.members[m];
      size_t idx = 0;
      while (idx < fields.size() && fields[idx].name != key) ++idx;
      // Unknown keys are passed over, even when repeated.
      if (idx == fields.size()) continue;
      if (seen[idx]) {
        return std::unexpected(at("duplicate field `" + key + "`", node.key_ends[m]));
      }
      // Kept apart from `out`, where a null taken as absent leaves no trace: a second member of
      // that name is still a duplicate.
      seen[idx] = true;
      if (auto e = take(idx, v)) return std::unexpected(*e);
    }
    for (size_t idx = 0; idx < fields.size(); ++idx) {
      if (fields[idx].required && !seen[idx]) {
        return std::unexpected(
            at("missing field `" + std::string(fields[idx].name) + "`", node.end));
      }
    }
    return out;
  }
  if (node.is_array()) {
    for (size_t idx = 0; idx < fields.size(); ++idx) {
      // By position no field may be left out, optional ones included: one item for two fields
      // gives "invalid length 1, expected", then the struct name "with 2 elements".
      if (idx >= node.items.size()) {
        return std::unexpected(at("invalid length " + std::to_string(node.items.size()) +
                                      ", expected " + length_text(struct_name, fields.size()),
                                  node.end));
      }
      if (auto e = take(idx, node.items[idx])) return std::unexpected(*e);
    }
    // Looked at last, so a bad value among the expected items is reported before the surplus.
    if (node.items.size() > fields.size()) {
      return std::unexpected(at("trailing characters", node.items[fields.size()].end));
    }
    return out;
  }
  return std::unexpected(at(invalid_type(describe_json(node), struct_name), node.end));
}

std::optional<std::string> expect_string(const Node& n) {
  if (n.type == Json::value_t::string) return std::nullopt;
  return invalid_type(describe_json(n), "a string");
}
// The parser gives the signed type only to numbers written with a minus, so that branch needs no
// range test. 80 passes, 70000 and -1 are invalid values, and 80.0 is an invalid type because it
// was read as a float.
std::optional<std::string> expect_u16(const Node& n) {
  if (n.type == Json::value_t::number_unsigned) {
    if (n.scalar.get<uint64_t>() <= 65535) return std::nullopt;
    return "invalid value: " + describe(n.scalar) + ", expected u16";
  }
  if (n.type == Json::value_t::number_integer) {
    return "invalid value: " + describe(n.scalar) + ", expected u16";
  }
  return invalid_type(describe_json(n), "u16");
}
// For fields whose value may be of any type; whether a required one is present is still tested by
// read_struct.
std::optional<std::string> expect_any(const Node&) { return std::nullopt; }

}  // namespace kovrel::json_text

#include "core/table_json.h"

#include <cstring>
#include <vector>

#include "core/ascii_json.h"

namespace kovrel {
namespace {

// What ends a number, true, false or null.
constexpr bool ends_scalar(char c) {
  return c == ',' || c == ']' || c == '}' || c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// A reader over JSON text as the back end writes it (valid, maybe with
// white space); every step answers false when the text is not what it
// expects, and the caller then sends the text as it is.
struct Reader {
  std::string_view s;
  size_t i = 0;

  void space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  bool take(char c) {
    space();
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
  }
  bool at(char c) {
    space();
    return i < s.size() && s[i] == c;
  }
  // A string, from its opening quote to after its closing one.
  bool string() {
    if (i >= s.size() || s[i] != '"') return false;
    for (++i; i < s.size();) {
      const void* q = std::memchr(s.data() + i, '"', s.size() - i);
      if (!q) return false;
      size_t end = static_cast<const char*>(q) - s.data();
      size_t slashes = 0;
      while (end - slashes > i && s[end - slashes - 1] == '\\') ++slashes;
      i = end + 1;
      if (slashes % 2 == 0) return true;
    }
    return false;
  }
  // Any value, skipped whole: its text is s[start, i).
  bool value() {
    space();
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '"') return string();
    if (c == '{' || c == '[') {
      int depth = 0;
      while (i < s.size()) {
        const char d = s[i];
        if (d == '"') {
          if (!string()) return false;
          continue;
        }
        ++i;
        if (d == '{' || d == '[') ++depth;
        if ((d == '}' || d == ']') && --depth == 0) return true;
      }
      return false;
    }
    const size_t start = i;
    while (i < s.size() && !ends_scalar(s[i])) ++i;
    return i > start;
  }
};

}  // namespace

bool table_json(std::string_view json, bool ascii, std::string& out) {
  const auto copy = [&](std::string_view piece) {
    if (ascii) {
      append_ascii(out, piece);
    } else {
      out.append(piece);
    }
  };
  Reader r{json};
  if (!r.take('[') || !r.at('{')) return false;
  std::vector<std::string_view> keys;
  std::vector<std::string_view> first;  // the first record's values
  size_t records = 0;
  for (;;) {
    if (!r.take('{')) return false;
    size_t k = 0;
    while (!r.at('}')) {
      if (k > 0 && !r.take(',')) return false;
      r.space();
      const size_t key_start = r.i;
      if (!r.string()) return false;
      const std::string_view key = json.substr(key_start, r.i - key_start);
      if (records == 0) {
        // The page sets each key on a plain object, where "__proto__" would
        // set its prototype instead: such a list (and any key written with an
        // escape, which might spell it) goes as it is.
        if (key == "\"__proto__\"" || key.find('\\') != std::string_view::npos) return false;
        keys.push_back(key);
      } else if (k >= keys.size() || keys[k] != key) {
        return false;
      }
      ++k;
      if (!r.take(':')) return false;
      r.space();
      const size_t value_start = r.i;
      if (!r.value()) return false;
      const std::string_view value = json.substr(value_start, r.i - value_start);
      if (records == 0) {
        first.push_back(value);
      } else {
        out += ',';
        copy(value);
      }
    }
    if (!r.take('}') || k != keys.size() || keys.empty()) return false;
    if (records == 0) {
      // The keys and the first record's values lead the table.
      out += "[[";
      for (size_t j = 0; j < keys.size(); ++j) {
        if (j) out += ',';
        copy(keys[j]);
      }
      out += ']';
      for (auto v : first) {
        out += ',';
        copy(v);
      }
    }
    ++records;
    if (!r.take(',')) break;
  }
  if (!r.take(']')) return false;
  r.space();
  if (r.i != json.size() || records < 2) return false;
  out += ']';
  return true;
}

}  // namespace kovrel

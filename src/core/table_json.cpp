#include "core/table_json.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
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

// Walks a list of records of one shape, calling visit(column, value) for
// each value in order; the keys are the first record's. False when the text
// is not such a list (or a key is one the page must not set, below).
template <class Visit>
bool walk_records(std::string_view json, std::vector<std::string_view>& keys, Visit&& visit) {
  Reader r{json};
  if (!r.take('[') || !r.at('{')) return false;
  keys.clear();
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
      if (!r.take(':')) return false;
      r.space();
      const size_t value_start = r.i;
      if (!r.value()) return false;
      visit(k, json.substr(value_start, r.i - value_start));
      ++k;
    }
    if (!r.take('}') || k != keys.size() || keys.empty()) return false;
    ++records;
    if (!r.take(',')) break;
  }
  if (!r.take(']')) return false;
  r.space();
  return r.i == json.size() && records >= 2;
}

// A column of few distinct texts (a kind, a stage, a status) goes as the
// index of each value in the column's own list.
constexpr size_t kMaxDictionary = 256;

struct Column {
  bool coded = true;
  std::vector<std::string_view> values;                  // in first-seen order
  std::unordered_map<std::string_view, uint32_t> index;  // once there are many
  uint32_t last = 0;                                     // the index found last

  // The index of `value`, added when new. Most columns hold a handful of
  // texts, often the same as the record before: those are looked at first.
  uint32_t find(std::string_view value) {
    if (last < values.size() && values[last] == value) return last;
    if (values.size() <= kLinearFind) {
      for (uint32_t v = 0; v < values.size(); ++v) {
        if (values[v] == value) return last = v;
      }
    } else if (auto it = index.find(value); it != index.end()) {
      return last = it->second;
    }
    values.push_back(value);
    last = static_cast<uint32_t>(values.size() - 1);
    if (values.size() > kLinearFind) {
      if (index.empty()) {
        for (uint32_t v = 0; v < values.size(); ++v) index.emplace(values[v], v);
      } else {
        index.emplace(value, last);
      }
    }
    return last;
  }

  static constexpr size_t kLinearFind = 16;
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
  std::vector<std::string_view> keys;
  std::vector<Column> columns;
  const bool shaped = walk_records(json, keys, [&](size_t k, std::string_view value) {
    if (k >= columns.size()) columns.resize(k + 1);
    Column& c = columns[k];
    if (!c.coded) return;
    if (value.front() != '"') {
      c.coded = false;
      return;
    }
    c.find(value);
    if (c.values.size() > kMaxDictionary) c.coded = false;
  });
  if (!shaped) return false;
  for (Column& c : columns) {
    if (!c.coded) c.index.clear();
    c.last = 0;
  }

  out += "[[";
  for (size_t j = 0; j < keys.size(); ++j) {
    if (j) out += ',';
    copy(keys[j]);
  }
  out += "],[";
  for (size_t j = 0; j < columns.size(); ++j) {
    if (j) out += ',';
    if (!columns[j].coded) {
      out += '0';
      continue;
    }
    out += '[';
    for (size_t v = 0; v < columns[j].values.size(); ++v) {
      if (v) out += ',';
      copy(columns[j].values[v]);
    }
    out += ']';
  }
  out += ']';
  walk_records(json, keys, [&](size_t k, std::string_view value) {
    out += ',';
    if (columns[k].coded) {
      out += std::to_string(columns[k].find(value));
    } else {
      copy(value);
    }
  });
  out += ']';
  return true;
}

}  // namespace kovrel

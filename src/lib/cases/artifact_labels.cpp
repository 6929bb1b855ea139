#include "lib/cases/artifact_labels.h"

#include <cstdint>

#include "core/json_text.h"
#include "core/text_rules.h"

namespace kovrel {
namespace {

using json_text::kMaxDepth;

// A forward reader that only tells whether what it read was well-formed.
struct Scan {
  const char* p;
  const char* end;

  bool at_end() const { return p >= end; }
  void ws() {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  }
  bool eat(char c) {
    ws();
    if (p < end && *p == c) {
      ++p;
      return true;
    }
    return false;
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool hex4(uint32_t& v) {
    if (end - p < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      int h = hex(*p++);
      if (h < 0) return false;
      v = (v << 4) | static_cast<uint32_t>(h);
    }
    return true;
  }
  // At the opening quote: checks the string and moves past it.
  bool string() {
    ++p;
    for (;;) {
      while (p < end) {
        auto b = static_cast<unsigned char>(*p);
        if (b == '"' || b == '\\' || b < 0x20) break;
        ++p;
      }
      if (p >= end || static_cast<unsigned char>(*p) < 0x20) return false;
      if (*p++ == '"') return true;
      if (p >= end) return false;
      switch (*p++) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp) || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t lo;
            if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
            p += 2;
            if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
          }
          break;
        }
        default:
          return false;
      }
    }
  }

  bool digits() {
    const char* start = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p > start;
  }
  bool number() {
    if (*p == '-') ++p;
    if (p < end && *p == '0') {
      ++p;
    } else if (!digits()) {
      return false;
    }
    if (p < end && *p == '.' && (++p, !digits())) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (!digits()) return false;
    }
    return true;
  }
  bool literal(std::string_view word) {
    if (static_cast<size_t>(end - p) < word.size() || std::string_view(p, word.size()) != word) {
      return false;
    }
    p += word.size();
    return true;
  }

  bool value(int depth) {
    ws();
    if (p >= end) return false;
    switch (*p) {
      case '"':
        return string();
      case 'n':
        return literal("null");
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case '[': {
        if (depth >= kMaxDepth) return false;
        ++p;
        if (eat(']')) return true;
        do {
          if (!value(depth + 1)) return false;
        } while (eat(','));
        return eat(']');
      }
      case '{': {
        if (depth >= kMaxDepth) return false;
        ++p;
        if (eat('}')) return true;
        do {
          ws();
          if (p >= end || *p != '"' || !string() || !eat(':') || !value(depth + 1)) {
            return false;
          }
        } while (eat(','));
        return eat('}');
      }
      default:
        return (*p == '-' || (*p >= '0' && *p <= '9')) && number();
    }
  }
};

// The text of a string that the scan found well-formed; only escaped text
// needs decoding, which the shared reader does.
std::string decoded(std::string_view quoted) {
  if (quoted.find('\\') == std::string_view::npos) {
    return std::string(quoted.substr(1, quoted.size() - 2));
  }
  auto node = json_text::parse(quoted);
  return node ? node->scalar.get<std::string>() : std::string();
}

// The whole text is one object; its labels are filled on the way.
bool read_labels(Scan& s, ArtifactLabels& out) {
  ++s.p;  // the '{' the caller saw
  if (!s.eat('}')) {
    do {
      s.ws();
      const char* key = s.p;
      if (s.at_end() || *s.p != '"' || !s.string()) return false;
      std::string name = decoded({key, s.p});
      std::string* slot = name == "situation_title"  ? &out.title
                          : name == "situation_kind" ? &out.kind
                          : name == "record_kind"    ? &out.record_kind
                                                     : nullptr;
      if (!s.eat(':')) return false;
      s.ws();
      const char* value = s.p;
      if (!s.value(1)) return false;
      if (name == "registry_profile") out.registry_profile = std::string_view(value, s.p);
      if (slot) {  // a later member replaces an earlier one
        *slot = *value == '"' ? decoded({value, s.p}) : std::string();
      }
    } while (s.eat(','));
    if (!s.eat('}')) return false;
  }
  s.ws();
  return s.at_end();
}

}  // namespace

void append_value_without(std::string_view value, std::string_view leave_out, std::string& out) {
  std::string_view text = trim_ws(value);
  if (text.empty() || text.front() != '{') {
    out += text;
    return;
  }
  Scan s{text.data() + 1, text.data() + text.size()};
  out.push_back('{');
  bool first = true;
  if (!s.eat('}')) {
    do {
      s.ws();
      const char* key = s.p;
      if (s.at_end() || *s.p != '"' || !s.string()) break;
      const bool skip = decoded({key, s.p}) == leave_out;
      const char* key_end = s.p;
      if (!s.eat(':')) break;
      s.ws();
      const char* member = s.p;
      if (!s.value(1)) break;
      if (skip) continue;
      if (!first) out.push_back(',');
      first = false;
      out.append(key, key_end);
      out.push_back(':');
      out.append(member, s.p);
    } while (s.eat(','));
  }
  out.push_back('}');
}

ArtifactLabels artifact_labels(std::string_view artifacts_json) {
  std::string_view text = trim_ws(artifacts_json);
  if (text.empty() || text == "{}" || text.front() != '{') return {};
  Scan s{text.data(), text.data() + text.size()};
  ArtifactLabels out;
  if (!read_labels(s, out)) return {};
  out.title = std::string(trim_ws(out.title));
  out.kind = std::string(trim_ws(out.kind));
  return out;
}

}  // namespace kovrel

#include "lib/vault/subject_scan.h"

#include <algorithm>
#include <vector>

#include "core/json_writer.h"
#include "core/utf8.h"
#include "lib/cases/json_scan.h"

namespace kovrel::vault {
namespace {

constexpr std::string_view kRecordKind = R"("record_kind")";
constexpr std::string_view kProfile = R"("registry_profile")";

// A quoted name read by the scan is `plain` when it holds no escape.
bool names(std::string_view quoted, std::string_view plain) {
  if (quoted == plain) return true;
  if (quoted.find('\\') == std::string_view::npos) return false;
  return scanned_string(quoted) == plain.substr(1, plain.size() - 2);
}

// The compact writer over text known well-formed. Each call leaves `c.p`
// after the value it wrote.
struct Compact {
  JsonScan c;
  std::string& out;

  bool string() {
    const char* start = c.p;
    c.string();
    std::string_view quoted(start, c.p);
    // Without an escape the text is what the writer writes: no control
    // character, quote or backslash inside, and valid UTF-8.
    if (quoted.find('\\') == std::string_view::npos) {
      out += quoted;
    } else {
      json_writer::put_string(out, scanned_string(quoted));
    }
    return true;
  }

  // Whole numbers the library keeps as integers and writes back digit for digit.
  bool number() {
    const char* start = c.p;
    c.number();
    std::string_view n(start, c.p);
    const size_t digits = n.size() - (n.front() == '-' ? 1 : 0);
    if (n.find_first_of(".eE") != std::string_view::npos || n == "-0" || digits > 18) return false;
    out += n;
    return true;
  }

  bool literal() {
    const char* start = c.p;
    c.value(0);
    out.append(start, c.p);
    return true;
  }

  bool array() {
    ++c.p;
    out.push_back('[');
    if (!c.eat(']')) {
      bool first = true;
      do {
        if (!first) out.push_back(',');
        first = false;
        if (!value()) return false;
      } while (c.eat(','));
      c.eat(']');
    }
    out.push_back(']');
    return true;
  }

  bool object() {
    struct Member {
      std::string key;
      std::string_view value;
    };
    std::vector<Member> members;
    ++c.p;
    if (!c.eat('}')) {
      do {
        c.ws();
        const char* key = c.p;
        c.string();
        std::string name = scanned_string({key, c.p});
        c.eat(':');
        c.ws();
        const char* v = c.p;
        c.value(0);
        members.push_back({std::move(name), {v, c.p}});
      } while (c.eat(','));
      c.eat('}');
    }
    // The library's object: keys in ascending byte order, the last of
    // repeated keys kept.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.key < b.key; });
    const char* after = c.p;
    out.push_back('{');
    bool first = true;
    for (size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
      if (!first) out.push_back(',');
      first = false;
      json_writer::put_string(out, members[i].key);
      out.push_back(':');
      Compact inner{{members[i].value.data(), members[i].value.data() + members[i].value.size()},
                    out};
      if (!inner.value()) return false;
    }
    out.push_back('}');
    c.p = after;
    return true;
  }

  bool value() {
    c.ws();
    switch (*c.p) {
      case '"':
        return string();
      case '[':
        return array();
      case '{':
        return object();
      case 't':
      case 'f':
      case 'n':
        return literal();
      default:
        return number();
    }
  }
};

}  // namespace

ScannedSubject scan_subject(std::string_view artifacts) {
  using Kind = ScannedSubject::Kind;
  if (!is_valid_utf8(artifacts)) return {};
  JsonScan s{artifacts.data(), artifacts.data() + artifacts.size()};
  std::string_view kind, profile;
  if (!s.eat('{')) return {};
  if (!s.eat('}')) {
    do {
      s.ws();
      const char* key = s.p;
      if (s.at_end() || *s.p != '"' || !s.string()) return {};
      std::string_view name(key, s.p);
      if (!s.eat(':')) return {};
      s.ws();
      const char* value = s.p;
      if (!s.value(1)) return {};
      // The last of repeated keys counts, as in the library's object.
      if (names(name, kRecordKind)) kind = {value, s.p};
      if (names(name, kProfile)) profile = {value, s.p};
    } while (s.eat(','));
    if (!s.eat('}')) return {};
  }
  s.ws();
  if (!s.at_end() || s.wide_number) return {};
  const bool subject =
      !kind.empty() && kind.front() == '"' &&
      (kind == R"("registry_subject")" ||
       (kind.find('\\') != std::string_view::npos && scanned_string(kind) == "registry_subject"));
  if (!subject) return {Kind::other, {}};
  return {Kind::subject, profile, std::max(1, s.deepest)};
}

bool put_compact_value(std::string& out, std::string_view raw) {
  const size_t at = out.size();
  Compact w{{raw.data(), raw.data() + raw.size()}, out};
  if (w.value()) return true;
  out.resize(at);
  return false;
}

}  // namespace kovrel::vault

/*
 * Reads the top level of one JSON object, decoding its keys but passing values on as raw text.
 */
#include "lib/cases/json_scan.h"

namespace kovrel {

std::string scanned_string(std::string_view quoted) {
  if (quoted.find('\\') == std::string_view::npos) {
    return std::string(quoted.substr(1, quoted.size() - 2));
  }
  auto node = json_text::parse(quoted);
  return node ? node->scalar.get<std::string>() : std::string();
}

bool for_each_member(std::string_view text,
                     const std::function<void(const std::string&, std::string_view)>& member) {
  JsonScan s{text.data(), text.data() + text.size()};
  if (!s.eat('{')) return false;
  if (!s.eat('}')) {
    do {
      s.ws();
      const char* key = s.p;
      if (s.at_end() || *s.p != '"' || !s.string()) return false;
      std::string name = scanned_string({key, s.p});
      if (!s.eat(':')) return false;
      s.ws();
      const char* value = s.p;
      // The object itself is depth 0, so its members' values start at 1, keeping the nesting limit
      // the same as for a whole-text scan.
      if (!s.value(1)) return false;
      // The view points into the caller's text and lives only as long as it.
      member(name, std::string_view(value, s.p));
    } while (s.eat(','));
    if (!s.eat('}')) return false;
  }
  s.ws();
  return s.at_end();
}

}  // namespace kovrel

#include "lib/cases/artifact_labels.h"

#include "core/text_rules.h"
#include "lib/cases/json_scan.h"

namespace kovrel {

void append_value_without(std::string_view value, std::string_view leave_out, std::string& out) {
  std::string_view text = trim_ws(value);
  if (text.empty() || text.front() != '{') {
    out += text;
    return;
  }
  JsonScan s{text.data() + 1, text.data() + text.size()};
  out.push_back('{');
  bool first = true;
  if (!s.eat('}')) {
    do {
      s.ws();
      const char* key = s.p;
      if (s.at_end() || *s.p != '"' || !s.string()) break;
      const bool skip = scanned_string({key, s.p}) == leave_out;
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
  ArtifactLabels out;
  const bool whole = for_each_member(text, [&](const std::string& name, std::string_view value) {
    if (name == "registry_profile") out.registry_profile = value;
    std::string* slot = name == "situation_title"  ? &out.title
                        : name == "situation_kind" ? &out.kind
                        : name == "record_kind"    ? &out.record_kind
                                                   : nullptr;
    if (slot)
      *slot = value.front() == '"' ? scanned_string(value) : std::string();  // the last one counts
  });
  if (!whole) return {};
  out.title = std::string(trim_ws(out.title));
  out.kind = std::string(trim_ws(out.kind));
  return out;
}

}  // namespace kovrel

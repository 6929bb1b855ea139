/*
 * Picks named members out of a JSON object's text by scanning it, without building a document.
 * member_texts returns raw value texts in the order of the requested names, while artifact_labels
 * extracts a fixed set of labels. Text that does not start with a brace yields no members in
 * either.
 */
#include "lib/cases/artifact_labels.h"

#include <algorithm>

#include "core/text_rules.h"
#include "lib/cases/json_scan.h"

namespace kovrel {

std::vector<std::string_view> member_texts(std::string_view value,
                                           std::span<const std::string_view> names) {
  // A name that is not found keeps an empty view, so positions still match `names`.
  std::vector<std::string_view> out(names.size());
  std::string_view text = trim_ws(value);
  if (text.empty() || text.front() != '{') return out;
  for_each_member(text, [&](const std::string& name, std::string_view member) {
    const auto at = std::find(names.begin(), names.end(), name);
    if (at != names.end()) out[static_cast<size_t>(at - names.begin())] = member;  // last counts
  });
  return out;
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
    // A later non-string value clears an earlier string:
    // {"situation_title":"A","situation_title":5} leaves the title empty.
    if (slot)
      *slot = value.front() == '"' ? scanned_string(value) : std::string();  // the last one counts
  });
  // A scan that reports false discards even the labels already collected, whereas member_texts
  // keeps what it got.
  if (!whole) return {};
  out.title = std::string(trim_ws(out.title));
  out.kind = std::string(trim_ws(out.kind));
  return out;
}

}  // namespace kovrel

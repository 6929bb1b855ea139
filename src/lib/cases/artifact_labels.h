// The title, kind and record kind of a case, taken from its artifacts text
// for the case list. The list reads every case's whole text on each call, so this is a
// single pass over the bytes that builds no document.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel {

struct ArtifactLabels {
  std::string title, kind, record_kind;
  // The raw text of the top-level `registry_profile` member (the last one
  // when repeated), a view into the text read; empty when there is none.
  std::string_view registry_profile;
};

// The top-level string members `situation_title`, `situation_kind` and
// `record_kind` of a well-formed JSON object (the last of repeated keys
// counts); the title and kind trimmed, the record kind exactly as stored (the
// page compares it whole). Text that is not one well-formed JSON object gives
// all of them empty, as does a member of another type (for the three texts).
ArtifactLabels artifact_labels(std::string_view artifacts_json);

// The raw texts of the top-level members named in `names` of a JSON value
// read by artifact_labels (so known well-formed), in the order of `names`:
// each as written (the last of repeated keys counts, as a JSON reader takes
// it), empty when the member is absent or the value is not an object.
std::vector<std::string_view> member_texts(std::string_view value,
                                           std::span<const std::string_view> names);

}  // namespace kovrel

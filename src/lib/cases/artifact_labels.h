// The title, kind and record kind of a case, taken from its artifacts text
// for the case list. The list reads every case's whole text on each call, so this is a
// single pass over the bytes that builds no document.
#pragma once

#include <string>
#include <string_view>

namespace kovrel {

struct ArtifactLabels {
  std::string title, kind, record_kind;
};

// The top-level string members `situation_title`, `situation_kind` and
// `record_kind` of a well-formed JSON object (the last of repeated keys
// counts); the title and kind trimmed, the record kind exactly as stored (the
// page compares it whole). Text that is not one well-formed JSON object gives
// all three empty, as does a member of another type.
ArtifactLabels artifact_labels(std::string_view artifacts_json);

}  // namespace kovrel

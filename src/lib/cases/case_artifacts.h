// The artifacts text of a case and the de-identified context that the AI
// assistant of the page reads.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/case_records.h"

namespace kovrel {

struct CaseAiContext {
  std::string notes_sanitized;
  std::string y_level;
  std::string x_stage;
  std::string topic_tags;  // the stored JSON array text, not parsed
};
template <>
struct ResultFields<CaseAiContext> {
  static constexpr auto list = std::tuple{field("notes_sanitized", &CaseAiContext::notes_sanitized),
                                          field("y_level", &CaseAiContext::y_level),
                                          field("x_stage", &CaseAiContext::x_stage),
                                          field("topic_tags", &CaseAiContext::topic_tags)};
};

// An artifacts text as it may be stored: trimmed, not empty, and not nested
// deeper than a backup can read back. Every write of a case's artifacts
// checks it here.
std::expected<std::string_view, std::string> storable_artifacts_text(std::string_view text);

std::expected<std::string, std::string> db_get_case_artifacts(const std::string& case_id,
                                                              DbState& state);
std::expected<void, std::string> db_update_case_artifacts(
    const std::string& case_id, const payloads::CaseArtifactsUpdateInput& payload, DbState& state);
// None when no case has the id.
std::expected<std::optional<CaseAiContext>, std::string> db_get_case_ai_context(
    const std::string& case_id, DbState& state);

}  // namespace kovrel

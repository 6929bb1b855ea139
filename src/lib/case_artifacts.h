// The artifacts text of a case and the de-identified context that the AI
// assistant of the page reads.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "lib/json.h"
#include "lib/state.h"
#include "payloads/case_records.h"

namespace kovrel {

struct CaseAiContext {
  std::string notes_sanitized;
  std::string y_level;
  std::string x_stage;
  std::string topic_tags;  // the stored JSON array text, not parsed
};
void to_json(OJson& j, const CaseAiContext& r);

std::expected<std::string, std::string> db_get_case_artifacts(const std::string& case_id,
                                                              DbState& state);
std::expected<void, std::string> db_update_case_artifacts(
    const std::string& case_id, const payloads::CaseArtifactsUpdateInput& payload, DbState& state);
// None when no case has the id.
std::expected<std::optional<CaseAiContext>, std::string> db_get_case_ai_context(
    const std::string& case_id, DbState& state);

}  // namespace kovrel

// Creating and deleting a case: the case row with its participants and its
// case file under the same id. A case may be created with its first
// artifacts text, so a new record is stored whole in one transaction.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/case_records.h"

namespace kovrel {

std::expected<void, std::string> db_insert_case(const std::string& case_id,
                                                const std::string& taxonomy_passport_json,
                                                const std::string& notes_sanitized,
                                                const std::vector<payloads::AliasInput>& aliases,
                                                const std::optional<std::string>& artifacts_json,
                                                DbState& state);
// The most registry subjects one import batch may carry.
inline constexpr size_t kMaxRegistryBatch = 1000;

// What an import batch stored: the number of subjects created, and the
// failure that stopped it (none when every subject was stored).
struct RegistryBatchResult {
  int64_t created = 0;
  std::optional<std::string> error;
};
template <>
struct ResultFields<RegistryBatchResult> {
  static constexpr auto list = std::tuple{field("created", &RegistryBatchResult::created),
                                          field("error", &RegistryBatchResult::error)};
};

// Creates registry subjects in the batch's order, in one transaction (one
// commit), each as db_insert_case would with no participants and the given
// first artifacts (which must mark it a registry subject). A subject that
// fails leaves nothing; those before it stay stored and the batch ends
// there, its text in `error`. A batch that cannot be read, or is over
// kMaxRegistryBatch, stores nothing.
std::expected<RegistryBatchResult, std::string> db_insert_registry_subjects(
    const std::string& taxonomy_passport_json,
    const std::vector<payloads::RegistrySubjectInput>& subjects, DbState& state);

std::expected<void, std::string> db_delete_case(const std::string& case_id, DbState& state);

}  // namespace kovrel

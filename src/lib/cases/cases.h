// Creating and deleting a case: the case row with its participants and its
// case file under the same id. A case may be created with its first
// artifacts text, so a new record is stored whole in one transaction.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "payloads/case_records.h"

namespace kovrel {

std::expected<void, std::string> db_insert_case(const std::string& case_id,
                                                const std::string& taxonomy_passport_json,
                                                const std::string& notes_sanitized,
                                                const std::vector<payloads::AliasInput>& aliases,
                                                const std::optional<std::string>& artifacts_json,
                                                DbState& state);
std::expected<void, std::string> db_delete_case(const std::string& case_id, DbState& state);

}  // namespace kovrel

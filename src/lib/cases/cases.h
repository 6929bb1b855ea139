// Creating and deleting a case: the case row with its participants and its
// case file under the same id.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "core/state.h"
#include "payloads/case_records.h"

namespace kovrel {

std::expected<void, std::string> db_insert_case(const std::string& case_id,
                                                const std::string& taxonomy_passport_json,
                                                const std::string& notes_sanitized,
                                                const std::vector<payloads::AliasInput>& aliases,
                                                DbState& state);
std::expected<void, std::string> db_delete_case(const std::string& case_id, DbState& state);

}  // namespace kovrel

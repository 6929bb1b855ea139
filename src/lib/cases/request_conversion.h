// Turning an open reception request into a case file.
#pragma once

#include <expected>
#include <string>

#include "core/state.h"
#include "payloads/reception_records.h"

namespace kovrel {

// The new case file's id.
std::expected<std::string, std::string> db_convert_request_to_case(
    const std::string& request_id, const payloads::CaseFromRequestInput& case_payload,
    DbState& state);

}  // namespace kovrel

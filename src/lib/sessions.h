// Consultation session records of a case: session 0 is the initial
// (intake) session, later ones are numbered from 1.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "lib/json.h"
#include "lib/state.h"

namespace kovrel {

struct SessionRecord {
  std::string record_id;
  std::string case_id;
  int64_t session_no = 0;
  std::string content_json;  // the stored text, not parsed
  std::string recorded_at;
  std::string created_at;
};
void to_json(OJson& j, const SessionRecord& r);

std::expected<void, std::string> db_add_session_record(const std::string& record_id,
                                                       const std::string& case_id,
                                                       const std::string& content_json,
                                                       bool is_initial, DbState& state);
std::expected<std::vector<SessionRecord>, std::string> db_list_session_records(
    const std::string& case_id, DbState& state);

}  // namespace kovrel

// Consultation session records of a case: session 0 is the initial
// (intake) session, later ones are numbered from 1.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

// The members stand in the order of the list's SELECT, which fills them by position.
struct SessionRecord {
  std::string record_id;
  std::string case_id;
  // Unique within a case, and the first sort key of the list.
  int64_t session_no = 0;
  std::string content_json;  // the stored text, not parsed
  // On insert this gets the same time as created_at, in Unix seconds as text.
  std::string recorded_at;
  std::string created_at;
};
// The names the record's members carry in the answer.
template <>
struct ResultFields<SessionRecord> {
  static constexpr auto list = std::tuple{field("record_id", &SessionRecord::record_id),
                                          field("case_id", &SessionRecord::case_id),
                                          field("session_no", &SessionRecord::session_no),
                                          field("content_json", &SessionRecord::content_json),
                                          field("recorded_at", &SessionRecord::recorded_at),
                                          field("created_at", &SessionRecord::created_at)};
};

// The caller supplies the record id. With is_initial set, a second call for the same case fails
// with "initial session already exists".
std::expected<void, std::string> db_add_session_record(const std::string& record_id,
                                                       const std::string& case_id,
                                                       const std::string& content_json,
                                                       bool is_initial, DbState& state);
// In session order, the initial one first.
std::expected<std::vector<SessionRecord>, std::string> db_list_session_records(
    const std::string& case_id, DbState& state);

}  // namespace kovrel

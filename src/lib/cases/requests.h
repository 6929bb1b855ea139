// Reception requests: one row of request_log per incoming request for help.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/reception_records.h"

namespace kovrel {

// One row as the list answers it. The optional members are the columns that can be null, as they
// are for a request just created.
struct RequestLogEntry {
  std::string id;
  // Unix seconds as text, as are the closing times written by this code.
  std::string received_at;
  // Derived from received_at by week_bucket_for when the request is created.
  std::string week_bucket;
  std::string source;
  std::string subject_shadow_id;
  std::string topic_text;
  std::string urgency;
  std::string status;
  // Set by conversion, or by a status update that brings an id.
  std::optional<std::string> case_id;
  std::optional<std::string> closed_at;
  // Cleared by conversion and by a return to 'open' or 'in_triage'.
  std::optional<std::string> close_reason;
  std::string notes_local;
};
// Pairs each member with its name in the answer; a new member needs an entry here and a column in
// the SELECT of db_list_requests.
template <>
struct ResultFields<RequestLogEntry> {
  static constexpr auto list =
      std::tuple{field("id", &RequestLogEntry::id),
                 field("received_at", &RequestLogEntry::received_at),
                 field("week_bucket", &RequestLogEntry::week_bucket),
                 field("source", &RequestLogEntry::source),
                 field("subject_shadow_id", &RequestLogEntry::subject_shadow_id),
                 field("topic_text", &RequestLogEntry::topic_text),
                 field("urgency", &RequestLogEntry::urgency),
                 field("status", &RequestLogEntry::status),
                 field("case_id", &RequestLogEntry::case_id),
                 field("closed_at", &RequestLogEntry::closed_at),
                 field("close_reason", &RequestLogEntry::close_reason),
                 field("notes_local", &RequestLogEntry::notes_local)};
};

// Answers the new request's id; the request starts as 'open'.
std::expected<std::string, std::string> db_create_request(
    const payloads::RequestCreateInput& payload, DbState& state);
// Without a filter, every request, newest first.
std::expected<json_writer::JsonText, std::string> db_list_requests(
    const std::optional<payloads::RequestListFilter>& filter, DbState& state);
// An id that matches no row is an error, not a silent success.
std::expected<void, std::string> db_update_request_status(
    const std::string& request_id, const payloads::RequestStatusUpdateInput& payload,
    DbState& state);

// Year and Monday-based week of a Unix-seconds text, "YYYY-Www", computed by
// the database.
std::expected<std::string, std::string> week_bucket_for(Connection& conn,
                                                        const std::string& unix_seconds);

}  // namespace kovrel

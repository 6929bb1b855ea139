// Group sessions (`group_sessions`): the specialist's preventive group work.
// The four *_json fields are the page's own JSON texts, stored as sent.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/planning_records.h"

namespace kovrel {

// One stored session, filled by position in db_list_group_sessions; the members must stay in the
// order of its select list.
struct GroupSession {
  std::string session_id;
  std::string title;
  // Kept as text. The list sorts it and the manager dashboard compares it with SQLite dates as
  // text, which follows the calendar for values written YYYY-MM-DD.
  std::string session_date;
  int64_t duration_minutes = 0;
  std::string theme;
  std::string notes;
  std::string plan_text;
  std::string report_text;
  std::string artifacts_json;
  std::string audience_json;
  std::string prevention_link;
  std::string prevention_work_types_json;
  std::string session_tags_json;
  std::string created_at;
  std::string updated_at;
};
// The names under which the members are output; a member added above needs its own entry here.
template <>
struct ResultFields<GroupSession> {
  static constexpr auto list =
      std::tuple{field("session_id", &GroupSession::session_id),
                 field("title", &GroupSession::title),
                 field("session_date", &GroupSession::session_date),
                 field("duration_minutes", &GroupSession::duration_minutes),
                 field("theme", &GroupSession::theme),
                 field("notes", &GroupSession::notes),
                 field("plan_text", &GroupSession::plan_text),
                 field("report_text", &GroupSession::report_text),
                 field("artifacts_json", &GroupSession::artifacts_json),
                 field("audience_json", &GroupSession::audience_json),
                 field("prevention_link", &GroupSession::prevention_link),
                 field("prevention_work_types_json", &GroupSession::prevention_work_types_json),
                 field("session_tags_json", &GroupSession::session_tags_json),
                 field("created_at", &GroupSession::created_at),
                 field("updated_at", &GroupSession::updated_at)};
};

// Fails on a blank title or date or a duration below 1, before anything is written.
std::expected<void, std::string> db_add_group_session(
    const std::string& session_id, const std::string& title, const std::string& session_date,
    int64_t duration_minutes, const std::string& theme, const std::string& notes, DbState& state);

// Returns all sessions, newest session date first, with no limit or period.
std::expected<std::vector<GroupSession>, std::string> db_list_group_sessions(DbState& state);

// Changes the fields present in the payload and leaves the others as stored. An unknown id is
// reported as an error.
std::expected<void, std::string> db_update_group_session(
    const std::string& session_id, const payloads::GroupSessionUpdateInput& payload,
    DbState& state);

}  // namespace kovrel

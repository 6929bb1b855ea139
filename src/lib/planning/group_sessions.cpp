/*
 * Stores, lists and changes group sessions, with one SQL statement for each operation. The two
 * writing functions check their input before they ask for the database, so a rejected call touches
 * no data. An update treats an absent field as "keep what is stored", which lets the page send
 * just what changed.
 */
#include "lib/planning/group_sessions.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/planning/planning_enums.h"
#include "lib/planning/planning_fields.h"

namespace kovrel {
// The audience, artifacts, prevention link, work types and tags are not named in the insert, so a
// new session gets the table's defaults for them until an update sets them.
std::expected<void, std::string> db_add_group_session(
    const std::string& session_id, const std::string& title, const std::string& session_date,
    int64_t duration_minutes, const std::string& theme, const std::string& notes, DbState& state) {
  // Trimmed as the update trims it, so every stored session can be changed.
  auto id = required_id(session_id, "session_id");
  if (!id) return std::unexpected(id.error());
  auto t = trim_ws(title);
  if (t.empty()) return std::unexpected(std::string("title is required"));
  // The least accepted duration is one minute; 0 and negative values are refused, here and in the
  // update.
  if (duration_minutes < 1) {
    return std::unexpected(std::string("duration_minutes must be positive"));
  }
  auto date = trim_ws(session_date);
  if (date.empty()) return std::unexpected(std::string("session_date is required"));
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // One reading of the clock serves both times through ?7, so a new session has equal created_at
    // and updated_at.
    const std::string now = now_unix_text();
    auto added = run_write_with(
        conn,
        "INSERT INTO group_sessions (session_id, title, session_date, duration_minutes, theme, "
        "notes, plan_text, report_text, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '', '', ?7, ?7)",
        failed_as("insert group session"), *id, t, date, duration_minutes, trim_ws(theme),
        trim_ws(notes), now);
    if (!added) return std::unexpected(added.error());
    return {};
  });
}

// The latest session date comes first; sessions of one day follow by last change, then by
// creation.
std::expected<std::vector<GroupSession>, std::string> db_list_group_sessions(DbState& state) {
  return with_db(state, [&](Connection& conn) {
    static constexpr ListTexts kTexts{
        "sqlite prepare group sessions failed: ", "sqlite query group sessions failed: ",
        "sqlite read group session row failed: "};
    return query_list<GroupSession>(
        conn,
        "SELECT session_id, title, session_date, duration_minutes, theme, notes, plan_text, "
        "report_text, artifacts_json, audience_json, prevention_link, prevention_work_types_json, "
        "session_tags_json, created_at, updated_at FROM group_sessions "
        "ORDER BY session_date DESC, updated_at DESC, created_at DESC",
        kTexts, [](RowReader& r) {
          // Filled by position: the select list must keep the member order of GroupSession, where
          // artifacts_json stands before audience_json. Column 3 is the one integer.
          return GroupSession{r.text(0),  r.text(1),  r.text(2),  r.integer(3), r.text(4),
                              r.text(5),  r.text(6),  r.text(7),  r.text(8),    r.text(9),
                              r.text(10), r.text(11), r.text(12), r.text(13),   r.text(14)};
        });
  });
}

// COALESCE takes the new value unless it is NULL, so an absent field keeps the stored one. An
// empty text is a value and not NULL: sending empty notes clears them, while leaving notes out
// keeps them. For the same reason no field can be set to NULL here.
std::expected<void, std::string> db_update_group_session(const std::string& session_id,
                                                         const payloads::GroupSessionUpdateInput& p,
                                                         DbState& state) {
  auto id = required_id(session_id, "session_id");
  if (!id) return std::unexpected(id.error());
  // An absent title passes, but one that is given must hold more than white space.
  if (p.title && is_blank(*p.title)) return std::unexpected(std::string("title is required"));
  if (p.duration_minutes && *p.duration_minutes < 1) {
    return std::unexpected(std::string("duration_minutes must be positive"));
  }
  auto link = check_prevention_link(p.prevention_link);
  if (!link) return std::unexpected(link.error());
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    const std::string now = now_unix_text();
    // updated_at is set even when no other field is given, so such a call still moves the session
    // up among those of its day. The message is for an id that matches no session.
    return found_or(
        run_write_with(
            conn,
            "UPDATE group_sessions SET title = COALESCE(?1, title), "
            "session_date = COALESCE(?2, session_date), "
            "duration_minutes = COALESCE(?3, duration_minutes), theme = COALESCE(?4, theme), "
            "notes = COALESCE(?5, notes), plan_text = COALESCE(?6, plan_text), "
            "report_text = COALESCE(?7, report_text), audience_json = COALESCE(?8, audience_json), "
            "artifacts_json = COALESCE(?9, artifacts_json), "
            "prevention_link = COALESCE(?10, prevention_link), "
            "prevention_work_types_json = COALESCE(?11, prevention_work_types_json), "
            "session_tags_json = COALESCE(?12, session_tags_json), updated_at = ?13 "
            "WHERE session_id = ?14",
            failed_as("update group session"), trimmed_if_given(p.title),
            trimmed_if_given(p.session_date), p.duration_minutes, p.theme, p.notes, p.plan_text,
            p.report_text, p.audience_json, p.artifacts_json, *link, p.prevention_work_types_json,
            p.session_tags_json, now, *id),
        "group session not found");
  });
}

}  // namespace kovrel

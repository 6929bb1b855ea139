/*
 * Adds and lists the session records of a case. An initial session is always inserted as number 0,
 * and the database's unique constraint tells whether the case has one already; other sessions
 * first look up the next number. Content is checked to be JSON but stored as the text received,
 * and the list hands that text back unparsed.
 */
#include "lib/cases/sessions.h"

#include "core/ids.h"
#include "core/json_text.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"

namespace kovrel {

namespace {

// The number after the highest one of the case; 1 when it has none.
std::expected<int64_t, std::string> next_session_no(Connection& conn, const std::string& case_id) {
  auto st = conn.prepare("SELECT MAX(session_no) FROM session_records WHERE case_id = ?1");
  if (!st) return std::unexpected(sql_failed("get session max", st.error()));
  st->bind(1, case_id);
  auto row = st->step();
  if (!row) return std::unexpected(sql_failed("get session max", row.error()));
  // MAX over no rows still yields one row, holding NULL, so the null test is what catches a case
  // without sessions. A case with only session 0 gets 1; one with sessions 0, 1 and 4 gets 5, so
  // gaps are not filled.
  if (!*row || st->is_null(0)) return 1;
  return st->int64(0) + 1;
}

// The clash that means "this case already has session 0": the pair
// (case_id, session_no), not the record id.
bool is_initial_clash(const std::string& cause) {
  return cause.find("UNIQUE") != std::string::npos &&
         cause.find("session_records.session_no") != std::string::npos;
}

}  // namespace

std::expected<void, std::string> db_add_session_record(const std::string& record_id,
                                                       const std::string& case_id,
                                                       const std::string& content_json,
                                                       bool is_initial, DbState& state) {
  // The parse result is dropped; only its success matters.
  if (auto ok = json_text::parse(content_json); !ok) {
    return std::unexpected("invalid session JSON: " + ok.error());
  }
  return with_db(state, [&](Connection& conn) -> Status {
    std::string now = now_unix_text();
    int64_t session_no = 0;
    if (!is_initial) {
      auto next = next_session_no(conn, case_id);
      if (!next) return std::unexpected(next.error());
      session_no = *next;
    }
    static constexpr std::string_view kSql =
        "INSERT INTO session_records (record_id, case_id, session_no, content_json, "
        "recorded_at, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
    auto n = run_write(
        conn, kSql,
        [&](Statement& st) {
          st.bind(1, record_id).bind(2, case_id).bind(3, session_no).bind(4, content_json);
          st.bind(5, now).bind(6, now);
        },
        [&](const std::string& cause) {
          // Only an initial insert gets the friendly text; a number clash of a later session is
          // reported as an ordinary insert failure.
          if (is_initial && is_initial_clash(cause))
            return std::string("initial session already exists");
          return sql_failed("insert session record", cause);
        });
    if (!n) return std::unexpected(n.error());
    return {};
  });
}

std::expected<std::vector<SessionRecord>, std::string> db_list_session_records(
    const std::string& case_id, DbState& state) {
  static constexpr std::string_view kSql =
      "SELECT record_id, case_id, session_no, content_json, recorded_at, created_at "
      "FROM session_records WHERE case_id = ?1 ORDER BY session_no ASC, recorded_at ASC";
  static constexpr ListTexts kTexts{
      "sqlite prepare session list failed: ", "sqlite query session list failed: ",
      "sqlite read session row failed: "};
  return with_db(state, [&](Connection& conn) {
    return query_list<SessionRecord>(
        conn, kSql, kTexts,
        [](RowReader& st) {
          // Columns are read by position, so the SELECT list and the member order of SessionRecord
          // must change together.
          return SessionRecord{st.text(0), st.text(1), st.integer(2),
                               st.text(3), st.text(4), st.text(5)};
        },
        case_id);
  });
}

}  // namespace kovrel

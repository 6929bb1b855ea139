/*
 * Creates, lists and updates the individual plans of a case. Title, description and status are
 * checked before the database is opened; the write and its audit entry then go together, so a plan
 * does not change without a record of it. A plan begins as a draft with only its title and
 * description, and the longer texts arrive through later updates. Its updated_at sets its place in
 * the list.
 */
#include "lib/cases/iprs.h"

#include <optional>

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/cases/value_sets.h"

namespace kovrel {

namespace {

// The case must exist before its plan: a broken foreign key is reported as an unknown case.
const auto map_ipr_insert_error =
    failed_unless("FOREIGN KEY", "case_id does not exist", "insert iprs");

}  // namespace

// Creates a draft plan for a case and returns its new id.
std::expected<std::string, std::string> db_create_ipr(const payloads::IprCreateInput& payload,
                                                      DbState& state) {
  auto title = require_text(payload.title, "title", 200);
  if (!title) return std::unexpected(title.error());
  auto description = optional_text(payload.description, "description", 4000);
  if (!description) return std::unexpected(description.error());
  auto case_id = require_text(payload.case_id, "case_id", 128);
  if (!case_id) return std::unexpected(case_id.error());

  return with_db(state, [&](Connection& conn) {
    // The audit entry below names this id, so it is made before the insert.
    std::string id = new_id();
    std::string now = now_unix_text();
    return with_audit(
        conn, {"insert", "iprs", id}, [&]() -> std::expected<std::string, std::string> {
          // ?5 fills both created_at and updated_at, so they start out equal. Columns not named
          // here take the table's defaults.
          static constexpr std::string_view kSql =
              "INSERT INTO iprs (id, case_id, title, description, status, created_at, updated_at) "
              "VALUES (?1, ?2, ?3, ?4, 'draft', ?5, ?5)";
          auto n = run_write(
              conn, kSql,
              [&](Statement& st) {
                st.bind(1, id).bind(2, *case_id).bind(3, *title).bind(4, *description).bind(5, now);
              },
              map_ipr_insert_error);
          if (!n) return std::unexpected(n.error());
          return id;
        });
  });
}

std::expected<std::vector<Ipr>, std::string> db_list_iprs(const std::string& case_id,
                                                          DbState& state) {
  // Latest change first, with the id settling ties. Adding, changing or deleting a step also moves
  // the plan's updated_at, so work on steps brings a plan forward in this list.
  static constexpr std::string_view kSql =
      "SELECT id, case_id, title, description, status, plan_text, report_text, artifacts_json, "
      "audience_json, session_tags_json, created_at, updated_at FROM iprs WHERE case_id = ?1 "
      "ORDER BY updated_at DESC, id";
  static constexpr ListTexts kTexts{
      "sqlite prepare list_iprs failed: ", "sqlite list_iprs query failed: ",
      "sqlite list_iprs row failed: "};
  return with_db(state, [&](Connection& conn) {
    return query_list<Ipr>(
        conn, kSql, kTexts,
        [](RowReader& st) {
          // The twelve columns are matched to members by position alone, and all are read as text,
          // so a swapped pair would still compile.
          return Ipr{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4),  st.text(5),
                     st.text(6), st.text(7), st.text(8), st.text(9), st.text(10), st.text(11)};
        },
        case_id);
  });
}

// Changes the given fields of a plan and keeps the others.
std::expected<void, std::string> db_update_ipr(const std::string& ipr_id,
                                               const payloads::IprUpdateInput& payload,
                                               DbState& state) {
  // Hold the checked texts. Left empty, they are bound as NULL, which the statement takes as
  // "keep".
  std::optional<std::string> title, description;
  if (payload.title) {
    auto t = require_text(*payload.title, "title", 200);
    if (!t) return std::unexpected(t.error());
    title = std::move(*t);
  }
  if (payload.description) {
    auto d = optional_text(payload.description, "description", 4000);
    if (!d) return std::unexpected(d.error());
    description = std::move(*d);
  }
  if (payload.status) {
    if (auto s = check_one_of(*payload.status, kIprStatuses, "ipr status"); !s) return s;
  }
  // With no field given the call succeeds without opening the database, so updated_at does not
  // move. A new payload field must be added to this test too, or an update carrying it alone would
  // be dropped.
  if (!payload.title && !payload.description && !payload.status && !payload.plan_text &&
      !payload.report_text && !payload.artifacts_json && !payload.audience_json &&
      !payload.session_tags_json) {
    return {};
  }

  return with_db(state, [&](Connection& conn) {
    std::string now = now_unix_text();
    return in_transaction(conn, [&]() -> Status {
      // NULL keeps the stored value, so no column can be set back to NULL here. An empty text is
      // not NULL and does replace what is stored.
      static constexpr std::string_view kSql =
          "UPDATE iprs SET title = COALESCE(?1, title), description = COALESCE(?2, description), "
          "status = COALESCE(?3, status), plan_text = COALESCE(?4, plan_text), "
          "report_text = COALESCE(?5, report_text), "
          "artifacts_json = COALESCE(?6, artifacts_json), "
          "audience_json = COALESCE(?7, audience_json), "
          "session_tags_json = COALESCE(?8, session_tags_json), updated_at = ?9 WHERE id = ?10";
      auto n = run_write(
          conn, kSql,
          [&](Statement& st) {
            st.bind(1, title).bind(2, description).bind(3, payload.status);
            st.bind(4, payload.plan_text).bind(5, payload.report_text);
            st.bind(6, payload.artifacts_json).bind(7, payload.audience_json);
            st.bind(8, payload.session_tags_json).bind(9, now).bind(10, ipr_id);
          },
          failed_as("update iprs"));
      if (!n) return std::unexpected(n.error());
      // No row matched the id. The error ends the transaction before an audit entry is written.
      if (*n == 0) return std::unexpected(std::string("ipr not found"));
      // Any given status makes this a "status_change", whatever else changes with it. The details
      // object is empty: the entry does not say which fields changed.
      return write_audit_log(conn, payload.status ? "status_change" : "update", "iprs", ipr_id,
                             Json::object());
    });
  });
}

}  // namespace kovrel

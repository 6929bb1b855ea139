/*
 * Checks the payload, then turns one request into a case inside a single in_transaction call. The
 * request is read first and refused if it is already finished; then the case rows are inserted
 * under one new id, and the request is marked converted and given that id. Two audit entries close
 * the sequence, one for each side of the link. An error at one step is returned from the
 * transaction body before the later steps run.
 */
#include "lib/cases/request_conversion.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/sql_rows.h"
#include "lib/cases/value_sets.h"

namespace kovrel {
namespace {

struct RequestHead {
  std::string status, subject_shadow_id;
};

// "request not found" only when no row matched; an engine failure says so.
std::expected<RequestHead, std::string> read_request(Connection& conn,
                                                     const std::string& request_id) {
  auto st = conn.prepare("SELECT status, subject_shadow_id FROM request_log WHERE id = ?1");
  if (!st) return std::unexpected(sql_failed("read request", st.error()));
  st->bind(1, request_id);
  auto row = st->step();
  if (!row) return std::unexpected(sql_failed("read request", row.error()));
  // step() answers in two layers: the outer one is the engine's success, the inner bool says
  // whether a row came. Both must be tested before a column is read.
  if (!*row) return std::unexpected(std::string("request not found"));
  return RequestHead{st->text(0), st->text(1)};
}

}  // namespace

std::expected<std::string, std::string> db_convert_request_to_case(
    const std::string& request_id, const payloads::CaseFromRequestInput& case_payload,
    DbState& state) {
  // A missing task kind becomes "other", itself a member of kTaskKinds, so the default passes the
  // same check as a sent value. The payload checks come before with_db, so a bad payload is
  // refused without a query.
  std::string task_kind = case_payload.primary_task_kind.value_or("other");
  if (auto k = check_one_of(task_kind, kTaskKinds, "primary_task_kind"); !k) {
    return std::unexpected(k.error());
  }
  auto notes = optional_text(case_payload.notes_local, "notes_local", 8000);
  if (!notes) return std::unexpected(notes.error());
  auto child_name = optional_text(case_payload.child_full_name_enc, "child_full_name_enc", 256);
  if (!child_name) return std::unexpected(child_name.error());

  return with_db(state, [&](Connection& conn) {
    return in_transaction(conn, [&]() -> std::expected<std::string, std::string> {
      auto request = read_request(conn, request_id);
      if (!request) return std::unexpected(request.error());
      // Only 'open' and 'in_triage' requests get past these two tests. Without them a second call
      // would insert another case and overwrite the link to the first.
      if (request->status == "converted_to_case") {
        return std::unexpected(std::string("request already converted to case"));
      }
      if (request->status == "closed_without_case") {
        return std::unexpected(std::string("request is closed without case"));
      }
      std::string case_id = new_id();
      // One timestamp serves opened_at, the problem's `since` and the request's closed_at, so the
      // three are equal.
      std::string now = now_unix_text();

      // With no child name in the payload, the request's subject_shadow_id is stored in the name
      // column instead.
      const std::string& name = child_name->empty() ? request->subject_shadow_id : *child_name;
      auto run = [&](std::string_view operation, std::string_view sql, auto&& bind) {
        return run_write(conn, sql, bind, failed_as(operation));
      };
      // The case_files row goes in first, since the rows after it carry its id. Each later step
      // runs only while `s` holds success, so the first failure skips the remaining writes and its
      // text is the one returned.
      auto s = run("insert case_files",
                   "INSERT INTO case_files (id, opened_at, archived_at, status, locale, "
                   "lead_specialist_id, primary_task_kind, notes_local) "
                   "VALUES (?1, ?2, NULL, 'active', 'ru', 1, ?3, ?4)",
                   [&](Statement& st) {
                     st.bind(1, case_id).bind(2, now).bind(3, task_kind).bind(4, *notes);
                   });
      if (s) {
        s = run("insert case_pii",
                "INSERT INTO case_pii (case_id, child_full_name_enc, child_dob, child_sex, "
                "contacts, addresses, parents, documents) "
                "VALUES (?1, ?2, NULL, 'unspecified', '[]', '[]', '[]', '[]')",
                [&](Statement& st) { st.bind(1, case_id).bind(2, name); });
      }
      if (s) {
        s = run("insert case_problems",
                "INSERT INTO case_problems (id, case_id, task_kind, since, until, notes_local) "
                "VALUES (?1, ?2, ?3, ?4, NULL, '')",
                [&](Statement& st) {
                  st.bind(1, new_id()).bind(2, case_id).bind(3, task_kind).bind(4, now);
                });
      }
      if (s) {
        s = run("insert case_subject_categories",
                "INSERT INTO case_subject_categories (case_id, category, is_primary) "
                "VALUES (?1, 'normal', 1)",
                [&](Statement& st) { st.bind(1, case_id); });
      }
      if (s) {
        // The row was read in this transaction: the count is not looked at.
        s = run("update request_log on convert",
                "UPDATE request_log SET status = 'converted_to_case', case_id = ?1, "
                "closed_at = ?2, close_reason = NULL WHERE id = ?3",
                [&](Statement& st) { st.bind(1, case_id).bind(2, now).bind(3, request_id); });
      }
      if (!s) return std::unexpected(s.error());
      if (auto a =
              write_audit_log(conn, "insert", "case_files", case_id, {{"request_id", request_id}});
          !a) {
        return std::unexpected(a.error());
      }
      // The second entry names the case id, as the first names the request id, so the link can be
      // followed from either record.
      Json fields = {{"case_id", {{"new", case_id}}}, {"status", {{"new", "converted_to_case"}}}};
      if (auto a = write_audit_log(conn, "status_change", "request_log", request_id, fields); !a) {
        return std::unexpected(a.error());
      }
      return case_id;
    });
  });
}

}  // namespace kovrel

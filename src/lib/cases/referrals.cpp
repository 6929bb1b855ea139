/*
 * Writes and reads rows of the referrals table: one call inserts a referral, one lists them for a
 * single case or for all, and one moves a referral to another status. Both writers check their
 * input before they ask for the database, so a bad value is reported without touching it. Each of
 * them also leaves an audit entry, the insert through with_audit and the status change by its own
 * call inside a transaction. Failures come back as error text in std::expected, and the first one
 * ends the call.
 */
#include "lib/cases/referrals.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/cases/value_sets.h"

namespace kovrel {

namespace {

// SQLite's foreign key error does not say which reference failed, so the message names both
// columns that the insert takes from the caller.
const auto map_referral_insert_error =
    failed_unless("FOREIGN KEY", "case_id or request_id does not exist", "insert referrals");

// The checked fields of a new referral, in the order they are checked.
struct ReferralFields {
  // referred_to has no member here, because it is checked but not changed and the insert binds it
  // straight from the payload.
  std::string case_id, reason_text, referred_to_name, urgency;
  std::optional<std::string> follow_up_at;
  std::string notes_local;
  std::optional<std::string> request_id;
};

// Stops at the first field that fails, so a payload with several bad fields reports only the
// earliest in this order. Values are moved out of each result only after its error has been ruled
// out.
std::expected<ReferralFields, std::string> check_referral(const payloads::ReferralCreateInput& p) {
  ReferralFields f;
  auto case_id = require_text(p.case_id, "case_id", 128);
  if (!case_id) return std::unexpected(case_id.error());
  f.case_id = std::move(*case_id);
  if (auto t = check_one_of(p.referred_to, kReferralTargets, "referred_to"); !t) {
    return std::unexpected(t.error());
  }
  auto reason = require_text(p.reason_text, "reason_text", 4000);
  if (!reason) return std::unexpected(reason.error());
  f.reason_text = std::move(*reason);
  auto name = optional_text(p.referred_to_name, "referred_to_name", 256);
  if (!name) return std::unexpected(name.error());
  f.referred_to_name = std::move(*name);
  // The default goes through the same check as a supplied value, so "normal" has to stay a member
  // of kUrgencies or every referral without an urgency would be refused.
  f.urgency = p.urgency.value_or("normal");
  if (auto u = check_one_of(f.urgency, kUrgencies, "referral urgency"); !u) {
    return std::unexpected(u.error());
  }
  auto follow_up = check_optional_date(p.follow_up_at);
  if (!follow_up) return std::unexpected(follow_up.error());
  f.follow_up_at = std::move(*follow_up);
  auto notes = optional_text(p.notes_local, "notes_local", 4000);
  if (!notes) return std::unexpected(notes.error());
  f.notes_local = std::move(*notes);
  // A blank request_id counts as absent and leaves the optional empty, instead of failing
  // require_text or being stored as a reference to a request.
  if (p.request_id && !is_blank(*p.request_id)) {
    auto r = require_text(*p.request_id, "request_id", 128);
    if (!r) return std::unexpected(r.error());
    f.request_id = std::move(*r);
  }
  return f;
}

}  // namespace

std::expected<std::string, std::string> db_create_referral(
    const payloads::ReferralCreateInput& payload, DbState& state) {
  auto f = check_referral(payload);
  if (!f) return std::unexpected(f.error());
  return with_db(state, [&](Connection& conn) {
    // The id is made before the insert because the audit entry and the row must carry the same
    // one, and it is also what the caller gets back.
    std::string id = new_id();
    std::string now = now_unix_text();
    return with_audit(
        conn, {"insert", "referrals", id}, [&]() -> std::expected<std::string, std::string> {
          // A new referral starts as 'pending' whatever the payload holds. ?8 is used three times,
          // so referred_at, created_at and updated_at begin with the same value.
          static constexpr std::string_view kSql =
              "INSERT INTO referrals (id, case_id, request_id, referred_to, referred_to_name, "
              "reason_text, urgency, status, referred_at, follow_up_at, notes_local, created_at, "
              "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'pending', ?8, ?9, ?10, ?8, ?8)";
          auto n = run_write(
              conn, kSql,
              [&](Statement& st) {
                st.bind(1, id)
                    .bind(2, f->case_id)
                    .bind(3, f->request_id)
                    .bind(4, payload.referred_to);
                st.bind(5, f->referred_to_name).bind(6, f->reason_text).bind(7, f->urgency);
                st.bind(8, now).bind(9, f->follow_up_at).bind(10, f->notes_local);
              },
              map_referral_insert_error);
          if (!n) return std::unexpected(n.error());
          return id;
        });
  });
}

std::expected<std::vector<Referral>, std::string> db_list_referrals(
    const std::optional<std::string>& case_id, DbState& state) {
  static constexpr std::string_view kColumns =
      "SELECT id, case_id, request_id, referred_to, referred_to_name, reason_text, urgency, "
      "status, referred_at, follow_up_at, notes_local, created_at, updated_at FROM referrals";
  static constexpr ListTexts kTexts{
      "sqlite prepare list_referrals failed: ", "sqlite list_referrals query failed: ",
      "sqlite list_referrals row failed: "};
  // The lock comes first here: a blank id is reported only with an open database.
  return with_db(state, [&](Connection& conn) -> std::expected<std::vector<Referral>, std::string> {
    std::optional<std::string> id;
    if (case_id) {
      auto t = require_text(*case_id, "case_id", 128);
      if (!t) return std::unexpected(t.error());
      id = std::move(*t);
    }
    std::string sql(kColumns);
    if (id) sql += " WHERE case_id = ?1";
    // The id breaks ties between referrals with equal referred_at, which keeps their order the
    // same from one call to the next.
    sql += " ORDER BY referred_at DESC, id";
    auto st = conn.prepare(sql);
    // read_rows gets a statement that is already prepared, so the prefix for a prepare failure is
    // added here.
    if (!st) return std::unexpected(std::string(kTexts.prepare) + st.error());
    // Without a case id the SQL has no ?1, so the bind must follow the same condition as the WHERE
    // clause.
    if (id) st->bind(1, *id);
    return read_rows<Referral>(*st, kTexts, [](RowReader& r) {
      // The indexes follow the SELECT list and the values fill Referral in member order, so all
      // three must change together. Most members are strings, and two swapped ones would still
      // compile.
      return Referral{r.text(0),  r.text(1),  r.opt_text(2), r.text(3), r.text(4),
                      r.text(5),  r.text(6),  r.text(7),     r.text(8), r.opt_text(9),
                      r.text(10), r.text(11), r.text(12)};
    });
  });
}

std::expected<void, std::string> db_update_referral_status(
    const std::string& referral_id, const payloads::ReferralStatusUpdateInput& payload,
    DbState& state) {
  if (auto s = check_one_of(payload.status, kReferralStatuses, "referral status"); !s) return s;
  auto notes = optional_text(payload.notes_local, "notes_local", 4000);
  if (!notes) return std::unexpected(notes.error());

  return with_db(state, [&](Connection& conn) {
    std::string now = now_unix_text();
    return in_transaction(conn, [&]() -> Status {
      // Empty notes keep the stored text, so this call can replace notes but not clear them.
      static constexpr std::string_view kSql =
          "UPDATE referrals SET status = ?1, notes_local = CASE WHEN ?2 = '' THEN notes_local "
          "ELSE ?2 END, updated_at = ?3 WHERE id = ?4";
      auto n = run_write(
          conn, kSql,
          [&](Statement& st) {
            st.bind(1, payload.status).bind(2, *notes).bind(3, now).bind(4, referral_id);
          },
          failed_as("update referrals"));
      if (!n) return std::unexpected(n.error());
      // An unknown id updates no row, and returning here keeps an audit entry from being written
      // for it.
      if (*n == 0) return std::unexpected(std::string("referral not found"));
      // The entry holds just the new status, as in {"status": {"new": "X"}} for a payload status
      // X; changed notes are not part of it.
      Json fields = {{"status", {{"new", payload.status}}}};
      return write_audit_log(conn, "status_change", "referrals", referral_id, fields);
    });
  });
}

}  // namespace kovrel

// Shared set-up for the case-work tests: cases, requests and a switch that
// makes every audit row fail.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ids.h"
#include "support/test_db.h"

namespace kovrel::testing {

// The adjacent raw strings join into one JSON object. Tests expect its "X2", "Y2_Risk" and topic
// tags back from the lists and the AI context, so a change here changes their expected texts.
inline const std::string kPassport =
    R"({"x_stage":"X2","y_level":"Y2_Risk","m_modality":["M4_Social","M3"],)"
    R"("executor_role":"psychologist","org_scale":"Individual",)"
    R"("topic_tags":["cyberbullying","self_harm"],"category_key":"k1"})";

inline Json alias(const std::string& id, const std::string& role, int64_t no,
                  const std::string& name) {
  return {{"alias_id", id}, {"role", role}, {"role_no", no}, {"real_name", name}};
}

// With no aliases the vector becomes an empty JSON array, not null, so the "aliases" key always
// holds a list.
inline Json case_args(const std::string& id, std::vector<Json> aliases = {},
                      const std::string& passport = kPassport, const std::string& notes = "n") {
  return {{"caseId", id},
          {"taxonomyPassportJson", passport},
          {"notesSanitized", notes},
          {"aliases", Json(std::move(aliases))}};
}

inline void insert_case(TestDb& t, const std::string& id, std::vector<Json> aliases = {}) {
  t.ok("db_insert_case", case_args(id, std::move(aliases)));
}

inline std::string create_request(TestDb& t, Json payload = Json::object()) {
  // The caller's members override these defaults one by one: {"source": "parent"} replaces the
  // source and keeps the topic text.
  Json p = {{"source", "teacher"}, {"topic_text", "Конфликт на перемене"}};
  p.update(payload);
  return t.ok("db_create_request", {{"payload", p}}).get<std::string>();
}

inline std::string convert(TestDb& t, const std::string& request_id,
                           Json payload = Json::object()) {
  return t.ok("db_convert_request_to_case", {{"requestId", request_id}, {"casePayload", payload}})
      .get<std::string>();
}

inline std::string create_ipr(TestDb& t, const std::string& case_id,
                              const std::string& title = "План") {
  return t.ok("db_create_ipr", {{"payload", {{"case_id", case_id}, {"title", title}}}})
      .get<std::string>();
}

inline std::string add_step(TestDb& t, const std::string& ipr_id,
                            const std::string& title = "Шаг") {
  return t.ok("db_add_ipr_step", {{"payload", {{"ipr_id", ipr_id}, {"title", title}}}})
      .get<std::string>();
}

// Every later audit row fails with "audit refused" (a temporary trigger of
// this connection; the schema is untouched).
inline void refuse_audit(TestDb& t) {
  // RAISE(ABORT) undoes only the failing statement, so undoing the earlier writes of a command is
  // left to its own transaction. Call allow_audit before calling this again, since a trigger of
  // this name can exist only once.
  t.exec(
      "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_log "
      "BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
}
inline void allow_audit(TestDb& t) { t.exec("DROP TRIGGER temp.refuse_audit"); }
// The text after the colon is the trigger's RAISE message, so the two must change together.
inline const std::string kAuditRefused = "sqlite insert audit_log failed: audit refused";

// Every row of a query as text, for before/after comparisons.
inline std::string query_rows(TestDb& t, const std::string& sql) {
  auto st = t.conn().prepare(sql).value();
  std::string out;
  while (st.step().value()) {
    // A null prints as "<null>", which keeps it apart from an empty text: the row ("c1", NULL, "")
    // reads "c1|<null>||".
    for (int c = 0; c < st.column_count(); ++c)
      out += (st.is_null(c) ? "<null>" : st.text(c)) + "|";
    out += "\n";
  }
  return out;
}
// `table` may carry a WHERE clause.
inline std::string table_rows(TestDb& t, const std::string& table) {
  // The argument lands between FROM and ORDER BY, which is why a WHERE clause fits. The rowid
  // order makes two readings comparable.
  return query_rows(t, "SELECT * FROM " + table + " ORDER BY rowid");
}

inline ::testing::AssertionResult starts_with(const std::string& text, const std::string& prefix) {
  if (text.starts_with(prefix)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text << "\ndoes not start with\n" << prefix;
}

// A clock that moves only when told to.
struct FixedClock {
  explicit FixedClock(int64_t start) { set(start); }
  // Gives up the fixed time at the end of the scope, so it does not carry over into the next test.
  ~FixedClock() { set_fixed_now(std::nullopt); }
  void set(int64_t s) {
    now = s;
    set_fixed_now(s);
  }
  // From a start of 1000, one tick gives 1001; writes made between two ticks share a stamp.
  void tick() { set(now + 1); }
  int64_t now;
};

}  // namespace kovrel::testing

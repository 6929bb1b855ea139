// Every audited write and its audit row commit together: a failing audit row
// leaves the database as it was, and a retry then makes exactly one change.
#include <functional>

#include "case_fixtures.h"

namespace kovrel {
namespace {

using namespace testing;

// Joins every row of the listed tables, in rowid order, under a heading for each table. Two equal
// snapshots therefore mean that no row of these tables was added, changed or removed between them.
// Because audit_log is in the list, a stray audit row shows up as a difference too.
std::string snapshot(TestDb& t) {
  std::string out;
  for (const char* table :
       {"cases", "pd_aliases", "case_files", "case_pii", "case_problems", "case_subject_categories",
        "iprs", "ipr_steps", "request_log", "referrals", "audit_log"}) {
    out += std::string(table) + ":\n" + table_rows(t, table);
  }
  return out;
}

struct Audited {
  const char* command;
  std::function<Json(TestDb&)> prepare;  // fixtures; returns the call's arguments
  int audit_rows;                        // written by one successful call
};

TEST(AuditedWrites, FailingAuditRowRollsTheWriteBack) {
  const Audited cases[] = {
      {"db_create_ipr",
       [](TestDb& t) {
         insert_case(t, "c1");
         return Json{{"payload", {{"case_id", "c1"}, {"title", "T"}}}};
       },
       1},
      {"db_update_ipr",
       [](TestDb& t) {
         insert_case(t, "c1");
         return Json{{"iprId", create_ipr(t, "c1")}, {"payload", {{"status", "active"}}}};
       },
       1},
      {"db_add_ipr_step",
       [](TestDb& t) {
         insert_case(t, "c1");
         return Json{{"payload", {{"ipr_id", create_ipr(t, "c1")}, {"title", "S"}}}};
       },
       1},
      {"db_update_ipr_step",
       [](TestDb& t) {
         insert_case(t, "c1");
         return Json{{"stepId", add_step(t, create_ipr(t, "c1"))},
                     {"payload", {{"status", "completed"}}}};
       },
       1},
      {"db_delete_ipr_step",
       [](TestDb& t) {
         insert_case(t, "c1");
         return Json{{"stepId", add_step(t, create_ipr(t, "c1"))}};
       },
       1},
      {"db_create_request",
       [](TestDb&) {
         return Json{{"payload", {{"source", "parent"}, {"topic_text", "x"}}}};
       },
       1},
      {"db_update_request_status",
       [](TestDb& t) {
         return Json{{"requestId", create_request(t)},
                     {"payload", {{"status", "closed_without_case"}, {"close_reason", "r"}}}};
       },
       1},
      {"db_create_referral",
       [](TestDb& t) {
         insert_case(t, "c1");
         return Json{
             {"payload", {{"case_id", "c1"}, {"referred_to", "other"}, {"reason_text", "r"}}}};
       },
       1},
      {"db_update_referral_status",
       [](TestDb& t) {
         insert_case(t, "c1");
         std::string id = t.ok(
             "db_create_referral",
             {{"payload", {{"case_id", "c1"}, {"referred_to", "other"}, {"reason_text", "r"}}}});
         return Json{{"referralId", id}, {"payload", {{"status", "sent"}, {"notes_local", "n"}}}};
       },
       1},
      {"db_convert_request_to_case",
       [](TestDb& t) {
         // A conversion is expected to write two audit rows, where the other commands in this
         // table write one.
         return Json{{"requestId", create_request(t)}, {"casePayload", Json::object()}};
       },
       2},
      {"db_delete_case",
       [](TestDb& t) {
         // The case gets a participant and an IPR, so a refused delete must leave these rows
         // standing as well as the case itself.
         insert_case(t, "c1", {alias("a", "student", 1, "x")});
         create_ipr(t, "c1");
         return Json{{"caseId", "c1"}};
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // A fresh database for each command lets every prepare step reuse the id "c1" and keeps one
    // command's rows out of the next one's counts.
    TestDb t;
    // The fixtures must run before refuse_audit, because helpers such as create_ipr go through
    // audited commands themselves and would fail.
    Json args = c.prepare(t);
    std::string before = snapshot(t);
    // Counted after the fixtures, so their own audit rows do not enter the difference checked at
    // the end.
    int64_t audits = t.count("SELECT count(*) FROM audit_log");

    refuse_audit(t);
    EXPECT_EQ(t.err(c.command, args), kAuditRefused);
    EXPECT_EQ(snapshot(t), before);

    allow_audit(t);
    // The retry uses the same arguments, so it succeeds only if the refused attempt left nothing
    // behind that gets in its way.
    t.ok(c.command, args);
    // For the conversion, a database with n audit rows after set-up must now hold n + 2; a row
    // left over from the refused attempt would make it more.
    EXPECT_EQ(t.count("SELECT count(*) FROM audit_log"), audits + c.audit_rows);
  }
}

}  // namespace
}  // namespace kovrel

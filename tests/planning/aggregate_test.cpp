// The eight counts uploaded for a period, each from its own table.
#include <gtest/gtest.h>

#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Returns the raw reply text, so the comparisons below also fix the order of the keys and the
// spacing. The check is an EXPECT, so after a failed call the error text still goes on to be
// compared.
std::string aggregate(TestDb& db, const std::string& start, const std::string& end) {
  Reply r = db.call("db_aggregate_metrics", {{"periodStart", start}, {"periodEnd", end}});
  EXPECT_TRUE(r.ok) << r.text;
  return r.text;
}

// A week of 2024-05-25 .. 2024-05-31 with one of each thing just inside
// and just outside it: every figure comes from its own table and period.
TEST(Aggregate, EachFigureFromItsOwnTableAndPeriod) {
  FixedNow now(utc("2024-06-10 00:00:00"));
  TestDb db;
  seed_case(db, "old", "X1_Intake", utc("2024-01-01 00:00:00"));
  seed_case(db, "new1", "X1_Intake", utc("2024-05-25 00:00:00"));
  // Archived and created in the last second of the week: it counts among all cases and the new
  // ones, but not the active ones.
  seed_case(db, "new2", "X1_Intake", utc("2024-05-31 23:59:59"), "other", "archived");
  seed_case(db, "later", "X1_Intake", utc("2024-06-01 00:00:00"));
  // Cases in work are the situations, whenever created; a registry card is none.
  db.exec(
      "UPDATE cases SET case_artifacts_json = CASE WHEN case_id = 'new1' "
      "THEN '{\"record_kind\":\"registry_subject\"}' ELSE '{\"record_kind\":\"situation\"}' "
      "END WHERE case_id IN ('old', 'new1', 'later')");
  seed_work_log(db, "w1", "old", "consultation", 30, R"({"riskLevel":"high"})",
                utc("2024-05-25 00:00:00"));
  seed_work_log(db, "w2", "old", "consultation", 45, "", utc("2024-05-31 23:59:59"));
  seed_work_log(db, "w3", "old", "call", 10, "", utc("2024-05-28 12:00:00"));
  seed_work_log(db, "w4", "old", "consultation", 60, "", utc("2024-05-24 23:59:59"));
  // Session dates are text, with or without a time. g1 at 18:00 on the last day must still fall
  // inside, and a created_at of '0' shows that session_date decides.
  db.exec(
      "INSERT INTO group_sessions (session_id, title, session_date, created_at) VALUES "
      "('g1', 't', '2024-05-31T18:00', '0'), ('g2', 't', '2024-06-01', '0'), "
      "('g3', 't', '2024-05-25', '0')");
  // Plans created at '0' lie outside both periods, yet each answer counts the two active ones: the
  // period does not limit this figure.
  for (auto [id, status] : {std::pair{"p1", "active"}, {"p2", "active"}, {"p3", "draft"}}) {
    db.exec(
        std::string("INSERT INTO iprs (id, case_id, status, created_at, updated_at) VALUES ('") +
        id + "', 'old', '" + status + "', '0', '0')");
  }
  seed_request(db, "r1", std::to_string(utc("2024-05-26 09:00:00")), "open");
  seed_request(db, "r2", std::to_string(utc("2024-05-30 09:00:00")), "closed_without_case");
  seed_request(db, "r3", std::to_string(utc("2024-06-02 09:00:00")), "open");

  // Cases: old, new1 and new2 exist by the end of the week. Active: old and later. Minutes: 30 +
  // 45 + 10 = 85, the call included, though only w1 and w2 are consultations. Requests: r1 and r2,
  // whatever their status.
  EXPECT_EQ(aggregate(db, "2024-05-25", "2024-05-31"),
            R"({"consultation_count":2,"case_count":3,"active_cases":2,"new_cases_in_period":2,)"
            R"("ipr_count":2,"group_session_count":2,"work_minutes":85,"reception_entries":2})");
  // The next week adds later to the case count, 3 + 1 = 4, and takes g2 and r3; the active cases
  // and plans stay the same.
  EXPECT_EQ(aggregate(db, "2024-06-01", "2024-06-07"),
            R"({"consultation_count":0,"case_count":4,"active_cases":2,"new_cases_in_period":1,)"
            R"("ipr_count":2,"group_session_count":1,"work_minutes":0,"reception_entries":1})");
}

TEST(Aggregate, RefusesAMissingOrReversedPeriod) {
  TestDb db;
  // A start of blanks alone is refused like an empty one.
  for (auto [start, end] :
       {std::pair{"", "2024-05-31"}, {"2024-05-01", "  "}, {"2024-06-01", "2024-05-31"}}) {
    Reply r = db.call("db_aggregate_metrics", {{"periodStart", start}, {"periodEnd", end}});
    EXPECT_FALSE(r.ok) << start << " " << end;
  }
}

}  // namespace
}  // namespace kovrel::testing

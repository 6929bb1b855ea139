// The monthly research figures.
#include <gtest/gtest.h>

#include "lib/planning/research_metrics.h"
#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Checks the monthly research figures by seeding cases, scores, work log entries and group
// sessions and asking for them through this helper, which returns the metrics object alone. Stage
// and level counts appear under keys made by metric_key_slug, tested first by itself, so two
// spellings with one slug end up in one figure. Dumped text is compared where the full set of keys
// matters, and single keys elsewhere.
Json metrics(TestDb& db, const std::string& start, const std::string& end) {
  return db.ok("db_research_monthly_metrics",
               {{"periodStart", start}, {"periodEnd", end}})["metrics"];
}

TEST(Research, KeySlug) {
  // Each character outside ASCII letters and digits becomes one underscore, counted by character
  // and not by byte: six Cyrillic letters and a blank give seven.
  for (auto [value, slug] : {std::pair{"Y4_Crisis_Clinical", "y4_crisis_clinical"},
                             {"X2 Diag", "x2_diag"},
                             {"X5_Close", "x5_close"},
                             {"Стадия 2", "_______2"},
                             {"a-b.c", "a_b_c"},
                             {"", ""}}) {
    EXPECT_EQ(metric_key_slug(value), slug) << value;
  }
}

TEST(Research, EmptyDatabase) {
  FixedNow now(utc("2025-06-10 00:00:00"));
  TestDb db;
  // The five plain figures are present even when zero, while stage and level keys appear only when
  // some case has them.
  EXPECT_EQ(db.call("db_research_monthly_metrics",
                    {{"periodStart", "1970-01-01"}, {"periodEnd", "2025-06-10"}})
                .text,
            R"({"metrics":{"active_cases":0,"consultation_count":0,"elevated_risk_sessions":0,)"
            R"("group_session_count":0,"work_minutes":0}})");
}

TEST(Research, PeriodCountsAndBreakdowns) {
  FixedNow now(utc("2024-06-10 00:00:00"));
  TestDb db;
  // "X2 Diag" and "X2_Diag" share a slug and are added up as 2; the empty stage of case c gets no
  // key.
  seed_case(db, "a", "X2 Diag");
  seed_case(db, "b", "X2_Diag");
  seed_case(db, "c", "");
  seed_case(db, "d", "X1_Intake");  // no entry in the period
  // The newer Y3 wins over the older Y4, as the latest score counts here. The Y1_Normal that
  // seed_case puts on each case doesn't show in the figures, so levels come from the scores.
  seed_risk(db, "a", "M1_Biology", "Y3_Problem", "200");
  seed_risk(db, "a", "M1_Biology", "Y4_Crisis_Clinical", "100");  // older
  seed_risk(db, "b", "M1_Biology", "Y3_Problem", "300");
  seed_risk(db, "d", "M1_Biology", "Y2_Risk", "300");
  const std::string risky = R"({"riskLevel":"High"})";
  // Entries 1 and 3 sit at the two ends of May and both count. Entry 2 has the same risky note but
  // is a call, so elevated_risk_sessions stays at 1.
  seed_work_log(db, "1", "a", "consultation", 30, risky, utc("2024-05-31 23:30:00"));
  seed_work_log(db, "2", "a", "call", 15, risky, utc("2024-05-02 10:00:00"));
  seed_work_log(db, "3", "b", "consultation", 20, "", utc("2024-05-01 00:00:00"));
  seed_work_log(db, "4", "c", "document", 5, "", utc("2024-05-15 00:00:00"));
  seed_work_log(db, "5", "d", "consultation", 60, "", utc("2024-06-01 00:00:00"));
  db.exec(
      "INSERT INTO group_sessions (session_id, title, session_date, created_at) VALUES "
      "('g1', 't', '2024-05-31', '0'), ('g2', 't', '2024-06-01', '0'), "
      "('g3', 't', '2024-05-01', '0')");

  // Minutes are 30 + 15 + 20 + 5 = 70; entry 5 on 1 June is left out, and case d with it.
  EXPECT_EQ(metrics(db, " 2024-05-01 ", "2024-05-31").dump(),
            R"({"active_cases":3,"consultation_count":2,"elevated_risk_sessions":1,)"
            R"("group_session_count":2,"work_minutes":70,"x_stage_x2_diag":2,)"
            R"("y_level_y3_problem":2})");
  // A date-time bound takes in the whole day for the work log, while group
  // sessions compare as text.
  Json m = metrics(db, "2024-05-31", "2024-05-31 12:00");
  // Entry 1 was made at 23:30, after the 12:00 of the bound, and still counts.
  EXPECT_EQ(m["consultation_count"], 1);
  EXPECT_EQ(m["group_session_count"], 1);
  // The period above holds most of the work log and this day a small part:
  // their active cases are read in the two ways, with the same rules.
  EXPECT_EQ(m["active_cases"], 1);
  EXPECT_EQ(m["x_stage_x2_diag"], 1);
  EXPECT_EQ(m["y_level_y3_problem"], 1);
  m = metrics(db, "2024-06-01", "2024-06-30");
  EXPECT_EQ(m["consultation_count"], 1);
  EXPECT_EQ(m["y_level_y2_risk"], 1);
  EXPECT_EQ(m["x_stage_x1_intake"], 1);
  // Start after end: refused, never a period of zeros.
  EXPECT_EQ(db.err("db_research_monthly_metrics",
                   {{"periodStart", "2024-06-30"}, {"periodEnd", "2024-05-01"}}),
            "period_start after period_end");
}

// A figure that cannot be computed fails the command instead of reading 0.
TEST(Research, FailingFigureFailsTheCommand) {
  FixedNow now(utc("2024-06-10 00:00:00"));
  TestDb db;
  seed_case(db, "a");
  // Each value fits in 64 bits, but their sum of 18 quintillion exceeds the maximum of about 9.2,
  // and SQLite's sum() then raises an error.
  seed_work_log(db, "1", "a", "consultation", 9000000000000000000, "", utc("2024-05-02 00:00:00"));
  seed_work_log(db, "2", "a", "call", 9000000000000000000, "", utc("2024-05-03 00:00:00"));
  EXPECT_EQ(db.err("db_research_monthly_metrics",
                   {{"periodStart", "2024-05-01"}, {"periodEnd", "2024-05-31"}}),
            "sqlite research work_minutes failed: integer overflow");
  // The overflowing rows must go first, or their error could be reported in place of the one from
  // the dropped table.
  db.exec("DELETE FROM work_log_entries");
  db.exec("DROP TABLE group_sessions");
  EXPECT_EQ(db.err("db_research_monthly_metrics",
                   {{"periodStart", "2024-05-01"}, {"periodEnd", "2024-05-31"}}),
            "sqlite research group_session_count failed: no such table: group_sessions");
}

}  // namespace
}  // namespace kovrel::testing

// The manager dashboard, with the database clock fixed.
#include <gtest/gtest.h>

#include "lib/planning/manager_dashboard.h"
#include "lib/planning/planning_enums.h"
#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Checks the manager dashboard from two sides. The first two tests call the helpers for audience
// reach and prevention levels directly, without a database. The rest fix the clock, seed rows into
// a new database and compare the reply of db_manager_dashboard_l1 with expected JSON. The fixed
// time decides the school year, the start of the one-year window and what counts as this year, so
// the seeded dates only make sense next to it. Replies read through ordered() keep their key
// order, so comparing dumped text also pins the order of keys and rows.
TEST(ManagerDashboard, AudienceReach) {
  // The raw audience_json text as stored, and the number of people it should stand for.
  struct Case {
    const char* json;
    int64_t reach;
  };
  // Only groups whose enabled is the boolean true add their count: 5 + 7 = 12, with the disabled
  // 10 left out. A count given as 5.0 or "5", an enabled of 1, a missing enabled and a bare 3 add
  // nothing, and -3 must not pull the total below zero. The last row puts the int64 maximum beside
  // a count one above it, and the total must be exactly the maximum, not a wrapped negative
  // number.
  const Case cases[] = {
      {"", 0},
      {" {} ", 0},
      {"not json", 0},
      {"[1]", 0},
      {R"({"groups":{}})", 0},
      {R"({"groups":[{"enabled":true,"count":5},{"enabled":true,"count":7},)"
       R"({"enabled":false,"count":10}]})",
       12},
      {R"({"groups":[{"enabled":true,"count":5.0},{"enabled":true,"count":"5"},)"
       R"({"enabled":1,"count":5},{"count":5},3,{"enabled":true,"count":-3}]})",
       0},
      {R"({"groups":[{"enabled":true,"count":9223372036854775808},{"enabled":true,"count":5e0},)"
       R"({"enabled":true,"count":9223372036854775807}]})",
       9223372036854775807},
  };
  // The input is streamed into the failure message, since the rows have no names of their own.
  for (const auto& c : cases) EXPECT_EQ(audience_reach(c.json), c.reach) << c.json;
}

// Two ways to a level: from the text stored with a record, and from the kind of a year plan task.
// Both fall back to L1_universal instead of failing.
TEST(ManagerDashboard, LevelRules) {
  // Surrounding blanks are dropped, but case matters, so l3_indicated is as unknown as L6. The
  // first element spells out std::pair because the list's type is deduced from it; the plain
  // braces after it take that type.
  for (auto [stored, level] : {std::pair{" L3_indicated\t", "L3_indicated"},
                               {"l3_indicated", "L1_universal"},
                               {"", "L1_universal"},
                               {"L6", "L1_universal"},
                               {"L5_tertiary", "L5_tertiary"}}) {
    EXPECT_EQ(normalize_prevention_link(stored), level) << stored;
  }
  // Three kinds have a level above L1_universal; the capital S in the last row makes it an unknown
  // kind.
  for (auto [kind, level] : {std::pair{"screening", "L2_selective"},
                             {"training_program", "L2_selective"},
                             {"consultation_program", "L3_indicated"},
                             {"methodology_work", "L1_universal"},
                             {"prevention_campaign", "L1_universal"},
                             {"admin_other", "L1_universal"},
                             {"Screening", "L1_universal"}}) {
    EXPECT_EQ(prevention_link_for_task_kind(kind), level) << kind;
  }
}

TEST(ManagerDashboard, FreshProfile) {
  FixedNow now(utc("2026-03-15 10:00:00"));
  TestDb db;
  // The whole text is compared, so empty lists must appear as [] and totals as 0, never as null or
  // a missing key. With no rows to read, the school year can only come from the clock: March 2026
  // lies in 2025-2026.
  EXPECT_EQ(db.call("db_manager_dashboard_l1").text,
            R"({"org_name":"","school_year":"2025-2026","threats":[],"prevention_levels":[],)"
            R"("monthly_severe":[],"year_plan_progress":[],"totals":{"active_cases":0,)"
            R"("open_requests":0,"crisis_requests":0,"group_sessions_year":0,)"
            R"("organization_programs_year":0}})");
}

// Threats count each case once, by the highest of its latest scores.
TEST(ManagerDashboard, ThreatsAndSevereMonths) {
  // From 15 March 2026 the window reaches back to 15 March 2025 at 00:00:00, a whole day although
  // the clock stands at 10:00. Case "in" opens on that very second and counts; case "out" opens
  // one second earlier and doesn't.
  FixedNow now(utc("2026-03-15 10:00:00"));
  TestDb db;
  seed_case(db, "in", "X1", utc("2025-03-15 00:00:00"), "bullying_victim");
  seed_case(db, "out", "X1", utc("2025-03-14 23:59:59"), "bullying_victim");
  // The latest score is taken for each modality on its own, then the highest of these: Y4, Y1 and
  // Y2 at time 200 make this case a severe one.
  seed_case(db, "multi", "X1", utc("2026-03-01 00:00:00"), "anxiety_fears");
  seed_risk(db, "multi", "M1_Biology", "Y4_Crisis_Clinical", "200");
  seed_risk(db, "multi", "M4_Social", "Y1_Normal", "200");
  seed_risk(db, "multi", "M3_Cognition", "Y2_Risk", "200");
  seed_risk(db, "multi", "M3_Cognition", "Y1_Normal", "100");  // older, ignored
  // Both scores are of one modality, so the newer Y1 replaces the older Y4 and the case isn't
  // severe.
  seed_case(db, "low", "X1", utc("2026-03-02 00:00:00"), "anxiety_fears");
  seed_risk(db, "low", "M1_Biology", "Y4_Crisis_Clinical", "100");
  seed_risk(db, "low", "M1_Biology", "Y1_Normal", "150");
  // No score at all: such a case weighs 2 in the average, as the bullying_victim row with its 2.0
  // also shows.
  seed_case(db, "plain", "X1", utc("2026-03-03 00:00:00"), "anxiety_fears");
  // This note makes a consultation an elevated one. All four entries belong to one case, yet
  // January gets 2, so entries are counted here and not cases; e4 falls a day before the window.
  const std::string risky = R"({"riskLevel":"crisis"})";
  seed_work_log(db, "e1", "in", "consultation", 10, risky, utc("2026-01-10 00:00:00"));
  seed_work_log(db, "e2", "in", "consultation", 10, risky, utc("2026-01-11 00:00:00"));
  seed_work_log(db, "e3", "in", "consultation", 10, risky, utc("2026-03-01 00:00:00"));
  seed_work_log(db, "e4", "in", "consultation", 10, risky, utc("2025-03-14 00:00:00"));

  OJson d = ordered(db, "db_manager_dashboard_l1");
  // The March average is (4 + 1 + 2) / 3 = 2.333 for multi, low and plain. Rows run by category,
  // then from the newest month back.
  EXPECT_EQ(d["threats"].dump(),
            R"([{"category_key":"anxiety_fears","month":"2026-03","incidents":3,)"
            R"("severe_incidents":1,"avg_severity":2.3333333333333335},)"
            R"({"category_key":"bullying_victim","month":"2025-03","incidents":1,)"
            R"("severe_incidents":0,"avg_severity":2.0},)"
            R"({"category_key":"elevated_consultation","month":"2026-03","incidents":1,)"
            R"("severe_incidents":1,"avg_severity":3.0},)"
            R"({"category_key":"elevated_consultation","month":"2026-01","incidents":2,)"
            R"("severe_incidents":2,"avg_severity":3.0}])");
  // A month is listed if either source has a row in it: January has consultations but no opened
  // case, and March 2025 has a case that isn't severe and so shows two zeros.
  EXPECT_EQ(d["monthly_severe"].dump(),
            R"([{"month":"2026-03","severe_incidents":1,"elevated_consultations":1},)"
            R"({"month":"2026-01","severe_incidents":0,"elevated_consultations":2},)"
            R"({"month":"2025-03","severe_incidents":0,"elevated_consultations":0}])");
}

// On 29 February 2028 the window starts on 1 March 2027, as the engine
// normalises 29 February 2027.
TEST(ManagerDashboard, WindowOnLeapDay) {
  FixedNow now(utc("2028-02-29 12:00:00"));
  TestDb db;
  // The two cases lie one second apart, on either side of the window's first midnight.
  seed_case(db, "in", "X1", utc("2027-03-01 00:00:00"));
  seed_case(db, "out", "X1", utc("2027-02-28 23:59:59"));
  Json d = db.ok("db_manager_dashboard_l1");
  // ASSERT ends the test here if the list has another size, so the index below can't run past an
  // empty list.
  ASSERT_EQ(d["threats"].size(), 1u);
  EXPECT_EQ(d["threats"][0]["month"], "2027-03");
  EXPECT_EQ(d["school_year"], "2027-2028");
}

TEST(ManagerDashboard, PreventiveWorkAndTotals) {
  FixedNow now(utc("2026-03-15 10:00:00"));
  TestDb db;
  // Task and programme stamps are Unix seconds kept as text, and their month in the figures comes
  // from created_at.
  const std::string feb = std::to_string(utc("2026-02-10 00:00:00"));
  const std::string last_year = std::to_string(utc("2025-06-10 00:00:00"));
  // Minutes are rounded up to hours for each task before adding: t1 and t2 at 30 minutes give 1 +
  // 1 = 2 for L2_selective, where their sum would give 1, and t4 at 61 gives 2. The cancelled t5
  // and t6 of another school year would add 10 hours each if they were let in.
  db.exec(
      "INSERT INTO year_plan_tasks (id, title, task_kind, planned_minutes, school_year, "
      "status, created_at, updated_at) VALUES "
      "('t1', 'A', 'screening', 30, '2025-2026', 'planned', '" +
      feb +
      "', '1'), "
      "('t2', 'B', 'training_program', 30, '2025-2026', 'planned', '" +
      feb +
      "', '1'), "
      "('t3', 'C', 'consultation_program', 0, '2025-2026', 'planned', '" +
      feb +
      "', '1'), "
      "('t4', 'D', 'methodology_work', 61, '2025-2026', 'in_progress', '" +
      feb +
      "', '1'), "
      "('t5', 'E', 'screening', 600, '2025-2026', 'cancelled', '" +
      feb +
      "', '1'), "
      "('t6', 'F', 'screening', 600, '2024-2025', 'planned', '" +
      feb + "', '1')");
  // The row is written straight to the table with created_at 0, so a session that shows up in
  // February 2026 got its month from session_date.
  auto session = [&](const std::string& id, const std::string& date, int minutes,
                     const std::string& audience, const std::string& link) {
    db.exec(
        "INSERT INTO group_sessions (session_id, title, session_date, duration_minutes, "
        "created_at, audience_json, prevention_link) VALUES ('" +
        id + "', 't', '" + date + "', " + std::to_string(minutes) + ", '0', '" + audience + "', '" +
        link + "')");
  };
  // Sessions count as L2_selective whatever link they store, here even L5_tertiary. February gets
  // 1 hour for 60 minutes plus 2 for 61, which is 3, and a reach of 8.
  session("g1", "2026-02-20", 60, R"({"groups":[{"enabled":true,"count":8}]})", "L5_tertiary");
  session("g2", "2026-02-21", 61, "{}", "L1_universal");
  session("g3", "2026-04-02", 30, "{}", "L1_universal");  // next month
  session("g4", "2027-01-01", 30, "{}", "L1_universal");  // a later year
  session("g5", "2025-03-14", 30, "{}", "L1_universal");  // before the window
  auto programme = [&](const std::string& id, const std::string& year, const std::string& link,
                       const std::string& audience, const std::string& created) {
    db.exec(
        "INSERT INTO organization_programs (program_id, title, program_year, created_at, "
        "updated_at, prevention_link, audience_json) VALUES ('" +
        id + "', 't', '" + year + "', '" + created + "', '0', '" + link + "', '" + audience + "')");
  };
  // Each programme counts as one hour. The padded link is read as L3_indicated, and an audience
  // without groups gives a reach of 1, where a session with the same "{}" gives 0.
  programme("o1", "2025–2026", " L3_indicated ", "{}", last_year);  // en dash
  // The lower-case link falls back to L1_universal, which is why the reach of 5 + 7 = 12 stands in
  // that row.
  programme("o2", "2025-2026", "l3_indicated",
            R"({"groups":[{"enabled":true,"count":5},{"enabled":true,"count":7}]})", feb);
  programme("o3", "2024-2025", "", "{}", std::to_string(utc("2024-06-01 00:00:00")));

  OJson d = ordered(db, "db_manager_dashboard_l1");
  // Newest month first, then by level. The February L3_indicated row is all zeros because t3 has 0
  // planned minutes but still opens a row.
  EXPECT_EQ(d["prevention_levels"].dump(),
            R"([{"prevention_link":"L2_selective","month":"2027-01","planned_hours":0,)"
            R"("planned_reach":0,"actual_hours":1,"actual_reach":0},)"
            R"({"prevention_link":"L2_selective","month":"2026-04","planned_hours":0,)"
            R"("planned_reach":0,"actual_hours":1,"actual_reach":0},)"
            R"({"prevention_link":"L1_universal","month":"2026-02","planned_hours":2,)"
            R"("planned_reach":0,"actual_hours":1,"actual_reach":12},)"
            R"({"prevention_link":"L2_selective","month":"2026-02","planned_hours":2,)"
            R"("planned_reach":0,"actual_hours":3,"actual_reach":8},)"
            R"({"prevention_link":"L3_indicated","month":"2026-02","planned_hours":0,)"
            R"("planned_reach":0,"actual_hours":0,"actual_reach":0},)"
            R"({"prevention_link":"L3_indicated","month":"2025-06","planned_hours":0,)"
            R"("planned_reach":0,"actual_hours":1,"actual_reach":1}])");
  OJson ids = OJson::array();
  for (const auto& p : d["year_plan_progress"]) ids.push_back(p["task_id"]);
  EXPECT_EQ(ids.dump(), R"(["t1","t2","t3","t4"])");
  // Sessions dated this year or later; programmes of this school year
  // (either dash) or created this year.
  EXPECT_EQ(d["totals"]["group_sessions_year"], 4);
  // o1 was created in 2025 and counts by its school year alone; o3 matches neither rule.
  EXPECT_EQ(d["totals"]["organization_programs_year"], 2);
}

}  // namespace
}  // namespace kovrel::testing

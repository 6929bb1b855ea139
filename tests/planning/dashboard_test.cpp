// The period labels and the specialist dashboard, with the database clock fixed.
#include <gtest/gtest.h>

#include <functional>

#include "lib/planning/dashboard_common.h"
#include "lib/planning/school_year.h"
#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Pins down which rows the specialist dashboard counts and how its figures are rounded, sorted and
// defaulted, after first checking the school year and week labels. A test usually fixes the clock,
// opens a TestDb, seeds rows by helper, raw SQL or command, and reads the JSON reply of
// db_dashboard_l1. FixedNow is declared before TestDb, so the database is opened and destroyed
// while the clock is held. Moving the clock with now.set between calls changes the current week
// over the same stored rows. The last test reads query plans instead of figures and needs no fixed
// clock.
TEST(PeriodLabels, FollowTheUtcClock) {
  FixedNow now(0);
  TestDb db;
  struct Case {
    const char* at;
    const char* school_year;
    const char* week;
  };
  // Weeks begin on Monday, and the days before a year's first Monday are week 00: 1 January 2025
  // is a Wednesday, so the 1st to the 5th are W00 and Monday the 6th opens W01. 2024 begins on a
  // Monday, so it has no W00 and reaches W53 on 30 December. The school year turns at midnight on
  // 1 September.
  const Case cases[] = {
      {"2025-08-31 23:59:59", "2024-2025", "2025-W34"},
      {"2025-09-01 00:00:00", "2025-2026", "2025-W35"},
      {"2026-01-01 00:00:00", "2025-2026", "2026-W00"},
      {"2026-08-31 12:00:00", "2025-2026", "2026-W35"},
      {"2025-01-01 10:00:00", "2024-2025", "2025-W00"},
      {"2025-01-05 10:00:00", "2024-2025", "2025-W00"},
      {"2025-01-06 00:00:00", "2024-2025", "2025-W01"},
      {"2025-12-29 00:00:00", "2025-2026", "2025-W52"},
      {"2025-12-31 23:59:59", "2025-2026", "2025-W52"},
      {"2024-01-01 00:00:00", "2023-2024", "2024-W01"},
      {"2024-12-30 00:00:00", "2024-2025", "2024-W53"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    now.set(utc(c.at));
    // A failed lookup becomes "?", which matches no expected label, so it shows as a plain
    // mismatch under the traced time.
    EXPECT_EQ(current_school_year(db.conn()).value_or("?"), c.school_year);
    auto week = current_week(db.conn());
    // On failure the error text takes the label's place, so the failed check prints the reason.
    EXPECT_EQ(week ? week->label : week.error(), c.week);
  }
}

// The week as seconds is the week of the label: from its Monday (or 1
// January) to the next Monday (or 1 January); a consultation counts in the
// week exactly when its second lies inside.
TEST(DashboardL1, CurrentWeekSecondsMatchItsLabel) {
  FixedNow now(0);
  TestDb db;
  seed_case(db, "c1");
  struct Case {
    const char* at;
    const char* label;
    const char* start;
    const char* end;
  };
  // The first three rows are a time inside one week, its first second and its last. The others
  // meet a year's edge: W00 of 2026 lasts four days, W52 of 2025 three and W53 of 2024 two, while
  // W01 of 2024 starts on 1 January and is whole.
  const Case cases[] = {
      {"2025-03-12 09:00:00", "2025-W10", "2025-03-10 00:00:00", "2025-03-17 00:00:00"},
      {"2025-03-10 00:00:00", "2025-W10", "2025-03-10 00:00:00", "2025-03-17 00:00:00"},
      {"2025-03-16 23:59:59", "2025-W10", "2025-03-10 00:00:00", "2025-03-17 00:00:00"},
      {"2026-01-01 12:00:00", "2026-W00", "2026-01-01 00:00:00", "2026-01-05 00:00:00"},
      {"2025-12-31 23:59:59", "2025-W52", "2025-12-29 00:00:00", "2026-01-01 00:00:00"},
      {"2024-12-30 00:00:00", "2024-W53", "2024-12-30 00:00:00", "2025-01-01 00:00:00"},
      {"2024-01-01 08:00:00", "2024-W01", "2024-01-01 00:00:00", "2024-01-08 00:00:00"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    now.set(utc(c.at));
    auto week = current_week(db.conn());
    // This must be an ASSERT: the lines below dereference week, which holds no value after an
    // error.
    ASSERT_TRUE(week) << week.error();
    EXPECT_EQ(week->label, c.label);
    EXPECT_EQ(week->start, utc(c.start));
    EXPECT_EQ(week->end, utc(c.end));
    // The total below is of all time, so entries left from the case before would push it past 4.
    db.exec("DELETE FROM work_log_entries");
    // The seconds on either side of both edges: the start belongs to the week, the end already to
    // the next one.
    const int64_t stamps[] = {utc(c.start) - 1, utc(c.start), utc(c.end) - 1, utc(c.end)};
    // Minutes of 1, 10, 100 and 1000 make the sum tell which entries were counted: 110 is the
    // start and the last second, while taking in the end as well would give 1110.
    int64_t minutes = 1;
    for (int64_t at : stamps) {
      seed_work_log(db, "w" + std::to_string(n++), "c1", "consultation", minutes, "", at);
      minutes *= 10;
    }
    Json d = db.ok("db_dashboard_l1");
    EXPECT_EQ(d["week_consultation_count"], 2);
    EXPECT_EQ(d["week_consultation_minutes"], 110);
    EXPECT_EQ(d["total_consultation_count"], 4);
  }
}

TEST(DashboardL1, FreshProfile) {
  FixedNow now(utc("2025-11-12 09:00:00"));
  TestDb db;
  // The raw reply text is compared, so the order of the keys is checked along with the values. The
  // 1800 contract minutes are there before the test writes anything.
  EXPECT_EQ(db.call("db_dashboard_l1").text,
            R"({"specialist_name":"","org_name":"","school_year":"2025-2026",)"
            R"("week_planned_minutes":0,"week_actual_minutes":0,"week_contract_minutes":1800,)"
            R"("week_load_pct":0,"week_consultation_count":0,"week_consultation_minutes":0,)"
            R"("total_consultation_count":0,"elevated_risk_sessions":0,"open_requests_count":0,)"
            R"("crisis_requests_count":0,"oldest_open_requests":[],"active_cases_count":0,)"
            R"("cases_with_overdue_steps":[],"year_plan_progress":[],"group_sessions_count":0})");
  // With no profile row the name falls back to a fixed word and the contract to 0. The load must
  // then stay 0 although 2700 minutes were worked, as there is nothing to divide by.
  db.exec("DELETE FROM specialist_profile");
  seed_touch(db, "2025-W45", 0, 2700);
  Json d = db.ok("db_dashboard_l1");
  EXPECT_EQ(d["specialist_name"], "Специалист");
  EXPECT_EQ(d["week_contract_minutes"], 0);
  EXPECT_EQ(d["week_load_pct"], 0);
  EXPECT_EQ(d["week_actual_minutes"], 2700);
}

TEST(DashboardL1, WeekLoadPercent) {
  FixedNow now(utc("2025-11-12 09:00:00"));  // 2025-W45
  TestDb db;
  // The percentage is of the 1800 contract minutes, cut down to a whole number and not capped at
  // 100: 2700 gives 150, 17 gives 0.94 and so 0, and 18 gives exactly 1.
  for (auto [actual, pct] : {std::pair{2700, 150}, {17, 0}, {18, 1}}) {
    db.exec("DELETE FROM case_touches");
    seed_touch(db, "2025-W45", 60, actual);
    // A touch of the week before, which must not count: with it the planned minutes would be 560
    // instead of 60.
    seed_touch(db, "2025-W44", 500, 500);
    Json d = db.ok("db_dashboard_l1");
    EXPECT_EQ(d["week_load_pct"], pct) << actual;
    EXPECT_EQ(d["week_planned_minutes"], 60);
  }
}

// The week of Thursday 1 January 2026 is 2026-W00: the Wednesday before,
// though in the same Monday-to-Sunday week, belongs to 2025-W52.
TEST(DashboardL1, WeekCrossingNewYear) {
  FixedNow now(utc("2026-01-01 12:00:00"));
  TestDb db;
  seed_case(db, "c1");
  // Of these three entries only w2 is a consultation of the current week. w1 is an hour too early
  // but still counts in the total, and w3 is a call, so the figures are 1, 40 minutes and a total
  // of 2.
  seed_work_log(db, "w1", "c1", "consultation", 50, "", utc("2025-12-31 23:00:00"));
  seed_work_log(db, "w2", "c1", "consultation", 40, "", utc("2026-01-01 00:30:00"));
  seed_work_log(db, "w3", "c1", "call", 30, "", utc("2026-01-01 01:00:00"));
  // Touches carry their week as a label, so they are matched by text and not by a range of
  // seconds.
  seed_touch(db, "2026-W00", 10, 20);
  seed_touch(db, "2025-W52", 100, 200);
  Json d = db.ok("db_dashboard_l1");
  EXPECT_EQ(d["week_consultation_count"], 1);
  EXPECT_EQ(d["week_consultation_minutes"], 40);
  EXPECT_EQ(d["total_consultation_count"], 2);
  EXPECT_EQ(d["week_actual_minutes"], 20);

  // Sunday 23:30 belongs to the week before Monday 00:30.
  now.set(utc("2025-03-10 12:00:00"));
  // The clock now stands in an earlier year than the entries above, so those fall after the
  // current week and w4 just before it, which leaves the 7 minutes of w5.
  seed_work_log(db, "w4", "c1", "consultation", 5, "", utc("2025-03-09 23:30:00"));
  seed_work_log(db, "w5", "c1", "consultation", 7, "", utc("2025-03-10 00:30:00"));
  d = db.ok("db_dashboard_l1");
  EXPECT_EQ(d["week_consultation_count"], 1);
  EXPECT_EQ(d["week_consultation_minutes"], 7);
  EXPECT_EQ(d["school_year"], "2024-2025");
}

TEST(DashboardL1, RiskMarkers) {
  FixedNow now(utc("2025-11-12 09:00:00"));
  TestDb db;
  seed_case(db, "c1");
  struct Case {
    const char* kind;
    const char* note;
    bool elevated;
  };
  // The marker is looked for as text, in any letter case and anywhere in the note, which need not
  // be JSON. It has to be written without a space after the colon, and it counts for moderate,
  // high or crisis on a consultation.
  const Case cases[] = {
      {"consultation", R"({"riskLevel":"moderate"})", true},
      {"consultation", R"({"a":1,"riskLevel":"high","b":2})", true},
      {"consultation", R"(x "RISKLEVEL":"CRISIS" y)", true},
      {"consultation", R"({"riskLevel":"HIGH"})", true},
      {"consultation", R"({"riskLevel": "high"})", false},
      {"consultation", R"({"riskLevel":"low"})", false},
      {"consultation", R"({"riskLevel":"none"})", false},
      {"consultation", R"({"risk":"high"})", false},
      {"call", R"({"riskLevel":"crisis"})", false},
  };
  int expected = 0, i = 0;
  for (const auto& c : cases) {
    // The entries are dated months before the fixed clock, so the dashboard figure is shown to be
    // of all time and not of the current week.
    seed_work_log(db, "w" + std::to_string(i++), "c1", c.kind, 10, c.note,
                  utc("2025-01-01 00:00:00"));
    // The count is checked after every row, so a wrongly judged note fails under its own trace. It
    // climbs to 4 over the first four rows and then stays there.
    expected += c.elevated;
    SCOPED_TRACE(c.note);
    EXPECT_EQ(db.ok("db_dashboard_l1")["elevated_risk_sessions"], expected);
    // The monthly metrics must judge notes by the same rule. Their period starts and ends on the
    // day of the entries, so both of its ends are inclusive.
    EXPECT_EQ(db.ok("db_research_monthly_metrics",
                    {{"periodStart", "2025-01-01"},
                     {"periodEnd", "2025-01-01"}})["metrics"]["elevated_risk_sessions"],
              expected);
  }
}

TEST(DashboardL1, RequestsCasesAndPlan) {
  FixedNow now(utc("2025-11-12 09:00:00"));
  TestDb db;
  // Four requests received in the same second, added out of order, so that their place in the list
  // has to come from the id.
  for (const char* id : {"r4", "r2", "r3", "r1"}) seed_request(db, id, "1700000000", "open");
  // A request in triage still counts as open, which makes five. It is also the one crisis counted,
  // because rc, though a crisis, has already become a case.
  seed_request(db, "r0", "1600000000", "in_triage", "crisis");
  seed_request(db, "rc", "1500000000", "converted_to_case", "crisis");
  seed_request(db, "rx", "1500000000", "closed_without_case");

  // Overdue: steps before today (UTC) of active plans of active case files.
  for (int i = 1; i <= 6; ++i) seed_case(db, "f" + std::to_string(i));
  seed_case(db, "f7", "X1_Intake", 0, "other", "archived");
  // Two of them situations; all six active ones are cases in work.
  db.exec(
      "UPDATE cases SET case_artifacts_json = '{\"record_kind\":\"situation\"}' "
      "WHERE case_id IN ('f1', 'f2')");
  auto plan = [&](const std::string& id, const std::string& file, const std::string& status) {
    db.exec("INSERT INTO iprs (id, case_id, status, created_at, updated_at) VALUES ('" + id +
            "', '" + file + "', '" + status + "', '0', '0')");
  };
  int order = 0;
  auto step = [&](const std::string& plan_id, const char* date, const std::string& status) {
    // A null date is written as SQL NULL without quotes, for a step that has no deadline and so
    // can't be overdue.
    std::string d = date ? "'" + std::string(date) + "'" : "NULL";
    db.exec(
        "INSERT INTO ipr_steps (id, ipr_id, order_no, target_date, status, created_at, "
        "updated_at) VALUES (lower(hex(randomblob(8))), '" +
        plan_id + "', " + std::to_string(order++) + ", " + d + ", '" + status + "', '0', '0')");
  };
  for (int i = 1; i <= 7; ++i) plan("p" + std::to_string(i), "f" + std::to_string(i), "active");
  // A draft plan on an active case, whose past step below must not add to the count of f1.
  plan("p1d", "f1", "draft");
  // Of the steps of f1 only these first two count: those that follow are due today, undated,
  // completed, skipped or in the draft plan.
  step("p1", "2025-11-11", "planned");
  step("p1", "2025-11-01", "in_progress");
  step("p1", "2025-11-12", "planned");  // today: not overdue
  step("p1", nullptr, "planned");
  step("p1", "2025-01-01", "completed");
  step("p1", "2025-01-01", "skipped");
  step("p1d", "2025-01-01", "planned");
  // The plan is active but its case f7 is archived, so this step is left out.
  step("p7", "2025-01-01", "planned");
  // With the second step of p6 below, six cases have overdue steps, one more than the list shows.
  for (int i = 2; i <= 6; ++i) step("p" + std::to_string(i), "2025-10-01", "planned");
  step("p6", "2025-10-02", "planned");

  const std::string year = "'2025-2026'";
  // t3 is cancelled and t4 belongs to another school year, so neither may appear. The completed t2
  // stays in the list.
  db.exec(
      "INSERT INTO year_plan_tasks (id, title, task_kind, planned_minutes, school_year, "
      "status, created_at, updated_at) VALUES "
      "('t1', 'A', 'screening', 200, " +
      year +
      ", 'planned', '1', '3'), "
      "('t2', 'B', 'screening', 0, " +
      year +
      ", 'completed', '1', '2'), "
      "('t3', 'C', 'screening', 60, " +
      year +
      ", 'cancelled', '1', '9'), "
      "('t4', 'D', 'screening', 60, '2024-2025', 'planned', '1', '9'), "
      "('t0', 'E', 'screening', 30, " +
      year + ", 'planned', '1', '2')");
  // Touches are summed per task over different weeks, none of them the current one: t1 gets 150 +
  // 151 = 301 minutes.
  seed_touch(db, "2025-W01", 0, 150, "t1");
  seed_touch(db, "2025-W02", 0, 151, "t1");
  seed_touch(db, "2025-W02", 0, 40, "t2");

  // The ordered reply keeps the keys as they were sent, which the dumps below compare.
  OJson d = ordered(db, "db_dashboard_l1");
  EXPECT_EQ(d["open_requests_count"], 5);
  EXPECT_EQ(d["crisis_requests_count"], 1);
  OJson ids = OJson::array();
  for (const auto& r : d["oldest_open_requests"]) ids.push_back(r["id"]);
  // The three oldest: r0 was received first, then r1 and r2 lead the four equal times by id.
  EXPECT_EQ(ids.dump(), R"(["r0","r1","r2"])");
  EXPECT_EQ(d["oldest_open_requests"][1].dump(),
            R"({"id":"r1","received_at":"1700000000","source":"parent","subject_shadow_id":"",)"
            R"("topic_text":"topic","urgency":"normal","status":"open"})");
  EXPECT_EQ(d["active_cases_count"], 6);
  // Most overdue steps first, equal counts by case id, five cases at most: f1 and f6 have two
  // each, and f5 with its one step falls off the end.
  EXPECT_EQ(d["cases_with_overdue_steps"].dump(),
            R"([{"case_id":"f1","primary_task_kind":"other","overdue_steps":2},)"
            R"({"case_id":"f6","primary_task_kind":"other","overdue_steps":2},)"
            R"({"case_id":"f2","primary_task_kind":"other","overdue_steps":1},)"
            R"({"case_id":"f3","primary_task_kind":"other","overdue_steps":1},)"
            R"({"case_id":"f4","primary_task_kind":"other","overdue_steps":1}])");
  // Progress is cut down, not rounded up: 301 of 200 minutes is 150.5 and shows as 150. A task
  // with 0 planned minutes shows 0 whatever was worked on it.
  EXPECT_EQ(d["year_plan_progress"].dump(),
            R"([{"task_id":"t1","title":"A","planned_minutes":200,"actual_minutes":301,)"
            R"("progress_pct":150},{"task_id":"t0","title":"E","planned_minutes":30,)"
            R"("actual_minutes":0,"progress_pct":0},{"task_id":"t2","title":"B",)"
            R"("planned_minutes":0,"actual_minutes":40,"progress_pct":0}])");
}

// One figure that cannot be computed falls back to 0 alone.
TEST(DashboardL1, FailingFigureFallsBackAlone) {
  FixedNow now(utc("2025-11-12 09:00:00"));
  TestDb db;
  seed_case(db, "c1");
  const int64_t today = utc("2025-11-12 08:00:00");
  // Each value fits a signed 64-bit integer, whose maximum is about 9.22e18, but two of them make
  // 1.8e19, and SQLite's sum() then raises an error instead of wrapping.
  seed_work_log(db, "w1", "c1", "consultation", 9000000000000000000, R"("riskLevel":"high")",
                today);
  seed_work_log(db, "w2", "c1", "consultation", 9000000000000000000, "", today);
  Json d = db.ok("db_dashboard_l1");
  EXPECT_EQ(d["week_consultation_minutes"], 0);  // the sum overflows
  EXPECT_EQ(d["week_consultation_count"], 2);
  EXPECT_EQ(d["total_consultation_count"], 2);
  EXPECT_EQ(d["elevated_risk_sessions"], 1);
}

// The figures of all time come from the work log's counts by kind, which its
// triggers keep: after every kind of write they are what counting the
// entries gives.
TEST(DashboardL1, AllTimeFiguresFollowEveryWriteOfTheWorkLog) {
  FixedNow now(utc("2025-11-12 09:00:00"));
  TestDb db;
  seed_case(db, "c1");
  seed_case(db, "c2");
  auto add = [&](const char* id, const char* caseId, const char* kind, const char* note) {
    db.ok("db_add_work_log_entry", {{"entryId", id},
                                    {"caseId", caseId},
                                    {"actionKind", kind},
                                    {"minutes", 10},
                                    {"note", note}});
  };
  auto update_note = [&](const char* id, const char* note) {
    db.ok("db_update_work_log_entry", {{"entryId", id}, {"payload", {{"note", note}}}});
  };
  struct Step {
    const char* what;
    // Each lambda has a type of its own, so std::function is what lets them share one array. They
    // capture by reference and run while the test's locals are alive.
    std::function<void()> write;
  };
  // The steps build on each other, so their order matters. Total and elevated go 1/1, 2/1, 2/1,
  // 3/2, 3/3, 3/2, 2/1, 1/1 and 0/0.
  const Step steps[] = {
      {"an elevated consultation",
       [&] { add("w1", "c1", "consultation", R"({"riskLevel":"high"})"); }},
      {"a plain one", [&] { add("w2", "c1", "consultation", R"({"riskLevel":"low"})"); }},
      {"another kind", [&] { add("w3", "c1", "call", R"({"riskLevel":"crisis"})"); }},
      {"one of another case",
       [&] { add("w4", "c2", "consultation", R"({"riskLevel":"crisis"})"); }},
      {"a note made elevated", [&] { update_note("w2", R"({"riskLevel":"moderate"})"); }},
      {"a note made plain", [&] { update_note("w1", "no marker"); }},
      {"the kind changed",
       [&] { db.exec("UPDATE work_log_entries SET action_kind = 'call' WHERE entry_id = 'w2'"); }},
      {"an entry removed", [&] { db.exec("DELETE FROM work_log_entries WHERE entry_id = 'w1'"); }},
      {"a case removed with its entries",
       [&] {
         db.ok("db_delete_case", {{"caseId", "c2"}});
       }},
  };
  for (const Step& step : steps) {
    step.write();
    SCOPED_TRACE(step.what);
    Json d = db.ok("db_dashboard_l1");
    EXPECT_EQ(d["total_consultation_count"],
              db.count("SELECT count(*) FROM work_log_entries WHERE action_kind = 'consultation'"));
    // The expected count uses the same marker condition as the code, so this compares the kept
    // counts with a fresh count. What the marker matches is checked in RiskMarkers.
    EXPECT_EQ(d["elevated_risk_sessions"],
              db.count(sql_text("SELECT count(*) FROM work_log_entries WHERE action_kind = "
                                "'consultation' AND ",
                                kElevatedNote)));
  }
  EXPECT_EQ(db.count("SELECT count(*) FROM work_log_entries"), 2);  // the two calls
}

// A period's figures of the work log read only the period's entries: the
// period test as the figures spell it is a range of the index by seconds,
// for the elevated consultations of their partial index.
TEST(DashboardL1, PeriodTestsAreRangesOfTheIndexBySeconds) {
  TestDb db;
  auto plan = [&](const std::string& where) {
    auto st = db.conn().prepare(
        "EXPLAIN QUERY PLAN SELECT count(*), sum(minutes) FROM "
        "work_log_entries WHERE action_kind = 'consultation' AND " +
        where);
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail. A statement that fails to prepare
    // leaves the text empty, so the searches below fail rather than pass.
    std::string out;
    while (st && st->step().value_or(false)) out += st->text(3) + "\n";
    return out;
  };
  const std::string period = unix_day_in_period("created_at");
  // SEARCH means that SQLite enters the index at a bound, where SCAN would walk through every
  // entry.
  EXPECT_NE(plan(period).find("SEARCH work_log_entries USING INDEX idx_work_log_entries_seconds"),
            std::string::npos)
      << plan(period);
  const std::string elevated = period + " AND " + std::string(kElevatedNote);
  // SQLite picks a partial index only when the query's conditions imply the index's own, so the
  // wording of kElevatedNote and that of the index have to stay in step.
  EXPECT_NE(plan(elevated).find("USING INDEX idx_work_log_entries_elevated_seconds"),
            std::string::npos)
      << plan(elevated);
}

}  // namespace
}  // namespace kovrel::testing

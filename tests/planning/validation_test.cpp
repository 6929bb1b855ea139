// With no database open: commands that check their arguments first answer
// the check's text; the others answer "DB is locked".
#include <gtest/gtest.h>

#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Sends commands to a locked database to find out which checks run before the database is needed.
// Each row of the table holds a command, its arguments and the one error text it must answer, and
// a single test walks through them all. An answer of "DB is locked" means that the arguments
// passed every check made before the database is reached. Two further tests cover updates that
// succeed because there is nothing to write, and arguments that already fail while they are being
// read.
struct Case {
  const char* command;
  // JSON text, parsed only when the row is run. A literal may break across lines because the break
  // falls between two members, where JSON allows white space.
  const char* args;
  // The full text, compared exactly. A refused value is quoted as it was sent, so " call" leads to
  // two blanks after the colon.
  const char* error;
};

// Rows with several bad values pin the order of the checks, since only the first failure is
// reported: the action "Call" with 0 minutes is answered for the action. Known words are matched
// exactly, so " planned" and " L2_selective" are refused for their leading blank, whereas an
// all-blank filter or link passes as not given. Not every command checks its id: deleting a work
// entry with an empty id is refused, but deleting a calendar slot or a year plan task goes
// straight to the lock. Changing the order of checks in a command breaks rows here.
const Case kCases[] = {
    // Activity journal: date, minutes, kind, in this order; the id first.
    {"db_add_work_entry",
     R"({"entryId":" ","workDate":"2025-01-01","minutesActual":5,"activityKind":"k","title":"",
         "notes":"","subjectLabel":""})",
     "entry_id is required"},
    {"db_add_work_entry",
     R"({"entryId":"e","workDate":" ","minutesActual":0,"activityKind":"","title":"","notes":"",
         "subjectLabel":""})",
     "work_date is required"},
    {"db_add_work_entry",
     R"({"entryId":"e","workDate":"2025-01-01","minutesActual":-5,"activityKind":"","title":"",
         "notes":"","subjectLabel":""})",
     "minutes_actual must be positive"},
    {"db_add_work_entry",
     R"({"entryId":"e","workDate":"2025-01-01","minutesActual":1,"activityKind":"\t","title":"",
         "notes":"","subjectLabel":""})",
     "activity_kind is required"},
    {"db_add_work_entry",
     R"({"entryId":"e","workDate":"2025-01-01","minutesActual":1,"activityKind":"k","title":"",
         "notes":"","subjectLabel":""})",
     "DB is locked"},
    {"db_list_work_entries", R"({})", "DB is locked"},
    {"db_update_work_entry", R"({"entryId":"  ","payload":{}})", "entry_id is required"},
    {"db_update_work_entry", R"({"entryId":"e","payload":{"minutes_actual":0}})",
     "minutes_actual must be positive"},
    {"db_update_work_entry", R"({"entryId":"e","payload":{}})", "DB is locked"},
    {"db_delete_work_entry", R"({"entryId":""})", "entry_id is required"},
    {"db_delete_work_entry", R"({"entryId":"e"})", "DB is locked"},
    // Case work log.
    {"db_add_work_log_entry",
     R"({"entryId":" ","caseId":"c","actionKind":"call","minutes":5,"note":""})",
     "entry_id is required"},
    {"db_add_work_log_entry",
     R"({"entryId":"e","caseId":"c","actionKind":"Call","minutes":0,"note":""})",
     "unknown work log action: Call"},
    {"db_add_work_log_entry",
     R"({"entryId":"e","caseId":"c","actionKind":" call","minutes":5,"note":""})",
     "unknown work log action:  call"},
    {"db_add_work_log_entry",
     R"({"entryId":"e","caseId":"c","actionKind":"call","minutes":0,"note":""})",
     "minutes must be positive"},
    {"db_add_work_log_entry",
     R"({"entryId":"e","caseId":"c","actionKind":"call","minutes":1,"note":""})", "DB is locked"},
    {"db_list_work_log_entries", R"({"caseId":"c"})", "DB is locked"},
    {"db_update_work_log_entry", R"({"entryId":" ","payload":{}})", "entry_id is required"},
    {"db_update_work_log_entry", R"({"entryId":"e","payload":{"minutes":-5}})",
     "minutes must be positive"},
    {"db_update_work_log_entry", R"({"entryId":"e","payload":{"note":"x"}})", "DB is locked"},
    // Calendar slots: no checks of their own.
    {"db_save_calendar_slot",
     R"({"slot":{"slot_id":"s","case_id":"","specialist_id":"u","start_time":1,"end_time":0,
         "buffer_minutes":-1,"recurrence_weeks":0,"visit_status":"x","client_name":"",
         "notes":""}})",
     "DB is locked"},
    {"db_list_calendar_slots", R"({"startEpoch":0,"endEpoch":10})", "DB is locked"},
    {"db_delete_calendar_slot", R"({"slotId":""})", "DB is locked"},
    // Year plan.
    {"db_create_year_plan_task", R"({"payload":{"title":" ","task_kind":"x","school_year":""}})",
     "title is required"},
    {"db_create_year_plan_task",
     R"({"payload":{"title":"t","task_kind":"Screening","school_year":""}})",
     "unknown task_kind: Screening"},
    {"db_create_year_plan_task",
     R"({"payload":{"title":"t","task_kind":"screening","school_year":" "}})",
     "school_year is required"},
    {"db_create_year_plan_task",
     R"({"payload":{"title":"t","task_kind":"screening","school_year":"2025-2026",
         "target_groups":"{}"}})",
     "target_groups must be JSON array"},
    {"db_create_year_plan_task",
     R"({"payload":{"title":"t","task_kind":"screening","school_year":"2025-2026",
         "planned_minutes":1000001}})",
     "planned_minutes is out of range"},
    {"db_create_year_plan_task",
     R"({"payload":{"title":"t","task_kind":"screening","school_year":"2025-2026",
         "status":"done"}})",
     "unknown year_plan status: done"},
    {"db_create_year_plan_task",
     R"({"payload":{"title":"t","task_kind":"screening","school_year":"2025-2026"}})",
     "DB is locked"},
    {"db_list_year_plan_tasks", R"({"schoolYear":""})", "school_year is required"},
    {"db_list_year_plan_tasks", R"({"schoolYear":"2025-2026","statusFilter":" planned"})",
     "unknown year_plan status:  planned"},
    {"db_list_year_plan_tasks", R"({"schoolYear":"2025-2026","statusFilter":"  "})",
     "DB is locked"},
    {"db_update_year_plan_task", R"({"taskId":"t","payload":{"status":"x","planned_minutes":-1}})",
     "unknown year_plan status: x"},
    {"db_update_year_plan_task", R"({"taskId":"t","payload":{"planned_minutes":-1}})",
     "planned_minutes is out of range"},
    {"db_update_year_plan_task", R"({"taskId":"t","payload":{"title":"x"}})", "DB is locked"},
    {"db_delete_year_plan_task", R"({"taskId":""})", "DB is locked"},
    // Group sessions: title, duration, date; the id first.
    {"db_add_group_session",
     R"({"sessionId":"","title":"t","sessionDate":"d","durationMinutes":1,"theme":"","notes":""})",
     "session_id is required"},
    {"db_add_group_session",
     R"({"sessionId":"s","title":" ","sessionDate":"","durationMinutes":0,"theme":"","notes":""})",
     "title is required"},
    {"db_add_group_session",
     R"({"sessionId":"s","title":"t","sessionDate":"","durationMinutes":0,"theme":"","notes":""})",
     "duration_minutes must be positive"},
    {"db_add_group_session",
     R"({"sessionId":"s","title":"t","sessionDate":" ","durationMinutes":1,"theme":"","notes":""})",
     "session_date is required"},
    {"db_add_group_session",
     R"({"sessionId":"s","title":"t","sessionDate":"d","durationMinutes":1,"theme":"","notes":""})",
     "DB is locked"},
    {"db_list_group_sessions", R"({})", "DB is locked"},
    {"db_update_group_session", R"({"sessionId":" ","payload":{}})", "session_id is required"},
    {"db_update_group_session", R"({"sessionId":"s","payload":{"title":""}})", "title is required"},
    {"db_update_group_session", R"({"sessionId":"s","payload":{"duration_minutes":0}})",
     "duration_minutes must be positive"},
    {"db_update_group_session", R"({"sessionId":"s","payload":{"prevention_link":"L6"}})",
     "unknown prevention_link: L6"},
    {"db_update_group_session",
     R"({"sessionId":"s","payload":{"prevention_link":" L2_selective"}})",
     "unknown prevention_link:  L2_selective"},
    {"db_update_group_session", R"({"sessionId":"s","payload":{"prevention_link":" "}})",
     "DB is locked"},
    // Organisation programmes.
    {"db_add_organization_program",
     R"({"programId":" ","title":"t","programYear":"","scope":"","notes":""})",
     "program_id is required"},
    {"db_add_organization_program",
     R"({"programId":"p","title":" ","programYear":"","scope":"","notes":""})",
     "title is required"},
    {"db_add_organization_program",
     R"({"programId":"p","title":"t","programYear":"","scope":"","notes":""})", "DB is locked"},
    {"db_list_organization_programs", R"({})", "DB is locked"},
    {"db_update_organization_program", R"({"programId":"","payload":{}})",
     "program_id is required"},
    {"db_update_organization_program", R"({"programId":"p","payload":{"prevention_link":"L4"}})",
     "unknown prevention_link: L4"},
    {"db_update_organization_program", R"({"programId":"p","payload":{}})", "DB is locked"},
    // Figures.
    {"db_research_monthly_metrics", R"({"periodStart":" ","periodEnd":"2025-01-31"})",
     "period_start and period_end required"},
    {"db_research_monthly_metrics", R"({"periodStart":"2025-01-01","periodEnd":"2025-01-31"})",
     "DB is locked"},
    {"db_dashboard_l1", R"({})", "DB is locked"},
    {"db_manager_dashboard_l1", R"({})", "DB is locked"},
};

// A row that expects the lock guards the other side of a check: if the check becomes too strict,
// its own message appears in place of "DB is locked".
TEST(PlanningValidation, ChecksOrLockWithoutDatabase) {
  TestDb db;
  // Locking comes before the first command; with an open database the valid rows would go on to
  // read or write and no longer answer with this error.
  db.lock();
  for (const auto& c : kCases) {
    // The command alone wouldn't identify a row, as many rows share one, so the arguments are
    // added to the trace.
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    EXPECT_EQ(db.err(c.command, Json::parse(c.args)), c.error);
  }
}

// These two updates return before they ask for the database when the payload changes nothing. That
// isn't common to all updates: an empty payload for db_update_work_entry or
// db_update_group_session answers "DB is locked" in the table above.
TEST(PlanningValidation, EmptyUpdatesAnswerWithoutDatabase) {
  TestDb db;
  db.lock();
  // The id doesn't exist, yet the reply is a null result and not an error, because no lookup takes
  // place.
  EXPECT_TRUE(
      db.ok("db_update_work_log_entry", {{"entryId", "missing"}, {"payload", Json::object()}})
          .is_null());
  // The payload is an empty array here, which is accepted like an empty object and also changes
  // nothing.
  EXPECT_TRUE(db.ok("db_update_year_plan_task", {{"taskId", "missing"}, {"payload", Json::array()}})
                  .is_null());
}

// Wrong types and missing keys are reported before the command's own checks and before the lock,
// in a wording that names both the argument and the command.
TEST(PlanningValidation, ArgumentErrorsComeFromTheBinding) {
  TestDb db;
  db.lock();
  // 45.0 is a whole number, but JSON written with a fraction is held as floating point and isn't
  // converted to an integer. The other arguments have the right type, so this is the only one that
  // can be reported.
  EXPECT_EQ(db.err("db_add_work_entry", {{"entryId", "e"},
                                         {"workDate", "d"},
                                         {"minutesActual", 45.0},
                                         {"activityKind", "k"},
                                         {"title", ""},
                                         {"notes", ""},
                                         {"subjectLabel", ""}}),
            "invalid args `minutesActual` for command `db_add_work_entry`: invalid type: floating "
            "point `45.0`, expected i64");
  // Several keys are missing, but the message names one, title, the first after the id in the
  // order of the arguments.
  EXPECT_EQ(db.err("db_add_group_session", {{"sessionId", "s"}}),
            "invalid args `title` for command `db_add_group_session`: command "
            "db_add_group_session missing required key title");
}

}  // namespace
}  // namespace kovrel::testing

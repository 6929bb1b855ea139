// Migrations that carry data: a database of an earlier release is built up
// to an older version, seeded with rows, and migrated further.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/migrations.h"
#include "lib/cases/schema_functions.h"
#include "schema_helpers.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using testing::column;
using testing::exec_ok;
using testing::scalar;
using Rows = std::vector<std::string>;

// Each test gets a new instance, so a new file with no schema in it. A test calls build_at for the
// old version, writes rows that fit the tables of that version, calls upgrade, and reads back what
// the migrations made of them. Seeding must come between the two calls: rows written after the
// upgrade would go through the new tables and triggers and not through the step that carries old
// data.
class OldDatabase : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Opened from a path inside dir, so dir must be declared first. Members are destroyed in reverse
  // order, which closes the connection before dir goes.
  Connection conn = testing::open_keyed_test_database(dir / "cases.sqlite");

  // An ASSERT in a void helper returns only from the helper. When a migration fails here the test
  // is marked failed, yet its body runs on, so the errors that follow may only be consequences of
  // this one.
  void build_at(int version) {
    auto r = db::migrate_to(conn, schema_functions(), version);
    ASSERT_TRUE(r) << r.error();
  }
  // The same call as build_at, with the newest version as the default. A test names a version when
  // it must see the state just after one migration, before later ones change the same rows again.
  void upgrade(int version = db::kSchemaVersion) {
    auto r = db::migrate_to(conn, schema_functions(), version);
    ASSERT_TRUE(r) << r.error();
  }
  // The values are joined into the SQL unescaped, so none may contain a single quote; the double
  // quotes of a JSON tag list are fine. The one time given becomes both created_at and updated_at,
  // which the registry and label tests below count on. The artifacts column is not set, because
  // the older versions built here do not have it yet.
  void add_case(const std::string& id, const std::string& tags, const std::string& created_at) {
    exec_ok(conn,
            "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
            "org_scale, topic_tags, notes_sanitized, created_at, updated_at) VALUES ('" +
                id + "', 'shadow-" + id + "', 'X1', 'Y1', '[\"M1\"]', 'psychologist', " +
                "'Individual', '" + tags + "', 'notes of " + id + "', '" + created_at + "', '" +
                created_at + "')");
  }
  // Every entry belongs to case c1, which a test adds first. The note is plain text made from the
  // id, "note w1" for w1, so a row derived from an entry can be traced back to it.
  void add_work_log(const std::string& id, const std::string& kind, int minutes,
                    const std::string& created_at) {
    exec_ok(conn,
            "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, "
            "created_at) VALUES ('" +
                id + "', 'c1', '" + kind + "', " + std::to_string(minutes) + ", 'note " + id +
                "', '" + created_at + "')");
  }
  // The touches as "case|day|week|kind|status|planned|actual|people|note", ordered.
  Rows touches() {
    // In SQL, joining NULL to text gives NULL, so one missing case or note would turn the whole
    // row into "NULL"; coalesce puts "-" there instead. Ordering by the joined text sorts by case
    // and then by day.
    return column(conn,
                  "SELECT coalesce(case_id, '-') || '|' || occurred_on || '|' || week_bucket || "
                  "'|' || activity_kind || '|' || status || '|' || minutes_planned || '|' || "
                  "minutes_actual || '|' || beneficiaries_count || '|' || "
                  "coalesce(notes_local, '-') FROM case_touches ORDER BY 1");
  }
};

// Unix seconds as decimal text in created_at (what the back end writes) must
// give a date, or an older database with such rows could never be unlocked.
TEST_F(OldDatabase, Migration7TakesDatesFromUnixSecondsAndDateTimeText) {
  build_at(6);
  add_case("c1", "[]", "1700000000");
  add_work_log("w1", "consultation", 30, "1700000000");  // 2023-11-14, a Tuesday
  // This entry and w4 are one second apart across New Year in UTC: 1704067199 is still 2023-12-31
  // in week 52, and 1704067200 is 2024-01-01 in week 1. A conversion in local time would move one
  // of them to the wrong day.
  add_work_log("w2", "call", 10, "1704067200");          // 2024-01-01, a Monday
  add_work_log("w3", "observation", 20, "2024-05-06 10:00:00");
  add_work_log("w4", "document", 15, "1704067199");  // 2023-12-31 23:59:59
  // Zero is a valid time and must give 1970-01-01, not count as a missing date.
  add_work_log("w5", "lecture", 5, "0");
  // The two times of s1 differ on purpose: recorded_at '1' would give 1970-01-01, while created_at
  // 1715000000 gives 2024-05-06. The expected row has the latter, so a session's day comes from
  // created_at.
  exec_ok(conn,
          "INSERT INTO session_records (record_id, case_id, session_no, recorded_at, created_at) "
          "VALUES ('s0', 'c1', 0, '1', '1700000000'), ('s1', 'c1', 1, '1', '1715000000')");

  // Stops at 7 because migration 8 renames some of the kinds and would hide what this step wrote.
  upgrade(7);
  // Five rows come from the work log and one from session s1, which gets 45 minutes and no note.
  // An entry's minutes become both the planned and the actual minutes. Weeks are counted from the
  // first Monday of the year, with the days before it in week 0: 1970-01-01 was a Thursday, so it
  // is in W00, where ISO numbering would say W01.
  EXPECT_EQ(touches(), (Rows{
                           "c1|1970-01-01|1970-W00|administrative_work|completed|5|5|1|note w5",
                           "c1|2023-11-14|2023-W46|individual_session|completed|30|30|1|note w1",
                           "c1|2023-12-31|2023-W52|administrative_work|completed|15|15|1|note w4",
                           "c1|2024-01-01|2024-W01|individual_session|completed|10|10|1|note w2",
                           "c1|2024-05-06|2024-W19|environmental_intervention|completed|20|20|1|"
                           "note w3",
                           "c1|2024-05-06|2024-W19|individual_session|completed|45|45|1|-",
                       }));
  // The GLOB pattern matches an id with any character outside 0-9 and a-f, so NOT GLOB keeps ids
  // of 32 lowercase hex digits. DISTINCT makes the count of six also show that no two touches
  // share an id.
  auto ids = column(conn,
                    "SELECT DISTINCT id FROM case_touches WHERE length(id) = 32 AND "
                    "id NOT GLOB '*[^0-9a-f]*'");
  EXPECT_EQ(ids.size(), 6u);

  // Later migrations rebuild and extend this data, and none of them may lose or double a touch.
  upgrade();
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM case_touches"), "6");
}

TEST_F(OldDatabase, UnreadableCreatedAtFailsTheRunAndKeepsVersion6) {
  build_at(6);
  add_case("c1", "[]", "1700000000");
  add_work_log("w1", "call", 10, "yesterday");
  // Calls the runner directly because a failure is expected here, and upgrade() would report it as
  // a failed test. "yesterday" gives no date, so occurred_on becomes NULL and the column's
  // constraint stops the run.
  auto r = db::migrate(conn, schema_functions());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "NOT NULL constraint failed: case_touches.occurred_on");
  // The rollback covers the whole run, so version 7 is not recorded and the entry that could not
  // be read is still stored, ready for another attempt once its date is corrected.
  EXPECT_EQ(scalar(conn, "SELECT max(version) FROM schema_migrations"), "6");
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM work_log_entries"), "1");
}

TEST_F(OldDatabase, IntakeFormsBecomeSessionZero) {
  // Version 5 is the last with intake_forms: migration 6 copies its rows into session_records and
  // drops it.
  build_at(5);
  add_case("c1", "[]", "1700000000");
  add_case("c2", "[]", "1700000000");
  exec_ok(conn,
          "INSERT INTO intake_forms (case_id, intake_json, created_at, updated_at) VALUES "
          "('c1', '{\"reason\":\"school\"}', '1699990000', '1700000001'), "
          "('c2', '{}', '1699990002', '1699990003')");
  upgrade(6);
  // The record id is "intake-" plus the case id. The form's last change becomes recorded_at and
  // its creation stays created_at, so c1 ends with 1700000001 and then 1699990000. The four times
  // seeded are all different, so a swap of the two columns would show. The JSON is carried over as
  // it stands.
  EXPECT_EQ(column(conn,
                   "SELECT record_id || '|' || case_id || '|' || session_no || '|' || "
                   "content_json || '|' || recorded_at || '|' || created_at "
                   "FROM session_records ORDER BY record_id"),
            (Rows{"intake-c1|c1|0|{\"reason\":\"school\"}|1700000001|1699990000",
                  "intake-c2|c2|0|{}|1699990003|1699990002"}));
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'intake_forms'"), "0");
  // Session 0 is not a touch.
  upgrade(7);
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM case_touches"), "0");
}

TEST_F(OldDatabase, Migration8NarrowsTouchValues) {
  build_at(7);
  // No case, plan, task or programme with these ids is stored. The migration has to carry the
  // references over as they are, without looking them up or dropping the touch.
  exec_ok(conn,
          "INSERT INTO case_touches (id, occurred_on, week_bucket, activity_kind, status, "
          "minutes_planned, minutes_actual, beneficiaries_count, notes_local, case_id, ipr_id, "
          "ipr_step_id, task_id, program_id, request_id) VALUES "
          "('t1', '2024-01-02', '2024-W01', 'diagnostic_session', 'in_progress', -5, 10, 0, 'n', "
          "NULL, NULL, NULL, 'task-1', NULL, NULL), "
          "('t2', '2024-01-03', '2024-W01', 'group_session', 'cancelled', 40, -1, 12, NULL, "
          "NULL, 'ipr-1', 'step-1', NULL, 'prog-1', 'req-1'), "
          "('t3', '2024-01-04', '2024-W01', 'environmental_intervention', 'planned', 0, 0, 1, "
          "NULL, 'c9', NULL, NULL, NULL, NULL, NULL), "
          "('t4', '2024-01-05', '2024-W01', 'administrative_work', 'done', 30, 30, 3, NULL, "
          "'c9', NULL, NULL, NULL, NULL, NULL)");
  upgrade(8);
  // Negative minutes become 0 and a beneficiary count of 0 becomes 1: t1 goes from -5, 10, 0 to 0,
  // 10, 1, and t2 from 40, -1, 12 to 40, 0, 12. Both diagnostic_session and
  // environmental_intervention become assessment, and administrative_work becomes admin_other. The
  // statuses in_progress and done become completed, while planned and cancelled stay.
  EXPECT_EQ(column(conn,
                   "SELECT id || '|' || activity_kind || '|' || status || '|' || "
                   "minutes_planned || '|' || minutes_actual || '|' || beneficiaries_count "
                   "|| '|' || coalesce(notes_local, '-') || '|' || coalesce(case_id, '-') "
                   "|| '|' || coalesce(ipr_id, '-') || '|' || coalesce(ipr_step_id, '-') "
                   "|| '|' || coalesce(task_id, '-') || '|' || coalesce(program_id, '-') "
                   "|| '|' || coalesce(request_id, '-') FROM case_touches ORDER BY id"),
            (Rows{"t1|assessment|completed|0|10|1|n|-|-|-|task-1|-|-",
                  "t2|group_session|cancelled|40|0|12|-|-|ipr-1|step-1|-|prog-1|req-1",
                  "t3|assessment|planned|0|0|1|-|c9|-|-|-|-|-",
                  "t4|admin_other|completed|30|30|3|-|c9|-|-|-|-|-"}));
  // No second table named case_touches_v2 may be left beside case_touches.
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'case_touches_v2'"), "0");
}

TEST_F(OldDatabase, Migration10TurnsCasesIntoCaseFiles) {
  build_at(9);
  struct Case {
    const char* id;
    const char* tags;
    const char* kind;
  };
  // The kind depends on the order of the migration's rules, not on the order of the tags: c01
  // lists cyberbullying first, yet self_harm decides, and c07 and c09 are likewise decided by
  // their stronger tag. A rule looks for text anywhere in the list, so c03 matches self_harm
  // inside a longer tag. Tags that no rule knows (c13) and an empty list (c14) give "other".
  const Case cases[] = {
      {"c01", R"(["cyberbullying","self_harm"])", "self_harm_suicidal"},
      {"c02", R"(["family_deviations","parent_divorce"])", "family_crisis"},
      {"c03", R"(["not_self_harm_at_all"])", "self_harm_suicidal"},
      {"c04", R"(["cyberbullying"])", "bullying_victim"},
      {"c05", R"(["bullying_aggressor"])", "bullying_aggressor"},
      {"c06", R"(["suicidal_ideation"])", "self_harm_suicidal"},
      {"c07", R"(["low_self_esteem","depressive_state"])", "depressive_state"},
      {"c08", R"(["low_self_esteem"])", "identity_self_esteem"},
      {"c09", R"(["pharma_abuse","gadget_addiction"])", "addiction_substance"},
      {"c10", R"(["ludomania_gambling"])", "addiction_screen"},
      {"c11", R"(["destructive_parenting"])", "family_conflict"},
      {"c12", R"(["criminal_peer_group"])", "criminal_behavior"},
      {"c13", R"(["anxiety"])", "other"},
      {"c14", "[]", "other"},
  };
  for (const Case& c : cases) add_case(c.id, c.tags, "1700000000");
  // Only the student numbered 1 gives the case file its child's name. Case c02 has a student
  // numbered 2 and a parent numbered 1, so neither is taken and its shadow id stands in for the
  // name.
  exec_ok(conn,
          "INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) "
          "VALUES ('a1', 'c01', 'student', 1, 'Иванов Иван', '1'), "
          "('a2', 'c02', 'student', 2, 'Second pupil', '1'), "
          "('a3', 'c02', 'parent', 1, 'A parent', '1')");
  upgrade(10);

  for (const Case& c : cases) {
    EXPECT_EQ(scalar(conn, std::string("SELECT primary_task_kind FROM case_files WHERE id = '") +
                               c.id + "'"),
              c.kind)
        << c.tags;
  }
  // The opening time is the case's created_at and the local notes are its notes_sanitized. The
  // other values are fixed ones that the old row did not hold, and archived_at stays NULL.
  EXPECT_EQ(scalar(conn,
                   "SELECT opened_at || '|' || coalesce(archived_at, '-') || '|' || status "
                   "|| '|' || locale || '|' || lead_specialist_id || '|' || notes_local "
                   "FROM case_files WHERE id = 'c01'"),
            "1700000000|-|active|ru|1|notes of c01");
  // The four contact columns are joined without a separator, so "[][][][]" means four empty JSON
  // arrays. A NULL in any of them would turn the whole row into "NULL" and fail the comparison.
  EXPECT_EQ(
      column(conn,
             "SELECT case_id || '|' || child_full_name_enc || '|' || "
             "coalesce(child_dob, '-') || '|' || child_sex || '|' || contacts || "
             "addresses || parents || documents FROM case_pii "
             "WHERE case_id IN ('c01', 'c02') ORDER BY case_id"),
      (Rows{"c01|Иванов Иван|-|unspecified|[][][][]", "c02|shadow-c02|-|unspecified|[][][][]"}));
  // 14 is the number of rows in cases above, so a case added there raises this count and the next
  // one. Each case file gets one open problem with the file's own kind, starting on its opening
  // date.
  EXPECT_EQ(scalar(conn,
                   "SELECT count(*) FROM case_problems p JOIN case_files f ON f.id = "
                   "p.case_id WHERE p.task_kind = f.primary_task_kind AND p.since = "
                   "f.opened_at AND p.until IS NULL AND p.notes_local = '' AND "
                   "length(p.id) = 32"),
            "14");
  EXPECT_EQ(scalar(conn,
                   "SELECT count(*) FROM case_subject_categories WHERE category = 'normal' "
                   "AND is_primary = 1"),
            "14");
  // The recorded version is the one the run stopped at, not the newest this build knows.
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config"), "10");
}

TEST_F(OldDatabase, OldRowsReadDefaultsOfAddedColumns) {
  // The upgrade pauses at 20 and 22 so that each row is written while its table still lacks
  // columns that later migrations add. Rows written at the newest version would show only the
  // defaults of new inserts.
  build_at(18);
  // The profile row with id 1 is made by the migrations themselves, so it is updated here and not
  // inserted.
  exec_ok(conn, "UPDATE org_profile SET display_name = 'School 5' WHERE id = 1");
  upgrade(20);
  // At version 20 group sessions have no updated_at. The migration that adds it has to fill it
  // from created_at, which is why g1 is expected with 1700000000 further down.
  exec_ok(conn,
          "INSERT INTO group_sessions (session_id, title, session_date, created_at) "
          "VALUES ('g1', 'Group', '2024-01-10', '1700000000')");
  upgrade(22);
  exec_ok(conn,
          "INSERT INTO organization_programs (program_id, title, created_at, updated_at) "
          "VALUES ('p1', 'Programme', '1700000000', '1700000005')");
  // This session gives its own updated_at, ten seconds after its created_at, and must keep it:
  // 1700000020, not 1700000010.
  exec_ok(conn,
          "INSERT INTO group_sessions (session_id, title, session_date, created_at, "
          "updated_at) VALUES ('g2', 'Later', '2024-01-11', '1700000010', '1700000020')");
  upgrade();

  EXPECT_EQ(scalar(conn,
                   "SELECT display_name || '|' || org_sphere || '|' || org_sphere_other || "
                   "'|' || coalesce(education_org_type, '-') || '|' || "
                   "coalesce(approx_learner_count, '-') FROM org_profile"),
            "School 5|education_system||-|-");
  EXPECT_EQ(column(conn,
                   "SELECT session_id || '|' || updated_at || '|' || prevention_link || '|' "
                   "|| audience_json || artifacts_json || session_tags_json || plan_text "
                   "FROM group_sessions ORDER BY session_id"),
            (Rows{"g1|1700000000|L1_universal|{}{}{}", "g2|1700000020|L1_universal|{}{}{}"}));
  // The same column name has different defaults in the two tables: L1_universal for a session,
  // empty text for a programme. The square brackets make the empty text visible in the result.
  EXPECT_EQ(scalar(conn,
                   "SELECT '[' || prevention_link || ']' || audience_json || "
                   "prevention_work_types_json FROM organization_programs"),
            "[]{}{}");
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config"),
            std::to_string(db::kSchemaVersion));
}

// The registry list of a database written before it had its own rows: every
// registry subject stored then is entered, nothing else, and later writes of
// a case keep its entry (the triggers' function is installed by the runner).
TEST_F(OldDatabase, Migration36EntersTheRegistrySubjectsStoredBefore) {
  build_at(35);
  // The three times differ so that the order by updated_at in the check below has one possible
  // result.
  add_case("r1", "[]", "1700000001");
  add_case("s1", "[]", "1700000002");
  add_case("r2", "[]", "1700000003");
  exec_ok(conn, R"(UPDATE cases SET case_artifacts_json = CASE case_id )"
                R"(WHEN 'r1' THEN '{"record_kind":"registry_subject","registry_profile":)"
                R"({"full_name":"Анна","notes":"n","phone":"1"}}' )"
                R"(WHEN 'r2' THEN '{"record_kind":"registry_subject","situation_title":"Б"}' )"
                R"(ELSE '{"record_kind":"situation"}' END)");
  upgrade();
  // An entry is a JSON array that starts with the case id, its two times, the title and the full
  // name, and ends with the phone. Whatever the artifacts lack is null: r2 has only a title, r1
  // only a name and a phone. The notes of r1 are not copied into the entry.
  EXPECT_EQ(column(conn, "SELECT entry_json FROM registry_list_entries ORDER BY updated_at DESC"),
            (Rows{R"(["r2","1700000003","1700000003","Б",null,null,null,null])",
                  R"(["r1","1700000001","1700000001",null,"Анна",null,null,"1"])"}));
  // Without its record_kind the case is no longer a registry subject, so its entry has to go
  // although the case itself stays.
  exec_ok(conn, R"(UPDATE cases SET case_artifacts_json = '{}' WHERE case_id = 'r2')");
  EXPECT_EQ(column(conn, "SELECT case_id FROM registry_list_entries"), Rows{"r1"});
}

// The label columns of a database written before them: every case stored
// then is entered with what its artifacts say (nothing for malformed ones),
// and every later write of a case keeps its row in step.
TEST_F(OldDatabase, Migration37EntersTheLabelsOfTheCasesStoredBefore) {
  build_at(36);
  add_case("a", "[]", "1700000001");
  add_case("b", "[]", "1700000002");
  add_case("c", "[]", "1700000003");
  // Case a has spaces around its title, which are trimmed. The artifacts of c lack the closing
  // brace: a migration that parsed them unchecked would fail, and with it the whole upgrade.
  exec_ok(conn, R"(UPDATE cases SET case_artifacts_json = CASE case_id )"
                R"(WHEN 'a' THEN '{"situation_title":" Ссора ","situation_kind":"conflict",)"
                R"("record_kind":"situation"}' )"
                R"(WHEN 'b' THEN '{"record_kind":"registry_subject","registry_profile":)"
                R"({"full_name":"Анна","phone":"1"}}' )"
                R"(ELSE '{"situation_title":"broken"' END)");
  upgrade();
  const std::string labels =
      "SELECT case_id || '|' || title || '|' || kind || '|' || record_kind || '|' || "
      "coalesce(person_name_json, '-') || '|' || y_level || '|' || updated_at FROM case_labels "
      "ORDER BY case_id";
  // The name stays a JSON string, quotes included, and is NULL where the artifacts have none.
  // Title, kind and record kind are empty text in that case, so b shows two empty fields and c
  // three.
  EXPECT_EQ(column(conn, labels),
            (Rows{"a|Ссора|conflict|situation|-|Y1|1700000001",
                  "b|||registry_subject|\"Анна\"|Y1|1700000002", "c||||-|Y1|1700000003"}));
  // Once its artifacts can be read, c gets its title, and the new y_level comes along in the same
  // write. The statement leaves updated_at alone, so the label keeps 1700000003.
  exec_ok(conn, R"(UPDATE cases SET case_artifacts_json = '{"situation_title":"Новое"}', )"
                R"(y_level = 'Y3' WHERE case_id = 'c')");
  exec_ok(conn, "DELETE FROM cases WHERE case_id = 'a'");
  add_case("d", "[]", "1700000004");
  EXPECT_EQ(column(conn, labels), (Rows{"b|||registry_subject|\"Анна\"|Y1|1700000002",
                                        "c|Новое|||-|Y3|1700000003", "d||||-|Y1|1700000004"}));
  // The label row also holds the rowid of its case. Joining on rowid and case id together counts a
  // label only if both point to the same case, so 3 means that b, c and d are all linked
  // correctly.
  EXPECT_EQ(scalar(conn,
                   "SELECT count(*) FROM case_labels l JOIN cases c ON c.rowid = "
                   "l.case_rowid AND c.case_id = l.case_id"),
            "3");
}

// Records of every kind that stores a person, as rows straight into their
// tables (at version 38 and on).
const char* const kPeopleRecords = R"sql(
INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, org_scale,
  created_at, updated_at, case_artifacts_json) VALUES
  ('r1', 'r1', 'X1', 'Y1', '[]', 'p', 'i', '1', '1', '{"record_kind":"registry_subject",
    "registry_profile":{"full_name":"Сафина Айгуль","birth_date":"29.02.2012",
    "phone":"8 (843) 555-12-34","contact_person":"Сафин Ринат, отец"}}'),
  ('l1', 'l1', 'X1', 'Y1', '[]', 'p', 'i', '2', '2', '{"record_kind":"consultation_lite",
    "situation_title":"Белова","cards":[{"contact_sed":{"demographics":{"parents":"Крылова Нина"}}}]}'),
  ('s1', 's1', 'X1', 'Y1', '[]', 'p', 'i', '3', '3', '{"record_kind":"situation",
    "situation_title":"Конфликт Орловой"}'),
  ('x1', 'x1', 'X1', 'Y1', '[]', 'p', 'i', '4', '4', 'not json');
INSERT INTO case_files (id, opened_at) VALUES ('r1', '1'), ('f1', '1');
INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) VALUES
  ('a1', 's1', 'student', 1, 'Орлова Анна', '1'), ('a2', 's1', 'parent', 0, ' ', '1');
INSERT INTO iprs (id, case_id, created_at, updated_at, artifacts_json) VALUES
  ('p1', 'r1', '1', '1', '{"contact_sed":{"actions":[{"executor":"Левина О. П."}]}}');
INSERT INTO session_records (record_id, case_id, session_no, content_json, recorded_at,
  created_at) VALUES ('rec1', 'l1', 0, '{"contactedBy":"Мама, Белова Ирина"}', '1', '1');
INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, created_at) VALUES
  ('w1', 'l1', 'consultation', 50, '{"pair":{"coParticipant":"супруг, Ли Ян"}}', '1');
INSERT INTO leads (id, center_id, name, contact, created_at) VALUES
  ('lead1', 'c', 'Котова Эвелина', 'kotova@example.org', '1');
INSERT INTO calendar_slots (slot_id, case_id, specialist_id, start_time, end_time,
  client_name) VALUES ('sl1', '', 's', 1, 2, 'Соколова Вера');
INSERT INTO work_entries (entry_id, work_date, minutes_actual, activity_kind, subject_label,
  created_at, updated_at) VALUES ('e1', '2026-12-01', 30, 'k', 'Ким Сергей', '1', '1');
INSERT INTO case_pii (case_id, child_full_name_enc, child_dob, parents) VALUES
  ('f1', 'Егор Титов', '2014-10-12', '["Титова Мария, мать"]');
)sql";

// The people of a profile stored before the list: the migration enters
// them as the triggers enter the same records written later, each row with
// a number of its own, and later writes take higher numbers.
TEST_F(OldDatabase, Migration39EntersThePeopleStoredBefore) {
  build_at(38);
  exec_ok(conn, kPeopleRecords);
  upgrade(39);
  const std::string people =
      "SELECT person_key || '|' || source || '|' || role || '|' || role_no || '|' || names || "
      "'|' || phones || '|' || emails || '|' || birth_dates FROM people ORDER BY person_key";
  // Read before the update at the end of the test, which would change the first row.
  const Rows filled = column(conn, people);
  testing::TempDir fresh_dir;
  // This database is at the newest version before the records are written, so its people come from
  // the triggers alone. The query leaves out addresses, which the list gains only in a later
  // migration.
  Connection fresh = testing::open_test_database(fresh_dir / "cases.sqlite");
  exec_ok(fresh, kPeopleRecords);
  EXPECT_EQ(filled, column(fresh, people));
  // Values are normalised: the phone loses its punctuation, 29.02.2012 becomes 2012-02-29, and a
  // word for the relation is cut off whether it stands before or after the comma. Three records
  // enter nobody: the alias with a blank name, the case whose artifacts are not JSON, and the
  // title of an ordinary situation, while the title of a consultation_lite case does count as a
  // name.
  EXPECT_EQ(filled,
            (Rows{R"(alias:a1/0|participant|student|1|["Орлова Анна"]|[]|[]|[])",
                  R"(case:l1/0|title||0|["Белова"]|[]|[]|[])",
                  R"(case:l1/1|plan||0|["Крылова Нина"]|[]|[]|[])",
                  R"(case:r1/0|registry||0|["Сафина Айгуль"]|["88435551234"]|[]|["2012-02-29"])",
                  R"(case:r1/1|contact||0|["Сафин Ринат"]|[]|[]|[])",
                  R"(entry:e1/0|journal||0|["Ким Сергей"]|[]|[]|[])",
                  R"(file:f1/0|request||0|["Егор Титов"]|[]|[]|["2014-10-12"])",
                  R"(file:f1/1|request||0|["Титова Мария"]|[]|[]|[])",
                  R"(lead:lead1/0|lead||0|["Котова Эвелина"]|[]|["kotova@example.org"]|[])",
                  R"(plan:p1/0|plan||0|["Левина О. П."]|[]|[]|[])",
                  R"(record:rec1/0|reception||0|["Белова Ирина"]|[]|[]|[])",
                  R"(slot:sl1/0|calendar||0|["Соколова Вера"]|[]|[]|[])",
                  R"(visit:w1/0|visit||0|["Ли Ян"]|[]|[]|[])"}));
  // 13 distinct numbers from 1 to 13 leave no gap and no repeat, one for each row above. The next
  // write must therefore take 14, which shows that the triggers go on from where the migration
  // stopped.
  EXPECT_EQ(scalar(conn,
                   "SELECT count(DISTINCT change_no) || '|' || min(change_no) || '|' || "
                   "max(change_no) FROM people"),
            "13|1|13");
  exec_ok(conn, "UPDATE pd_aliases SET real_name = 'Орлова Алла' WHERE alias_id = 'a1'");
  EXPECT_EQ(scalar(conn, "SELECT change_no FROM people WHERE person_key = 'alias:a1/0'"), "14");
}

// The people stored before the list kept addresses learn them: the
// migration makes the triggers from the list of sources and rewrites the
// rows whose people changed, each with a number above every earlier one, as
// a profile written at the newest version holds them.
TEST_F(OldDatabase, Migration44GivesThePeopleStoredBeforeTheirAddresses) {
  build_at(43);
  exec_ok(conn, kPeopleRecords);
  // Three places an address can come from: the registry profile, the JSON array of a case file,
  // and a plan's demographics. Plan p2 holds no name at all, and its second address only says that
  // it is the same as the first.
  const char* const kAddresses = R"sql(
UPDATE cases SET case_artifacts_json = '{"record_kind":"registry_subject",
  "registry_profile":{"full_name":"Сафина Айгуль","address":"ул. Кленовая, д. 14, кв. 52"}}'
  WHERE case_id = 'r1';
UPDATE case_pii SET addresses = '["Казань, пр. Победы, 7-3"]' WHERE case_id = 'f1';
INSERT INTO iprs (id, case_id, created_at, updated_at, artifacts_json) VALUES
  ('p2', 'r1', '1', '1', '{"contact_sed":{"demographics":{"registrationAddress":"Липовая 3",
   "actualAddress":"Совпадает"}}}');
)sql";
  exec_ok(conn, kAddresses);
  // Taken after all the old writes and before the upgrade, so it is the highest number that
  // version 43 gave out.
  const int64_t before = std::stoll(scalar(conn, "SELECT max(change_no) FROM people"));
  upgrade();
  const std::string people =
      "SELECT person_key || '|' || source || '|' || names || '|' || addresses FROM people "
      "WHERE source IS NOT NULL ORDER BY person_key";
  const Rows filled = column(conn, people);
  testing::TempDir fresh_dir;
  Connection fresh = testing::open_test_database(fresh_dir / "cases.sqlite");
  exec_ok(fresh, kPeopleRecords);
  exec_ok(fresh, kAddresses);
  EXPECT_EQ(filled, column(fresh, people));
  // Compares whole rows, so a stray extra address or a changed name fails as surely as a missing
  // one.
  const auto has = [&](const std::string& row) {
    return std::find(filled.begin(), filled.end(), row) != filled.end();
  };
  // The commas inside an address do not split it. Plan p2 is kept as a person with an empty list
  // of names, and the remark that stands in place of its second address is not stored as one.
  EXPECT_TRUE(has(R"(case:r1/0|registry|["Сафина Айгуль"]|["ул. Кленовая, д. 14, кв. 52"])"));
  EXPECT_TRUE(has(R"(file:f1/0|request|["Егор Титов"]|["Казань, пр. Победы, 7-3"])"));
  EXPECT_TRUE(has(R"(plan:p2/0|plan|[]|["Липовая 3"])"));
  // NULL would mean a row the migration did not reach; a person without an address has an empty
  // array.
  EXPECT_EQ(
      scalar(conn, "SELECT count(*) FROM people WHERE source IS NOT NULL AND addresses IS NULL"),
      "0");
  // Each rewritten row has a number of its own, above the numbers before.
  EXPECT_EQ(scalar(conn, "SELECT count(*) = count(DISTINCT change_no) AND min(change_no) > " +
                             std::to_string(before) + " FROM people WHERE source IS NOT NULL"),
            "1");
  const std::string newest = scalar(conn, "SELECT max(change_no) FROM people");
  // Removing an address is a change like any other: the row stays, its list becomes empty, and it
  // gets a number above the highest so far.
  exec_ok(conn, "UPDATE case_pii SET addresses = '[]' WHERE case_id = 'f1'");
  EXPECT_EQ(scalar(conn, "SELECT addresses || '|' || (change_no > " + newest +
                             ") FROM people WHERE person_key = 'file:f1/0'"),
            "[]|1");
}

// The work log's counts by kind are entered for the entries stored before,
// and kept from then on.
TEST_F(OldDatabase, Migration43CountsTheWorkLogStoredBefore) {
  build_at(40);
  add_case("c1", "[]", "1700000000");
  add_work_log("w1", "consultation", 30, "1700000000");
  add_work_log("w2", "consultation", 20, "1700000100");
  add_work_log("w3", "call", 10, "1700000200");
  // The crisis mark is put on one consultation and one call. The note of w1 stays plain text,
  // which the count must accept without failing on it as JSON.
  exec_ok(conn, R"(UPDATE work_log_entries SET note = '{"riskLevel":"crisis"}' )"
                R"(WHERE entry_id IN ('w2', 'w3'))");
  upgrade();
  const std::string totals =
      "SELECT action_kind || '|' || entries || '|' || elevated FROM work_log_totals "
      "ORDER BY action_kind";
  // The marked consultation counts as elevated, the marked call does not: only its number of
  // entries goes up.
  EXPECT_EQ(column(conn, totals), (Rows{"call|1|0", "consultation|2|1"}));
  add_work_log("w4", "consultation", 5, "1700000300");
  exec_ok(conn, "DELETE FROM work_log_entries WHERE entry_id = 'w2'");
  // Consultations go from 2 to 3 with w4 and back to 2 without w2. As w2 was the marked one,
  // elevated falls from 1 to 0.
  EXPECT_EQ(column(conn, totals), (Rows{"call|1|0", "consultation|2|0"}));
}

// The index of case files by status and opening date, which migration 43
// dropped, is back for a database migrated past it.
TEST_F(OldDatabase, Migration45RestoresTheCaseFilesStatusIndex) {
  const std::string index =
      "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'idx_case_files_status'";
  build_at(43);
  // Makes sure the index really is absent at 43; otherwise the check after the upgrade would pass
  // without any migration restoring it.
  EXPECT_EQ(column(conn, index), Rows{});
  upgrade();
  // Compares the stored statement and not just the name, so an index on other columns, or with
  // status and opened_at swapped, would fail.
  EXPECT_EQ(column(conn, index),
            Rows{"CREATE INDEX idx_case_files_status ON case_files(status, opened_at)"});
}

// A case's own records are counted for those stored before, and the
// counts kept from then on: a case with none has no row.
TEST_F(OldDatabase, Migration47CountsEachCasesOwnRecordsStoredBefore) {
  build_at(43);
  add_case("c1", "[]", "1700000000");
  add_case("c2", "[]", "1700000000");
  add_work_log("w1", "consultation", 30, "1700000000");
  add_work_log("w2", "call", 10, "1700000100");
  exec_ok(conn,
          "INSERT INTO session_records (record_id, case_id, session_no, content_json, "
          "recorded_at, created_at) VALUES ('r1', 'c2', 1, '{}', '1', '1')");
  upgrade();
  const std::string counts =
      "SELECT case_id || '|' || records FROM case_record_counts ORDER BY case_id";
  // Work log entries and session records go into one number: c1 has two entries, c2 one session.
  EXPECT_EQ(column(conn, counts), (Rows{"c1|2", "c2|1"}));
  exec_ok(conn, "DELETE FROM work_log_entries WHERE entry_id = 'w1'");
  exec_ok(conn, "UPDATE work_log_entries SET case_id = 'c2' WHERE entry_id = 'w2'");
  // Deleting w1 leaves c1 with one record, and moving w2 takes that one too, so its row disappears
  // instead of staying at 0. Case c2 rises from 1 to 2, which means a changed case_id is counted
  // on both sides.
  EXPECT_EQ(column(conn, counts), (Rows{"c2|2"}));
  exec_ok(conn, "DELETE FROM cases WHERE case_id = 'c2'");  // its records go with it
  EXPECT_EQ(column(conn, counts), Rows{});
}

TEST_F(OldDatabase, Migration48CountsTheParticipantsStoredBefore) {
  build_at(47);
  add_case("c1", "[]", "1700000000");
  add_case("c2", "[]", "1700000000");
  exec_ok(conn,
          "INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) "
          "VALUES ('a1', 'c1', 'student', 1, 'x', '1'), ('a2', 'c1', 'parent', 1, 'y', '1')");
  upgrade();
  const std::string counts =
      "SELECT case_id || '|' || participant_count FROM case_labels ORDER BY case_id";
  // Unlike the record counts, the labels have a row for every case, so c2 is present with 0.
  EXPECT_EQ(column(conn, counts), (Rows{"c1|2", "c2|0"}));
  exec_ok(conn, "UPDATE pd_aliases SET case_id = 'c2' WHERE alias_id = 'a2'");
  // The write that moved the alias has already set both counts to 1. Changing the case afterwards
  // shows that rewriting its label row keeps the count and does not put it back to 0.
  exec_ok(conn, "UPDATE cases SET x_stage = 'X3' WHERE case_id = 'c2'");  // its label row anew
  EXPECT_EQ(column(conn, counts), (Rows{"c1|1", "c2|1"}));
}

}  // namespace
}  // namespace kovrel

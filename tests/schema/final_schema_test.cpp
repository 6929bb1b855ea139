// The schema after all migrations: the stored definitions against a reviewed
// fixture, and how its constraints and foreign keys behave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "schema_helpers.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using testing::column;
using testing::exec_ok;
using testing::scalar;
using Rows = std::vector<std::string>;

// The comparison reads this path and a rewrite under KOVREL_UPDATE_GOLDEN goes to the same one, so
// the new text lands where the next run looks for it.
const std::filesystem::path kFixture =
    std::filesystem::path(KOVREL_TEST_SOURCE_DIR) / "final_schema.sql";

// Every stored definition, each table followed by its indexes.
std::string dump_schema(Connection& conn) {
  // Indexes that SQLite creates itself for UNIQUE and PRIMARY KEY have no SQL text, so the filter
  // drops them. Sorting by tbl_name keeps a table with its indexes, and type DESC puts "table"
  // before "index". Without a full ordering the dump would depend on the order in which the
  // migrations created things.
  auto st = testing::query(conn,
                           "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                           "ORDER BY tbl_name, type DESC, name");
  std::string out;
  while (st.step().value()) {
    // An entry is a heading such as "-- table cases", then the stored statement. SQLite keeps that
    // text without its final semicolon, so one is added here.
    out += "-- " + st.text(0) + " " + st.text(1) + "\n" + st.text(2) + ";\n\n";
  }
  return out;
}

// Set KOVREL_UPDATE_GOLDEN=1 to rewrite the fixture after a reviewed change.
TEST(FinalSchema, MatchesReviewedFixture) {
  testing::TempDir dir;
  auto conn = testing::open_test_database(dir / "cases.sqlite");
  std::string actual = dump_schema(conn);
  // Only the presence of the variable counts, whatever its value. The test then goes on to compare
  // against the file it has just written.
  if (std::getenv("KOVREL_UPDATE_GOLDEN")) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened again for reading. Binary mode on both sides keeps line endings from
    // being translated.
    std::ofstream(kFixture, std::ios::binary) << actual;
  }
  std::ifstream in(kFixture, std::ios::binary);
  ASSERT_TRUE(in) << "missing fixture " << kFixture;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str());
}

// The tables that ALTER TABLE extends keep their columns in migration order.
TEST(FinalSchema, ExtendedTablesKeepColumnOrder) {
  struct Table {
    const char* name;
    const char* columns;
  };
  // ADD COLUMN puts a new column last, so later additions stand after the timestamps instead of
  // beside related columns: in iprs, plan_text follows updated_at. A migration that rebuilds one
  // of these tables must keep this order.
  const Table tables[] = {
      {"cases",
       "case_id,shadow_id,x_stage,y_level,m_modality,executor_role,org_scale,topic_tags,"
       "passport_json,notes_sanitized,created_at,updated_at,case_artifacts_json"},
      {"org_profile",
       "id,display_name,isced_level,org_kind,normative_overrides,approx_learner_count,org_sphere,"
       "org_sphere_other,education_org_type,approx_learner_ovz_count"},
      {"specialist_profile",
       "id,display_name,role_text,weekly_contract_minutes,rate_type,rate_value"},
      {"iprs",
       "id,case_id,title,description,status,created_at,updated_at,plan_text,report_text,"
       "artifacts_json,audience_json,session_tags_json"},
      {"ipr_steps",
       "id,ipr_id,order_no,title,description,target_date,status,created_at,updated_at,notes"},
      {"group_sessions",
       "session_id,title,session_date,duration_minutes,theme,notes,created_at,plan_text,"
       "report_text,updated_at,audience_json,artifacts_json,prevention_link,"
       "prevention_work_types_json,session_tags_json"},
      {"organization_programs",
       "program_id,title,program_year,scope,notes,plan_text,report_text,artifacts_json,"
       "created_at,updated_at,audience_json,prevention_link,prevention_work_types_json"},
      {"site_portal",
       "id,center_id,setup_token,inbox_login,inbox_password,iconostasis_columns,"
       "consult_booking_url,booking_mode,public_site_origin,site_page_paths_json,"
       "leads_export_webhook_url"},
  };
  testing::TempDir dir;
  auto conn = testing::open_test_database(dir / "cases.sqlite");
  for (const Table& t : tables) {
    // group_concat joins names with commas in the order it receives them, so the inner query sorts
    // by cid, the column's position. A missing table yields no columns and so fails the
    // comparison.
    EXPECT_EQ(scalar(conn, std::string("SELECT group_concat(name) FROM (SELECT name FROM "
                                       "pragma_table_info('") +
                               t.name + "') ORDER BY cid)"),
              t.columns)
        << t.name;
  }
}

// GoogleTest builds a new fixture object for each test, so each starts from a newly opened
// database and may change rows freely. Within one test, changes stay in place from statement to
// statement.
class Constraints : public ::testing::Test {
 protected:
  // Must stay declared before conn: the initializer of conn uses it, and members are destroyed in
  // reverse order, so the connection goes first.
  testing::TempDir dir;
  Connection conn = testing::open_test_database(dir / "cases.sqlite");

  // Gives f1 a row in each dependent table, while f2 has only a request and a referral, to show
  // that deleting f1 leaves other files alone. Parents are inserted before their children because
  // foreign keys are enforced. The step st1 hangs on the plan i1 and not on the file itself, so it
  // tests a cascade of two levels.
  void seed_case_file_with_dependants() {
    exec_ok(conn, R"sql(
INSERT INTO case_files (id, opened_at) VALUES ('f1', '1700000000'), ('f2', '1700000000');
INSERT INTO case_pii (case_id) VALUES ('f1');
INSERT INTO case_problems (id, case_id, task_kind, since) VALUES ('p1', 'f1', 'other', '1');
INSERT INTO case_subject_categories (case_id, category) VALUES ('f1', 'normal');
INSERT INTO case_risk_scores (id, case_id, period_week, m_modality, y_level, computed_at)
  VALUES ('r1', 'f1', '2024-W01', 'M4_Social', 'Y2_Risk', '1');
INSERT INTO case_intake_sections (id, case_id, section_kind, version, edited_at)
  VALUES ('s1', 'f1', 'family', 1, '1');
INSERT INTO iprs (id, case_id, created_at, updated_at) VALUES ('i1', 'f1', '1', '1');
INSERT INTO ipr_steps (id, ipr_id, order_no, created_at, updated_at) VALUES ('st1', 'i1', 0, '1', '1');
INSERT INTO request_log (id, received_at, week_bucket, source, topic_text, case_id)
  VALUES ('q1', '1', '2024-W01', 'parent', 'topic', 'f1'), ('q2', '1', '2024-W01', 'teacher', 'topic', 'f2');
INSERT INTO referrals (id, case_id, request_id, referred_to, reason_text, referred_at, created_at, updated_at)
  VALUES ('ref1', 'f1', 'q1', 'crisis_center', 'why', '1', '1', '1'),
         ('ref2', 'f2', 'q2', 'other', 'why', '1', '1', '1');
)sql");
  }
};

TEST_F(Constraints, ChecksAcceptListedValuesOnly) {
  struct Case {
    const char* sql;
    const char* error;  // nullptr: accepted
  };
  // An UPDATE that matches no row passes any CHECK, so the refused updates also prove that
  // site_portal, org_profile and specialist_profile already hold their row. Two accepted cases
  // mark what the schema leaves open: a calendar slot may name a case that does not exist, and
  // school_year may be written "2024/2025". A touch, by contrast, needs at least one of case,
  // program or task.
  const Case cases[] = {
      {"INSERT INTO app_config (id, schema_version, installation_id) VALUES (2, 1, 'x')",
       "CHECK constraint failed: id = 1"},
      {"INSERT INTO org_profile (id) VALUES (2)", "CHECK constraint failed: id = 1"},
      {"INSERT INTO specialist_profile (id) VALUES (2)", "CHECK constraint failed: id = 1"},
      {"INSERT INTO site_portal (id) VALUES (2)", "CHECK constraint failed: id = 1"},
      {"UPDATE site_portal SET booking_mode = 'external'", nullptr},
      {"UPDATE site_portal SET booking_mode = 'other'",
       "CHECK constraint failed: booking_mode IN ('kovrel', 'external')"},
      {"UPDATE site_portal SET iconostasis_columns = 6", nullptr},
      {"UPDATE site_portal SET iconostasis_columns = 7",
       "CHECK constraint failed: iconostasis_columns BETWEEN 1 AND 6"},
      {"UPDATE site_portal SET iconostasis_columns = 0",
       "CHECK constraint failed: iconostasis_columns BETWEEN 1 AND 6"},
      {"UPDATE org_profile SET education_org_type = NULL", nullptr},
      {"UPDATE org_profile SET education_org_type = 'ppms_center'", nullptr},
      {"UPDATE org_profile SET education_org_type = 'college'",
       "CHECK constraint failed: education_org_type IS NULL OR education_org_type IN "
       "('pre_primary', 'primary', 'lower_secondary', 'upper_secondary', 'supplementary', "
       "'correctional', 'ppms_center', 'bachelor', 'master', 'doctoral')"},
      {"UPDATE org_profile SET approx_learner_ovz_count = -1",
       "CHECK constraint failed: approx_learner_ovz_count IS NULL OR approx_learner_ovz_count "
       ">= 0"},
      {"UPDATE org_profile SET isced_level = 9",
       "CHECK constraint failed: isced_level BETWEEN 0 AND 8"},
      {"UPDATE org_profile SET org_sphere = 'army'",
       "CHECK constraint failed: org_sphere IN ('education_system', 'youth_policy', "
       "'social_work', 'law_enforcement', 'other')"},
      {"UPDATE specialist_profile SET weekly_contract_minutes = -1",
       "CHECK constraint failed: weekly_contract_minutes >= 0"},
      {"INSERT INTO leads (id, center_id, name, contact, status, created_at) "
       "VALUES ('l1', 'c', 'n', 'x', 'spam', '1')",
       "CHECK constraint failed: status IN ('new', 'contacted', 'converted', 'closed')"},
      {"INSERT INTO work_entries (entry_id, work_date, minutes_actual, activity_kind, created_at, "
       "updated_at) VALUES ('e1', '2024-01-01', 0, 'any', '1', '1')",
       "CHECK constraint failed: minutes_actual > 0"},
      {"INSERT INTO calendar_slots (slot_id, case_id, specialist_id, start_time, end_time) "
       "VALUES ('slot-1', 'no-such-case', 's', 1, 2)",
       nullptr},
      {"INSERT INTO case_touches (id, occurred_on, week_bucket, activity_kind, status, "
       "minutes_planned, minutes_actual, beneficiaries_count) "
       "VALUES ('t1', '2024-01-01', '2024-W01', 'intake', 'planned', 0, 0, 1)",
       "CHECK constraint failed: case_id IS NOT NULL OR program_id IS NOT NULL OR task_id IS NOT "
       "NULL"},
      {"INSERT INTO year_plan_tasks (id, title, task_kind, school_year, created_at, updated_at) "
       "VALUES ('y1', 't', 'screening', '2024/2025', '1', '1')",
       nullptr},
      {"INSERT INTO case_files (id, opened_at, lead_specialist_id) VALUES ('f9', '1', 2)",
       "FOREIGN KEY constraint failed"},
      {"INSERT INTO ipr_steps (id, ipr_id, order_no, created_at, updated_at) "
       "VALUES ('s9', 'no-such-plan', 0, '1', '1')",
       "FOREIGN KEY constraint failed"},
  };
  // The statements run in order on one connection, so a case added to the table sees the effects
  // of the accepted ones before it.
  for (const Case& c : cases) {
    auto r = conn.exec(c.sql);
    if (c.error) {
      // error() may be read only when the statement failed. If it was wrongly accepted, the word
      // "accepted" is compared instead, and the test output says so plainly.
      EXPECT_EQ(r ? std::string("accepted") : r.error(), c.error) << c.sql;
    } else {
      // GoogleTest evaluates the streamed message only when the expectation fails, so r.error() is
      // not touched on success.
      EXPECT_TRUE(r) << c.sql << "\n" << r.error();
    }
  }
}

TEST_F(Constraints, DefaultsFillOmittedColumns) {
  exec_ok(conn,
          "INSERT INTO audit_log (id, occurred_at, action, table_name, record_id) "
          "VALUES ('a1', '1', 'insert', 'iprs', 'i1')");
  // Joining with || gives NULL as soon as one part is NULL, so the nullable ip_hash goes through
  // coalesce. The result reads as actor 1, changed fields {} and no hash.
  EXPECT_EQ(scalar(conn,
                   "SELECT actor_id || changed_fields || coalesce(ip_hash, '-') "
                   "FROM audit_log"),
            "1{}-");
  exec_ok(conn,
          "INSERT INTO calendar_slots (slot_id, case_id, specialist_id, start_time, "
          "end_time) VALUES ('slot-1', 'c', 's', 1, 2)");
  // Nothing follows the last bar because client_name and notes default to empty strings; if either
  // were NULL, the whole result would be NULL.
  EXPECT_EQ(scalar(conn,
                   "SELECT buffer_minutes || '|' || recurrence_weeks || '|' || "
                   "visit_status || '|' || client_name || notes FROM calendar_slots"),
            "0|0|scheduled|");
  // No insert is needed, since the row is there once the database is opened. typeof shows that the
  // zero is stored as a real number, not as an integer.
  EXPECT_EQ(scalar(conn, "SELECT typeof(rate_value) || '|' || rate_value FROM specialist_profile"),
            "real|0.0");
}

TEST_F(Constraints, DeletingACaseFileCascadesAndDetaches) {
  seed_case_file_with_dependants();
  exec_ok(conn, "DELETE FROM case_files WHERE id = 'f1'");
  // Only f1 had rows in these tables, so each must now be empty.
  for (const char* table : {"case_pii", "case_problems", "case_subject_categories",
                            "case_risk_scores", "case_intake_sections", "iprs", "ipr_steps"}) {
    EXPECT_EQ(scalar(conn, std::string("SELECT count(*) FROM ") + table), "0") << table;
  }
  // ref1 goes with its file, even though its request q1 stays.
  EXPECT_EQ(column(conn, "SELECT id FROM referrals"), Rows{"ref2"});
  // Requests outlive the file: q1 remains with its case_id cleared, and q2 still points to f2. The
  // parentheses around Rows keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(column(conn,
                   "SELECT id || '|' || coalesce(case_id, 'NULL') FROM request_log "
                   "ORDER BY id"),
            (Rows{"q1|NULL", "q2|f2"}));

  // Deleting a request does not delete its referral. ref2 is the only one left, so the query
  // returns its single row, now without a request.
  exec_ok(conn, "DELETE FROM request_log WHERE id = 'q2'");
  EXPECT_EQ(scalar(conn, "SELECT coalesce(request_id, 'NULL') FROM referrals"), "NULL");

  // Here the foreign key neither cascades nor clears the link; it refuses the deletion.
  auto r = conn.exec("DELETE FROM specialist_profile");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "FOREIGN KEY constraint failed");
}

TEST_F(Constraints, DeletingAnOldCaseCascades) {
  // The last statement deletes the case right after one row was added for it in each of three
  // tables, so the counts below see only what the cascade left.
  exec_ok(conn, R"sql(
INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, org_scale, created_at, updated_at)
  VALUES ('c1', 's', 'X1', 'Y1', '[]', 'r', 'Individual', '1', '1');
INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) VALUES ('a1', 'c1', 'student', 1, 'N', '1');
INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, created_at) VALUES ('w1', 'c1', 'call', 5, '1');
INSERT INTO session_records (record_id, case_id, session_no, recorded_at, created_at) VALUES ('r1', 'c1', 1, '1', '1');
DELETE FROM cases WHERE case_id = 'c1';
)sql");
  // Counts cannot be negative, so a sum of zero means that all three tables are empty.
  EXPECT_EQ(scalar(conn,
                   "SELECT (SELECT count(*) FROM pd_aliases) + (SELECT count(*) FROM "
                   "work_log_entries) + (SELECT count(*) FROM session_records)"),
            "0");
}

}  // namespace
}  // namespace kovrel

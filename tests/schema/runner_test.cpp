// The migration runner on real SQLCipher files: what runs, what is recorded,
// and that a failed run leaves the database exactly as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/ids.h"
#include "db/migrations.h"
#include "db/schema_migrations.h"
#include "lib/cases/schema_functions.h"
#include "schema_helpers.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using testing::column;
using testing::exec_ok;
using testing::scalar;

// The newest version this build knows, and the one a later build would add.
const std::string kLatest = std::to_string(db::kSchemaVersion);
const std::string kNext = std::to_string(db::kSchemaVersion + 1);

struct FixedClock {
  explicit FixedClock(int64_t t) { set_fixed_now(t); }
  ~FixedClock() { set_fixed_now(std::nullopt); }
  void set(int64_t t) { set_fixed_now(t); }
};

class Runner : public ::testing::Test {
 protected:
  testing::TempDir dir;
  Connection conn = testing::open_keyed_test_database(dir / "cases.sqlite");

  std::vector<std::string> versions() {
    return column(conn, "SELECT version FROM schema_migrations ORDER BY version");
  }
  // The listed versions from `from` to `to`.
  static std::vector<std::string> range(int from, int to) {
    std::vector<std::string> out;
    for (const auto& m : db::migration_list()) {
      if (m.version >= from && m.version <= to) out.push_back(std::to_string(m.version));
    }
    return out;
  }
};

// Numbers ascend from 1 to the newest, every number up to 40 present (a
// release's profiles record them all); above it a number reserved for a
// change made alongside may be missing until that change joins.
TEST(MigrationList, AscendingFromOneToTheNewest) {
  constexpr int kReleased = 40;
  auto list = db::migration_list();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().version, 1);
  EXPECT_EQ(list.back().version, db::kSchemaVersion);
  for (size_t i = 1; i < list.size(); ++i) {
    if (list[i].version <= kReleased) {
      EXPECT_EQ(list[i].version, list[i - 1].version + 1) << "after " << list[i - 1].version;
    } else {
      EXPECT_LT(list[i - 1].version, list[i].version);
    }
  }
}

TEST_F(Runner, FreshDatabaseRecordsAllMigrationsWithTheirTime) {
  FixedClock clock(1700000000);
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  EXPECT_EQ(versions(), range(1, db::kSchemaVersion));
  EXPECT_EQ(column(conn, "SELECT DISTINCT applied_at FROM schema_migrations"),
            std::vector<std::string>{"1700000000"});
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config WHERE id = 1"), kLatest);
  // The seed rows of the single-row tables.
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM org_profile"), "1");
  EXPECT_EQ(scalar(conn,
                   "SELECT role_text || '|' || weekly_contract_minutes || '|' || rate_type "
                   "FROM specialist_profile WHERE id = 1"),
            "school psychologist|1800|fixed");
  EXPECT_EQ(scalar(conn,
                   "SELECT iconostasis_columns || '|' || booking_mode || '|' || "
                   "site_page_paths_json FROM site_portal WHERE id = 1"),
            "3|kovrel|{\"consult\":\"/consultants\",\"register\":\"/staff/register\","
            "\"iconostasis\":\"/specialists\",\"chat\":\"/\"}");
  std::string install_id = scalar(conn, "SELECT installation_id FROM app_config");
  EXPECT_EQ(install_id.size(), 32u);
  EXPECT_EQ(install_id.find_first_not_of("0123456789abcdef"), std::string::npos);

  testing::TempDir other_dir;
  auto other = testing::open_test_database(other_dir / "cases.sqlite");
  EXPECT_NE(scalar(other, "SELECT installation_id FROM app_config"), install_id);
}

TEST_F(Runner, UpToDateDatabaseIsLeftUnchanged) {
  FixedClock clock(1700000000);
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  clock.set(1800000000);
  const int64_t changes = sqlite3_total_changes64(conn.raw());
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  EXPECT_EQ(sqlite3_total_changes64(conn.raw()), changes);
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM schema_migrations WHERE applied_at = '1700000000'"),
            std::to_string(db::migration_list().size()));
}

// A database that records a migration this build does not know was written
// by a later version: it is refused before anything is written, whatever
// else it lacks.
TEST_F(Runner, NewerDatabaseIsRefusedAndLeftUnchanged) {
  FixedClock clock(1700000000);
  ASSERT_TRUE(db::migrate_to(conn, schema_functions(), 20));
  exec_ok(conn, "INSERT INTO schema_migrations (version, applied_at) VALUES (" + kNext + ", '1')");
  clock.set(1800000000);
  const int64_t changes = sqlite3_total_changes64(conn.raw());
  auto r = db::migrate(conn, schema_functions());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), db::kNewerSchema);
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(sqlite3_total_changes64(conn.raw()), changes);
  EXPECT_EQ(scalar(conn, "SELECT group_concat(version) FROM schema_migrations WHERE version > 19"),
            "20," + kNext);
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config"), "20");
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'work_entries'"), "0");
  // The migration the build knows last is not taken for newer.
  exec_ok(conn, "DELETE FROM schema_migrations WHERE version = " + kNext);
  exec_ok(conn,
          "INSERT INTO schema_migrations (version, applied_at) VALUES (" + kLatest + ", '1')");
  EXPECT_TRUE(db::migrate(conn, schema_functions()));
}

TEST_F(Runner, DatabaseAtVersion20RunsExactlyTheLaterOnes) {
  FixedClock clock(1600000000);
  ASSERT_TRUE(db::migrate_to(conn, schema_functions(), 20));
  EXPECT_EQ(versions(), range(1, 20));
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config"), "20");
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'work_entries'"), "0");

  clock.set(1700000000);
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  EXPECT_EQ(column(conn,
                   "SELECT version FROM schema_migrations WHERE applied_at = '1600000000' "
                   "ORDER BY version"),
            range(1, 20));
  EXPECT_EQ(column(conn,
                   "SELECT version FROM schema_migrations WHERE applied_at = '1700000000' "
                   "ORDER BY version"),
            range(21, db::kSchemaVersion));
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config"), kLatest);
}

TEST_F(Runner, MissingEarlierVersionRunsAgain) {
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  exec_ok(conn, "DELETE FROM schema_migrations WHERE version = 5");
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  EXPECT_EQ(versions(), range(1, db::kSchemaVersion));
}

TEST_F(Runner, FailureMidRunRollsBackTheWholeRun) {
  ASSERT_TRUE(db::migrate_to(conn, schema_functions(), 20));
  // A column that migration 24 adds already exists: 21 to 23 succeed, 24 fails.
  exec_ok(conn, "ALTER TABLE iprs ADD COLUMN audience_json TEXT");
  exec_ok(conn,
          "INSERT INTO group_sessions (session_id, title, session_date, created_at) "
          "VALUES ('g1', 'Group', '2024-01-10', '1700000000')");

  auto r = db::migrate(conn, schema_functions());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "duplicate column name: audience_json");
  EXPECT_FALSE(conn.in_transaction());
  EXPECT_EQ(versions(), range(1, 20));
  EXPECT_EQ(scalar(conn, "SELECT schema_version FROM app_config"), "20");
  // Nothing of migrations 21 to 23 remains.
  EXPECT_EQ(column(conn,
                   "SELECT name FROM pragma_table_info('group_sessions') "
                   "WHERE name IN ('plan_text', 'report_text', 'updated_at')"),
            std::vector<std::string>{});
  EXPECT_EQ(scalar(conn,
                   "SELECT count(*) FROM sqlite_master WHERE name = "
                   "'organization_programs'"),
            "0");
  EXPECT_EQ(scalar(conn,
                   "SELECT count(*) FROM pragma_table_info('cases') "
                   "WHERE name = 'case_artifacts_json'"),
            "0");
  EXPECT_EQ(scalar(conn, "SELECT title FROM group_sessions"), "Group");
}

TEST_F(Runner, FailureOnFreshDatabaseLeavesItEmpty) {
  // A table of migration 10 already exists with other columns: its first copy fails.
  exec_ok(conn, "CREATE TABLE case_files (id TEXT PRIMARY KEY)");
  auto r = db::migrate(conn, schema_functions());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "table case_files has no column named opened_at");
  EXPECT_EQ(column(conn, "SELECT name FROM sqlite_master ORDER BY name"),
            (std::vector<std::string>{"case_files", "sqlite_autoindex_case_files_1"}));
}

TEST_F(Runner, FailedBeginIsReturnedWithoutRollback) {
  exec_ok(conn, "BEGIN");
  exec_ok(conn, "CREATE TABLE outer_work (x)");
  auto r = db::migrate(conn, schema_functions());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "cannot start a transaction within a transaction");
  // The caller's own transaction is untouched.
  EXPECT_TRUE(conn.in_transaction());
  exec_ok(conn, "COMMIT");
  EXPECT_EQ(scalar(conn, "SELECT count(*) FROM sqlite_master WHERE name = 'outer_work'"), "1");
}

}  // namespace
}  // namespace kovrel

/*
 * Checks how audit rows are written and listed against a test database. Rows come either from
 * `write_audit_log`, which takes part in the caller's transaction, or in bulk from a single SQL
 * statement, and are read back through the `db_list_audit_log` command. The listing is newest
 * first, with a bounded limit and optional filters.
 */
#include "db/audit.h"

#include <gtest/gtest.h>

#include "support/test_db.h"

namespace kovrel {
namespace {

using testing::TestDb;

// `n` rows: ids "r000".."r{n-1}", one second apart from 1700000000, tables
// alternating between "iprs" and "referrals", record ids "rec{i mod 3}".
void seed_audit_rows(TestDb& t, int n) {
  // The recursive query counts from 0 while `i + 1 < n`, so 600 gives r000 to r599. Three-digit
  // padding keeps text order equal to number order up to 999. `n` must be at least 1, since the
  // first row is produced before the bound is tested.
  t.exec("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < " +
         std::to_string(n) +
         ") INSERT INTO audit_log (id, occurred_at, actor_id, action, table_name, record_id, "
         "changed_fields) SELECT printf('r%03d', i), CAST(1700000000 + i AS TEXT), 1, 'update', "
         "CASE i % 2 WHEN 0 THEN 'iprs' ELSE 'referrals' END, 'rec' || (i % 3), '{}' FROM k");
}

// Action names are matched exactly, so "Update" with a capital is refused, and a refusal leaves no
// row.
TEST(AuditWriter, RefusesUnknownActionsAndFollowsTheCallersTransaction) {
  TestDb t;
  auto& conn = t.conn();
  for (const char* action : {"Update", "create", ""}) {
    auto r = write_audit_log(conn, action, "iprs", "x", Json::object());
    EXPECT_EQ(r.error(), std::string("unknown audit action: ") + action);
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log"), 0);

  // The audit row is written first and then the callback returns an error. The row must vanish
  // with the rollback, which it could not do if the writer committed by itself.
  auto rolled = in_transaction(conn, [&]() -> std::expected<void, std::string> {
    if (auto r = write_audit_log(conn, "insert", "iprs", "x", Json::object()); !r) return r;
    return std::unexpected(std::string("later step failed"));
  });
  EXPECT_FALSE(rolled);
  EXPECT_EQ(t.count("SELECT count(*) FROM audit_log"), 0);

  // The keys are given as b, a and stored sorted, as a JSON text inside a string field.
  ASSERT_TRUE(write_audit_log(conn, "status_change", "iprs", "x", Json{{"b", 1}, {"a", {1, 2}}}));
  auto rows = t.ok("db_list_audit_log");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["changed_fields"], R"({"a":[1,2],"b":1})");
  EXPECT_EQ(rows[0]["id"].get<std::string>().size(), 32u);
  EXPECT_EQ(rows[0]["actor_id"], 1);
  EXPECT_TRUE(rows[0]["ip_hash"].is_null());
  // Looks at the raw reply, because key order is lost once it is parsed.
  EXPECT_EQ(t.call("db_list_audit_log").text.substr(0, 8), R"([{"id":")");
}

TEST(AuditList, LimitsAndFilters) {
  TestDb t;
  EXPECT_EQ(t.ok("db_list_audit_log"), Json::array());
  seed_audit_rows(t, 600);
  // The limit is 100 by default and held between 1 and 500. Filters are trimmed and a blank one is
  // ignored. The counts follow from the seeding: even `i` gives 300 "iprs" rows, the last r598; `i
  // % 3 == 1` gives 200 rows, also ending at r598; both odd and `i % 3 == 1` means `i % 6 == 1`,
  // giving 100 rows with r595 last.
  struct Case {
    Json args;
    size_t rows;
    const char* first_id;
  } cases[] = {
      {Json::object(), 100, "r599"},
      {{{"filter", nullptr}}, 100, "r599"},
      {{{"filter", {{"limit", 0}}}}, 1, "r599"},
      {{{"filter", {{"limit", -7}}}}, 1, "r599"},
      {{{"filter", {{"limit", 1000}}}}, 500, "r599"},
      {{{"filter", {{"limit", 600}, {"table_name", "iprs"}}}}, 300, "r598"},
      {{{"filter", {{"limit", 600}, {"record_id", " rec1 "}}}}, 200, "r598"},
      {{{"filter", {{"limit", 600}, {"table_name", "referrals"}, {"record_id", "rec1"}}}},
       100,
       "r595"},
      {{{"filter", {{"table_name", "   "}}}}, 100, "r599"},
  };
  for (const auto& c : cases) {
    auto rows = t.ok("db_list_audit_log", c.args);
    EXPECT_EQ(rows.size(), c.rows) << c.args;
    if (!rows.empty()) {
      EXPECT_EQ(rows[0]["id"], c.first_id) << c.args;
    }
  }

  // The same second: by id.
  t.exec("UPDATE audit_log SET occurred_at = '1800000000' WHERE id IN ('r005', 'r002')");
  // 1800000000 is later than any seeded time, so these two rows lead; between equal times the
  // smaller id comes first.
  auto top = t.ok("db_list_audit_log", {{"filter", {{"limit", 2}}}});
  EXPECT_EQ(top[0]["id"], "r002");
  EXPECT_EQ(top[1]["id"], "r005");

  t.lock();
  EXPECT_EQ(t.err("db_list_audit_log"), "DB is locked");
}

}  // namespace
}  // namespace kovrel

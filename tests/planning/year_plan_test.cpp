// Year-plan tasks: field rules, the list, and writes atomic with their audit rows.
#include <gtest/gtest.h>

#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Builds the arguments of a create call: a payload that is valid as it stands, with each extra
// field replacing the default of the same key or being added beside it. task({{"title",
// "second"}}) changes the title and keeps the kind and school year.
Json task(std::initializer_list<std::pair<const std::string, Json>> extra = {}) {
  Json p = {{"title", "Screening week"}, {"task_kind", "screening"}, {"school_year", "2025-2026"}};
  for (const auto& [k, v] : extra) p[k] = v;
  return {{"payload", p}};
}

// A reply that is not a string gives an empty id, so the caller's own checks fail instead of get
// throwing.
std::string create(TestDb& db, const Json& args) {
  Json id = db.ok("db_create_year_plan_task", args);
  return id.is_string() ? id.get<std::string>() : std::string();
}

TEST(YearPlan, FieldRules) {
  TestDb db;
  // Each letter takes two bytes in UTF-8, so this is 100 characters but 200 bytes, and it fits the
  // title limit under either way of counting.
  const std::string cyr100 = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "я";
    return s;
  }();
  struct Case {
    Json extra;
    const char* error;  // nullptr: accepted
  };
  // Limits are probed in pairs on both sides: 200 and 201 for the title, 16 and 17 for
  // school_year, 0 and -1, 1000000 and 1000001 for the minutes. The kind "screening " is refused
  // with its trailing space still in the message, so it is not trimmed, while 8001 blanks in
  // target_groups pass.
  const Case cases[] = {
      {{{"title", std::string(200, 'a')}}, nullptr},
      {{{"title", cyr100}}, nullptr},
      {{{"title", std::string(201, 'a')}}, "title is too long"},
      {{{"title", " \t "}}, "title is required"},
      {{{"task_kind", "screening "}}, "unknown task_kind: screening "},
      {{{"school_year", std::string(16, '9')}}, nullptr},
      {{{"school_year", std::string(17, '9')}}, "school_year is too long"},
      {{{"description", std::string(4001, 'd')}}, "description is too long"},
      {{{"target_groups", " [1, {\"a\": [2]}] "}}, nullptr},
      {{{"target_groups", std::string(8001, ' ')}}, nullptr},  // trimmed first
      {{{"target_groups", "[1] [2]"}}, "target_groups must be JSON array"},
      {{{"target_groups", "5"}}, "target_groups must be JSON array"},
      {{{"target_groups", "[1,"}}, "target_groups must be JSON array"},
      {{{"target_groups", "[\"" + std::string(8000, 'x') + "\"]"}}, "target_groups is too long"},
      {{{"planned_minutes", 0}}, nullptr},
      {{{"planned_minutes", 1000000}}, nullptr},
      {{{"planned_minutes", -1}}, "planned_minutes is out of range"},
      {{{"planned_minutes", 1000001}}, "planned_minutes is out of range"},
      {{{"status", "Planned"}}, "unknown year_plan status: Planned"},
      {{{"status", "cancelled"}}, nullptr},
  };
  for (const auto& c : cases) {
    // Some values run to 8000 characters, so the trace keeps only the start, which names the
    // field.
    SCOPED_TRACE(c.extra.dump().substr(0, 80));
    Json args = task();
    for (const auto& [k, v] : c.extra.items()) args["payload"][k] = v;
    Reply r = db.call("db_create_year_plan_task", args);
    EXPECT_EQ(r.ok, c.error == nullptr) << r.text;
    if (c.error) {
      EXPECT_EQ(r.text, c.error);
      // No task has the id "x", yet the field error is expected here: an update checks the payload
      // before it looks for the task.
      EXPECT_EQ(db.err("db_update_year_plan_task", {{"taskId", "x"}, {"payload", args["payload"]}}),
                c.error);
    }
  }
}

TEST(YearPlan, CreateListUpdateDelete) {
  // Timestamps are compared as exact values below, so the clock must be fixed before the first
  // write.
  FixedNow now(1700000000);
  TestDb db;
  const std::string a =
      create(db, task({{"target_groups", " [\"5a\"] "}, {"planned_minutes", 90}}));
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  Json listed = db.ok("db_list_year_plan_tasks", {{"schoolYear", " 2025-2026 "}});
  ASSERT_EQ(listed.size(), 1u);
  // Comparing raw text also pins the key order, the defaults for description and status, and the
  // types: target_groups is a string holding trimmed JSON, and timestamps are strings.
  EXPECT_EQ(db.call("db_list_year_plan_tasks", {{"schoolYear", "2025-2026"}}).text,
            R"([{"id":")" + a +
                R"(","title":"Screening week","task_kind":"screening","description":"",)"
                R"("target_groups":"[\"5a\"]","planned_minutes":90,"school_year":"2025-2026",)"
                R"("status":"planned","created_at":"1700000000","updated_at":"1700000000"}])");

  // Created at the same fixed second as a, so the two tie on time and the list falls back to id
  // order. Ids differ between runs, hence the min and max.
  const std::string b = create(db, task({{"target_groups", "  "}, {"status", "completed"}}));
  const std::string first = std::min(a, b), second = std::max(a, b);
  auto ids = [&](const Json& args) {
    Json out = Json::array();
    for (const auto& t : db.ok("db_list_year_plan_tasks", args)) out.push_back(t["id"]);
    return out;
  };
  EXPECT_EQ(ids({{"schoolYear", "2025-2026"}, {"statusFilter", " "}}), Json({first, second}));
  EXPECT_EQ(ids({{"schoolYear", "2025-2026"}, {"statusFilter", "completed"}}), Json({b}));
  EXPECT_EQ(db.count("SELECT count(*) FROM year_plan_tasks WHERE target_groups = '[]'"), 1);

  now.set(1700000100);
  db.ok("db_update_year_plan_task",
        {{"taskId", a}, {"payload", {{"status", "in_progress"}, {"target_groups", ""}}}});
  // The updated task now leads the list whichever id is smaller.
  EXPECT_EQ(ids({{"schoolYear", "2025-2026"}}), Json({a, b}));
  Json t = db.ok("db_list_year_plan_tasks", {{"schoolYear", "2025-2026"}})[0];
  EXPECT_EQ(t["status"], "in_progress");
  EXPECT_EQ(t["target_groups"], "[]");
  // The update did not send planned_minutes, so the 90 from creation must survive.
  EXPECT_EQ(t["planned_minutes"], 90);
  EXPECT_EQ(t["updated_at"], "1700000100");
  EXPECT_EQ(db.err("db_update_year_plan_task", {{"taskId", "nope"}, {"payload", {{"title", "x"}}}}),
            "year_plan_task not found");

  seed_touch(db, "2025-W01", 0, 10, b);
  EXPECT_EQ(db.err("db_delete_year_plan_task", {{"taskId", b}}),
            "cannot delete year_plan_task with linked touches");
  // This touch names a task that does not exist. The refusal is still about linked touches, so
  // that check comes before the one for a missing task.
  seed_touch(db, "2025-W01", 0, 10, "orphan");
  EXPECT_EQ(db.err("db_delete_year_plan_task", {{"taskId", "orphan"}}),
            "cannot delete year_plan_task with linked touches");
  EXPECT_TRUE(db.ok("db_delete_year_plan_task", {{"taskId", a}}).is_null());
  EXPECT_EQ(db.err("db_delete_year_plan_task", {{"taskId", a}}), "year_plan_task not found");

  // One audit row per successful write, none for refusals.
  auto audit = [&](const std::string& id) {
    std::string actions;
    // Ordering by rowid gives the rows in the order they were written.
    auto st = db.conn().prepare(
        "SELECT action, changed_fields FROM audit_log WHERE table_name = 'year_plan_tasks' AND "
        "record_id = ?1 ORDER BY rowid");
    st->bind(1, id);
    while (*st->step()) actions += st->text(0) + st->text(1) + " ";
    return actions;
  };
  EXPECT_EQ(audit(a), "insert{} update{} delete{} ");
  EXPECT_EQ(audit(b), "insert{} ");
  // Four rows: two inserts, one update and one delete. The total spans every table_name, so a
  // refusal logged under another name would show too.
  EXPECT_EQ(db.count("SELECT count(*) FROM audit_log"), 4);
}

// A failing audit row undoes the write it records.
TEST(YearPlan, WriteAndAuditRowAreAtomic) {
  TestDb db;
  const std::string a = create(db, task());
  // Installed after the first create, whose own audit row has to succeed.
  db.exec(
      "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_log "
      "BEGIN SELECT RAISE(ABORT, 'audit refused'); END");
  const std::string refused = "sqlite insert audit_log failed: audit refused";
  EXPECT_EQ(db.err("db_create_year_plan_task", task({{"title", "second"}})), refused);
  EXPECT_EQ(db.err("db_update_year_plan_task", {{"taskId", a}, {"payload", {{"title", "new"}}}}),
            refused);
  EXPECT_EQ(db.err("db_delete_year_plan_task", {{"taskId", a}}), refused);
  // One row means that the second insert and the delete were both undone; the old title below
  // shows the same for the update.
  EXPECT_EQ(db.count("SELECT count(*) FROM year_plan_tasks"), 1);
  EXPECT_EQ(db.count("SELECT count(*) FROM year_plan_tasks WHERE title = 'Screening week'"), 1);
  // A refused write must also close its transaction, or later writes on this connection would run
  // inside it.
  EXPECT_FALSE(db.conn().in_transaction());
}

}  // namespace
}  // namespace kovrel::testing

/*
 * Runs the commands that list, count and update leads against a seeded database, comparing row
 * counts, exact reply text and error text. gtest builds a new fixture for each test, so each
 * starts from the same 232 leads and may change, drop or lock what it likes. Seed rows and
 * expected numbers are tied together: another seeded lead shifts the totals and the paging sizes.
 * Where a test locks the database it does so last, because lists, counts and valid updates fail
 * from then on.
 */
#include <gtest/gtest.h>

#include "support/test_db.h"

namespace kovrel::testing {
namespace {

class LeadCommands : public ::testing::Test {
 protected:
  // The 230 bulk leads are one second apart and all older than a1 and a2, so those two head any
  // unfiltered list. There are more than 200 of them so that the list's upper limit can be seen to
  // cut.
  void SetUp() override {
    std::string rows;
    for (int i = 0; i < 230; ++i) {
      rows += std::string(i ? "," : "") + "('z" + std::to_string(i) + "', 'bulk', 'n', 'c', '" +
              std::to_string(1600000000 + i) + "')";
    }
    // No status is given here, so these rows take the table's default, which the counts report as
    // open.
    db.exec("INSERT INTO leads (id, center_id, name, contact, created_at) VALUES " + rows);
    db.exec(
        "INSERT INTO leads (id, center_id, name, contact, specialist_id, intake_json, source, "
        "user_id, status, created_at) VALUES "
        "('a1', 'school-12', 'Anna', '+7', NULL, '{}', NULL, NULL, 'new', '1700000001'),"
        "('a2', 'school-12', 'Boris', 'b@x', 'sp-1', '{\"k\":1}', 'web', 'u-1', 'contacted', "
        "'1700000002')");
  }
  size_t listed(const Json& args) { return db.ok("inbox_list_leads", args).size(); }
  TestDb db;
};

TEST_F(LeadCommands, ListLimitsAndCentreFilter) {
  // A missing or null limit means 50, and others are clamped to 1..200: -5 gives 1 row, 500 gives
  // 200. A blank centre means no filter, but any other is matched exactly, so added spaces or a
  // capital letter find nothing.
  struct Case {
    Json args;
    size_t count;
  } cases[] = {
      {Json::object(), 50},
      {{{"limit", nullptr}, {"centerId", nullptr}}, 50},
      {{{"limit", 0}}, 1},
      {{{"limit", -5}}, 1},
      {{{"limit", 500}}, 200},
      {{{"limit", 120}}, 120},
      {{{"centerId", "   "}, {"limit", 7}}, 7},
      {{{"centerId", "school-12"}}, 2},
      {{{"centerId", " school-12 "}}, 0},
      {{{"centerId", "School-12"}}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(listed(c.args), c.count) << c.args.dump();

  // A limit that is not an integer is an error; it is neither rounded nor parsed from text.
  EXPECT_EQ(db.call("inbox_list_leads", {{"limit", 20.5}}).ok, false);
  EXPECT_EQ(db.call("inbox_list_leads", {{"limit", "20"}}).ok, false);

  // Comparing the raw text also pins the key order, the nulls, and intake_json staying a string
  // rather than a nested object.
  Reply two = db.call("inbox_list_leads", {{"centerId", "school-12"}});
  ASSERT_TRUE(two.ok);
  EXPECT_EQ(two.text,
            R"([{"id":"a2","center_id":"school-12","name":"Boris","contact":"b@x",)"
            R"("specialist_id":"sp-1","intake_json":"{\"k\":1}","source":"web","user_id":"u-1",)"
            R"("status":"contacted","created_at":"1700000002"},)"
            R"({"id":"a1","center_id":"school-12","name":"Anna","contact":"+7",)"
            R"("specialist_id":null,"intake_json":"{}","source":null,"user_id":null,)"
            R"("status":"new","created_at":"1700000001"}])");
  Json newest = db.ok("inbox_list_leads", {{"limit", 1}});
  EXPECT_EQ(newest[0]["id"], "a2");
}

// Paging from a lead on reaches every stored lead once, in the first page's
// order, leads of one second included, and however many come in between:
// a flood of new leads cannot push an older one out of reach.
TEST_F(LeadCommands, PagesAfterALeadReachEveryLead) {
  db.exec(
      "INSERT INTO leads (id, center_id, name, contact, created_at) VALUES "
      "('s1', 'bulk', 'n', 'c', '1650000000'), ('s2', 'bulk', 'n', 'c', '1650000000'), "
      "('s3', 'bulk', 'n', 'c', '1650000000'), ('s4', 'school-12', 'n', 'c', '1650000000')");
  auto ids_of = [](const Json& page) {
    std::vector<std::string> ids;
    for (const auto& l : page) ids.push_back(l["id"]);
    return ids;
  };
  // The unfiltered pass goes first and adds its new leads under another centre, so the bulk pass
  // still starts from 233.
  for (const Json& centre : {Json(nullptr), Json("bulk")}) {
    const Json args = {{"centerId", centre}, {"limit", 200}};
    std::vector<std::string> whole = ids_of(db.ok("inbox_list_leads", args));
    // No limit is passed, so this page holds up to 50, enough for the 36 or 33 leads left after
    // the first 200.
    Json more = db.ok("inbox_list_leads", {{"centerId", centre}, {"beforeLeadId", whole.back()}});
    for (const auto& id : ids_of(more)) whole.push_back(id);
    ASSERT_EQ(whole.size(), centre.is_null() ? 236u : 233u);

    std::vector<std::string> paged;
    Json page = db.ok("inbox_list_leads", {{"centerId", centre}, {"limit", 37}});
    // Pages of 37 take 236 leads in seven steps, the last of 14, and the empty eighth page ends
    // the loop. The growing size of paged keeps the inserted ids distinct, and the b suffix
    // separates the second pass from the first.
    while (!page.empty()) {
      for (const auto& id : ids_of(page)) paged.push_back(id);
      // New leads keep arriving between the pages.
      db.exec("INSERT INTO leads (id, center_id, name, contact, created_at) VALUES ('new" +
              std::to_string(paged.size()) + (centre.is_null() ? "', 'other" : "b', 'bulk") +
              "', 'n', 'c', '1800000000')");
      page = db.ok("inbox_list_leads",
                   {{"centerId", centre}, {"limit", 37}, {"beforeLeadId", paged.back()}});
    }
    EXPECT_EQ(paged, whole) << centre.dump();
  }
  // Of one second, the later stored first.
  EXPECT_EQ(ids_of(db.ok("inbox_list_leads", {{"limit", 4}, {"beforeLeadId", "a1"}})),
            (std::vector<std::string>{"s4", "s3", "s2", "s1"}));
  // An unknown lead to page from is an error, not an empty page that would look like the end of
  // the list.
  EXPECT_EQ(db.err("inbox_list_leads", {{"beforeLeadId", "gone"}}), "lead_not_found");
}

TEST_F(LeadCommands, StatusUpdates) {
  auto set = [&](const std::string& id, const std::string& status) {
    return db.call("inbox_update_lead_status", {{"leadId", id}, {"status", status}});
  };
  for (const char* bad : {"New", " new", "archived", ""}) {
    EXPECT_EQ(set("a1", bad).text, "invalid_status") << bad;
  }
  // Any order of statuses is accepted, even converted back to new, and setting the current status
  // again still succeeds.
  for (const char* s : {"contacted", "converted", "new", "closed", "closed"}) {
    Reply r = set("a1", s);
    EXPECT_TRUE(r.ok) << s << ": " << r.text;
    EXPECT_EQ(r.text, "null");
  }
  EXPECT_EQ(db.count("SELECT count(*) FROM leads WHERE id = 'a1' AND status = 'closed'"), 1);
  EXPECT_EQ(set("nope", "new").text, "lead_not_found");
  EXPECT_EQ(set("", "new").text, "lead_not_found");
  EXPECT_EQ(set(" a1", "new").text, "lead_not_found");

  db.lock();
  EXPECT_EQ(set("a1", "archived").text, "invalid_status");  // checked before the lock
  EXPECT_EQ(set("a1", "new").text, "DB is locked");
  EXPECT_EQ(db.err("inbox_list_leads"), "DB is locked");
}

TEST_F(LeadCommands, QueryFailureIsTheDatabaseText) {
  db.exec("DROP TABLE leads");
  // The status below must be a valid one, or the update would stop at invalid_status before
  // reaching the missing table.
  EXPECT_EQ(db.err("inbox_list_leads"), "no such table: leads");
  EXPECT_EQ(db.err("inbox_update_lead_status", {{"leadId", "a1"}, {"status", "new"}}),
            "no such table: leads");
}

// The counts cover every lead, past the 200 the list returns.
TEST_F(LeadCommands, CountsEveryLeadByStatus) {
  // Four leads leave the open group, so 232 - 3 - 1 = 228; a2 is contacted and still counts as
  // open.
  db.exec("UPDATE leads SET status = 'converted' WHERE id IN ('z0', 'z1', 'z2')");
  db.exec("UPDATE leads SET status = 'closed' WHERE id = 'z3'");
  struct Case {
    Json args;
    const char* counts;
  } cases[] = {
      {Json::object(), R"({"total":232,"open":228,"converted":3,"closed":1})"},
      {{{"centerId", nullptr}}, R"({"total":232,"open":228,"converted":3,"closed":1})"},
      {{{"centerId", "bulk"}}, R"({"total":230,"open":226,"converted":3,"closed":1})"},
      {{{"centerId", "school-12"}}, R"({"total":2,"open":2,"converted":0,"closed":0})"},
      {{{"centerId", "nowhere"}}, R"({"total":0,"open":0,"converted":0,"closed":0})"},
  };
  for (const auto& c : cases) {
    Reply r = db.call("inbox_lead_counts", c.args);
    EXPECT_EQ(r.text, c.counts) << c.args.dump();
  }
  db.lock();
  EXPECT_EQ(db.err("inbox_lead_counts"), "DB is locked");
}

}  // namespace
}  // namespace kovrel::testing

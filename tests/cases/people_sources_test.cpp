#include "lib/cases/people_sources.h"

#include "case_fixtures.h"

namespace kovrel {
namespace {

using namespace testing;

Json people_page(TestDb& t, const Json& args = Json::object()) {
  return t.ok("db_list_people_sources", args);
}

// Every page from the first on, `limit` at a time: the ids in the order read,
// and the size of each page.
struct Walk {
  std::vector<std::string> ids;
  std::vector<size_t> pages;
};
Walk walk_pages(TestDb& t, int64_t limit) {
  Walk w;
  Json args = {{"limit", limit}};
  for (int guard = 0; guard < 1000; ++guard) {
    Json page = people_page(t, args);
    w.pages.push_back(page["cases"].size());
    for (const auto& c : page["cases"]) w.ids.push_back(c["case_id"]);
    if (page["next_after_case_id"].is_null()) return w;
    EXPECT_EQ(page["next_after_case_id"], w.ids.back());
    args["afterCaseId"] = page["next_after_case_id"];
  }
  ADD_FAILURE() << "the pages never ended";
  return w;
}

TEST(PeopleSources, PagesCoverEveryCaseOnceInIdOrder) {
  TestDb t;
  // Inserted out of order, with ids whose byte order differs from their
  // letters' (capitals, Cyrillic, the empty id, a prefix of another).
  const std::vector<std::string> inserted = {"m", "B", "a", "ж", "", "ab", "Б", "a b", "z9", "z"};
  for (const auto& id : inserted) insert_case(t, id);
  std::vector<std::string> sorted = inserted;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  for (int64_t limit : {1, 3, 9, 10, 11, 200}) {
    SCOPED_TRACE(limit);
    Walk w = walk_pages(t, limit);
    EXPECT_EQ(w.ids, sorted);
    // Full pages but the last; a last page that ends exactly on the limit
    // says so itself, without an empty page after it.
    const size_t want_pages = (n + limit - 1) / limit;
    ASSERT_EQ(w.pages.size(), want_pages);
    for (size_t i = 0; i + 1 < want_pages; ++i) EXPECT_EQ(w.pages[i], size_t(limit));
    EXPECT_EQ(w.pages.back(), n - (want_pages - 1) * limit);
  }
  // A cursor that names no case starts after the place it would have; one
  // past every case gives an empty last page.
  Json from_b = people_page(t, {{"afterCaseId", "aa"}, {"limit", 2}});
  EXPECT_EQ(from_b["cases"][0]["case_id"], "ab");
  EXPECT_EQ(from_b["cases"][1]["case_id"], "m");
  EXPECT_EQ(from_b["next_after_case_id"], "m");
  EXPECT_EQ(people_page(t, {{"afterCaseId", "жж"}}),
            Json::parse(R"({"cases":[],"next_after_case_id":null})"));
  // A case written between two pages is found when it sorts after the cursor.
  Json first = people_page(t, {{"limit", 5}});
  insert_case(t, "zz");
  Json rest = people_page(t, {{"afterCaseId", first["next_after_case_id"]}});
  ASSERT_EQ(rest["cases"].size(), n - 5 + 1) << rest.dump();
  std::vector<std::string> after(sorted.begin() + 5, sorted.end()), got;
  after.insert(std::upper_bound(after.begin(), after.end(), "zz"), "zz");
  for (const auto& c : rest["cases"]) got.push_back(c["case_id"]);
  EXPECT_EQ(got, after);
}

TEST(PeopleSources, EachCaseCarriesWhatThePersonReadersUseAsStored) {
  TestDb t;
  insert_case(t, "c1",
              {alias("a2", "parent", 1, "Журавлёва Зинаида"), alias("a1", "student", 1, " Вася "),
               alias("a3", "parent", 2, "Петров \"П\"")});
  const std::string artifacts =
      R"({"registry_profile":{"full_name":"Журавлёва Василиса","phone":"+7 916 555-12-34"}})";
  t.ok("db_update_case_artifacts",
       {{"caseId", "c1"}, {"payload", {{"case_artifacts_json", artifacts}}}});
  FixedClock clock(100);
  std::string older = create_ipr(t, "c1", "Первый");
  clock.tick();
  std::string newer = create_ipr(t, "c1", "Второй");
  const std::string card = R"({"contact_sed":{"demographics":{"parents":"Кузнецова Анна, мать"}}})";
  t.ok("db_update_ipr", {{"iprId", older}, {"payload", {{"artifacts_json", card}}}});
  clock.tick();
  t.ok("db_update_ipr", {{"iprId", newer}, {"payload", {{"title", "Второй"}}}});
  const std::string visit = R"({"pair":{"coParticipant":"супруг, Петров А. В."}})";
  t.ok("db_add_session_record",
       {{"recordId", "r1"}, {"caseId", "c1"}, {"contentJson", visit}, {"isInitial", false}});
  t.ok("db_add_session_record",
       {{"recordId", "r0"}, {"caseId", "c1"}, {"contentJson", "{}"}, {"isInitial", true}});
  // A case with none of the parts.
  insert_case(t, "c2");

  Json page = people_page(t);
  ASSERT_EQ(page["cases"].size(), 2u);
  const Json& full = page["cases"][0];
  const Json want = {
      {"case_id", "c1"},
      {"aliases",
       {{{"role", "parent"}, {"role_no", 1}, {"real_name", "Журавлёва Зинаида"}},
        {{"role", "parent"}, {"role_no", 2}, {"real_name", "Петров \"П\""}},
        {{"role", "student"}, {"role_no", 1}, {"real_name", "Вася"}}}},
      {"case_artifacts_json", artifacts},
      {"iprs", {{{"artifacts_json", "{}"}}, {{"artifacts_json", card}}}},
      {"session_records", {{{"content_json", "{}"}}, {{"content_json", visit}}}},
  };
  EXPECT_EQ(full, want);
  // The same parts, in the same order, as the per-case commands answer them.
  Json aliases = t.ok("db_list_case_aliases_local", {{"caseId", "c1"}});
  for (auto& a : aliases) a.erase("alias_id");
  EXPECT_EQ(full["aliases"], aliases);
  EXPECT_EQ(full["case_artifacts_json"], t.ok("db_get_case_artifacts", {{"caseId", "c1"}}));
  Json plans = Json::array(), records = Json::array();
  for (const auto& p : t.ok("db_list_iprs", {{"caseId", "c1"}}))
    plans.push_back({{"artifacts_json", p["artifacts_json"]}});
  for (const auto& r : t.ok("db_list_session_records", {{"caseId", "c1"}}))
    records.push_back({{"content_json", r["content_json"]}});
  EXPECT_EQ(full["iprs"], plans);
  EXPECT_EQ(full["session_records"], records);
  // Members in this order and no others: the page reads nothing more.
  EXPECT_TRUE(starts_with(
      t.call("db_list_people_sources").text,
      R"({"cases":[{"case_id":"c1","aliases":[{"role":"parent","role_no":1,"real_name":)"));
  EXPECT_EQ(page["cases"][1], Json::parse(R"({"case_id":"c2","aliases":[],)"
                                          R"("case_artifacts_json":"{}","iprs":[],)"
                                          R"("session_records":[]})"));
  EXPECT_TRUE(page["next_after_case_id"].is_null());
}

TEST(PeopleSources, LimitBoundsAndLockedProfile) {
  TestDb t;
  // 201 cases straight into the table: one page by default holds 200.
  t.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201) "
      "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
      "org_scale, created_at, updated_at) SELECT printf('k%03d', i), 's', 'x', 'y', '[]', 'e', "
      "'o', '1', '1' FROM n");
  Json first = people_page(t);
  EXPECT_EQ(first["cases"].size(), 200u);
  EXPECT_EQ(first["next_after_case_id"], "k200");
  EXPECT_EQ(people_page(t, {{"limit", 200}}), first);
  Json last = people_page(t, {{"afterCaseId", "k200"}, {"limit", 1}});
  EXPECT_EQ(last["cases"].size(), 1u);
  EXPECT_TRUE(last["next_after_case_id"].is_null());
  EXPECT_EQ(people_page(t, {{"limit", nullptr}}), first);

  const std::string bounds = "limit must be between 1 and 200";
  const std::pair<Json, std::string> refused[] = {
      {{{"limit", 0}}, bounds},
      {{{"limit", -1}}, bounds},
      {{{"limit", 201}}, bounds},
      {{{"limit", "5"}},
       "invalid args `limit` for command `db_list_people_sources`: invalid type: string "
       "\"5\", expected i64"},
      {{{"afterCaseId", 5}},
       "invalid args `afterCaseId` for command `db_list_people_sources`: invalid type: "
       "integer `5`, expected a string"},
  };
  for (const auto& [args, error] : refused) EXPECT_EQ(t.err("db_list_people_sources", args), error);

  t.lock();
  EXPECT_EQ(t.err("db_list_people_sources"), "DB is locked");
  EXPECT_EQ(t.err("db_list_people_sources", {{"afterCaseId", "k1"}, {"limit", 5}}), "DB is locked");
  // A limit out of bounds is refused before the lock is looked at.
  EXPECT_EQ(t.err("db_list_people_sources", {{"limit", 0}}), bounds);
}

// Long artifacts end a page early; the walk still reaches every case, and
// the page after a full one may be empty.
TEST(PeopleSources, LongTextsEndAPageEarly) {
  TestDb t;
  const std::string long_text =
      R"({"notes":")" + std::string(kPeopleSourcesPageBytes / 2 + 1, 'x') + R"("})";
  for (const char* id : {"c1", "c2", "c3", "c4"}) {
    insert_case(t, id);
    t.ok("db_update_case_artifacts",
         {{"caseId", id}, {"payload", {{"case_artifacts_json", long_text}}}});
  }
  Walk w = walk_pages(t, 200);
  EXPECT_EQ(w.ids, (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
  EXPECT_EQ(w.pages, (std::vector<size_t>{2, 2, 0}));
}

// A row that cannot be read fails the page, never leaves the case out, and
// leaves the connection out of any transaction.
TEST(PeopleSources, UnreadableRowFailsThePage) {
  TestDb t;
  insert_case(t, "c1");
  insert_case(t, "c2");
  t.ok("db_add_session_record",
       {{"recordId", "r1"}, {"caseId", "c2"}, {"contentJson", "{}"}, {"isInitial", false}});
  struct Damage {
    const char* damage;
    const char* repair;
    const char* error;
  };
  const Damage damages[] = {
      {"UPDATE session_records SET content_json = X'00' WHERE record_id = 'r1'",
       "UPDATE session_records SET content_json = '{}' WHERE record_id = 'r1'",
       "sqlite read list people sources failed: Invalid column type Blob at index: 0, name: "
       "content_json"},
      {"UPDATE cases SET case_artifacts_json = X'00' WHERE case_id = 'c2'",
       "UPDATE cases SET case_artifacts_json = '{}' WHERE case_id = 'c2'",
       "sqlite read list people sources failed: Invalid column type Blob at index: 1, name: "
       "case_artifacts_json"},
      // Its id could not be handed back exactly as the next page's cursor.
      {"UPDATE cases SET case_id = CAST(X'6380' AS TEXT) WHERE case_id = 'c1'",
       "UPDATE cases SET case_id = 'c1' WHERE case_id = CAST(X'6380' AS TEXT)",
       "sqlite read list people sources failed: a case id is not valid UTF-8"},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.damage);
    t.exec(d.damage);
    EXPECT_EQ(t.err("db_list_people_sources"), d.error);
    EXPECT_FALSE(t.conn().in_transaction());
    t.exec(d.repair);
    EXPECT_EQ(people_page(t)["cases"].size(), 2u);
  }
}

}  // namespace
}  // namespace kovrel

/*
 * Checks the commands that read cases back: the case list, a case's artifacts and AI context, its
 * participants, and the registry list in its full and short forms. The tests write through the
 * commands where the normal path matters, and through SQL where they need stored text or damage
 * the commands might not let through. The registry tests take the full list as the reference: the
 * case list confirms its entries and order, and the short list must equal what list_entry_of
 * derives from it. Wherever order is checked, it depends on the stamps of the cases, which some
 * tests fix with a clock.
 */
#include "lib/cases/case_list.h"

#include "case_fixtures.h"

namespace kovrel {
namespace {

using namespace testing;

// Writes straight to the table, so malformed text and surrounding blanks are stored exactly as
// given.
void set_artifacts(TestDb& t, const std::string& id, const std::string& text) {
  auto st =
      t.conn().prepare("UPDATE cases SET case_artifacts_json = ?1 WHERE case_id = ?2").value();
  st.bind(1, text).bind(2, id);
  // A fatal assertion ends only this helper; the test that called it carries on.
  ASSERT_TRUE(st.exec());
}

TEST(CaseList, TitleAndKindFallbacks) {
  struct Case {
    // The default lets the rows that expect no record kind leave the last field out.
    std::string case_id, artifacts, title, kind, record_kind = "";
  };
  // Each row gives an id, its artifacts and the expected labels. A default title takes at most the
  // first 8 bytes of the id: "0f3c9a7e-aaaa" gives "0f3c9a7e". In "aжжжж" the letters end at bytes
  // 1, 3, 5, 7 and 9, so byte 8 splits the last one and 7 bytes remain. "жжжжж" has a boundary at
  // exactly 8 and keeps four letters. Malformed texts and wrong types fall back to the default,
  // and of repeated members the last one counts.
  const Case cases[] = {
      {"0f3c9a7e-aaaa", "{}", "Дело 0f3c9a7e", ""},
      {"c2", R"( {"situation_title":"  Конфликт  ","situation_kind":" school "} )", "Конфликт",
       "school"},
      {"r1", R"({"record_kind":"situation","situation_title":"Класс"})", "Класс", "", "situation"},
      // The record kind is compared whole by the page, so it is passed as stored.
      {"r4", R"({"record_kind":" situation "})", "Дело r4", "", " situation "},
      {"r2", R"({"record_kind":"registry_subject","record_kind":"consultation_lite"})", "Дело r2",
       "", "consultation_lite"},
      {"r3", R"({"record_kind":7,"registry_profile":{"record_kind":"situation"}})", "Дело r3", ""},
      {"c3", R"({"situation_title":"   ","situation_kind":"k"})", "Дело c3", "k"},
      {"c4", R"({"situation_title":5,"situation_kind":null})", "Дело c4", ""},
      {"c5", "word", "Дело c5", ""},
      {"c6", R"([{"situation_title":"x"}])", "Дело c6", ""},
      {"c7", R"({"situation_title":"x"} trailing)", "Дело c7", ""},
      {"c8", R"({"situation_title":"x",})", "Дело c8", ""},
      {"c9", R"({"situation_title":"a","situation_title":"b","n":{"situation_title":"c"}})", "b",
       ""},
      {"c10", R"({"situation_title":"\u0414\u0435\u043b\u043e \"7\"\n"})", "Дело \"7\"", ""},
      {"c11", R"({"situation_title":"x","deep":[1,-2.5e3,true,false,null,{"a":[]}]})", "x", ""},
      {"", "{}", "Дело ", ""},
      // An id whose 8th byte falls inside a character is cut back to the boundary before it.
      {"aжжжж", "{}", "Дело aжжж", ""},
      {"жжжжж", "{}", "Дело жжжж", ""},
  };
  TestDb t;
  for (const auto& c : cases) {
    insert_case(t, c.case_id);
    set_artifacts(t, c.case_id, c.artifacts);
  }
  Json list = t.ok("db_list_case_summaries");
  ASSERT_EQ(list.size(), std::size(cases));
  for (const auto& c : cases) {
    // Entries are looked up by id, so this test does not depend on the order of the list.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Json& s) { return s["case_id"] == c.case_id; });
    ASSERT_NE(it, list.end()) << c.case_id;
    EXPECT_EQ((*it)["situation_title"], c.title) << c.artifacts;
    EXPECT_EQ((*it)["situation_kind"], c.kind) << c.artifacts;
    EXPECT_EQ((*it)["record_kind"], c.record_kind) << c.artifacts;
  }
  // The stored text is untouched by the reading.
  EXPECT_EQ(t.ok("db_get_case_artifacts", {{"caseId", "c2"}}), cases[1].artifacts);
}

TEST(CaseList, InvalidTextFromTheDatabaseIsReplacedNotFatal) {
  TestDb t;
  insert_case(t, "c1");
  // There is no WHERE clause, which is fine with a single case in the database.
  t.exec(
      "UPDATE cases SET case_artifacts_json = "
      "CAST(X'7B22736974756174696F6E5F7469746C65223A22FF41227D' "
      "AS TEXT), y_level = CAST(X'59C3' AS TEXT)");
  Reply r = t.call("db_list_case_summaries");
  // The reply must succeed first: one unreadable byte in a case may not cost the user the whole
  // list.
  ASSERT_TRUE(r.ok) << r.text;
  Json list = Json::parse(r.text);
  // These three bytes are U+FFFD, the replacement character, in UTF-8. The literal is split
  // because "A" is a hex digit and would otherwise be read as part of the escape before it.
  EXPECT_EQ(list[0]["situation_title"],
            "\xEF\xBF\xBD"
            "A");
  EXPECT_EQ(list[0]["y_level"], "Y\xEF\xBF\xBD");
}

TEST(CaseList, NewestUpdateFirstWithCountsAndKeyOrder) {
  TestDb t;
  FixedClock clock(1000);
  // The second alias has a blank name, and the list is expected to count one participant for this
  // case, not two.
  insert_case(t, "old", {alias("a1", "student", 1, "x"), alias("a2", "parent", 1, " ")});
  clock.tick();
  insert_case(t, "mid");
  clock.tick();
  insert_case(t, "new", {alias("b1", "client", 1, "y"), alias("b2", "client", 2, "z")});
  // Asks for the list again on each call, so the same check can run before and after the update.
  auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& s : t.ok("db_list_case_summaries")) out.push_back(s["case_id"]);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"new", "mid", "old"}));
  // Without this tick the update would be stamped 1002, the same as "new", and the order would be
  // decided by the later sort keys instead of the update time.
  clock.tick();
  // The blanks around the id are accepted by this command, and those around the artifacts are
  // dropped before storing, as the reading further down shows.
  t.ok("db_update_case_artifacts",
       {{"caseId", " old "},
        {"payload", {{"case_artifacts_json", R"( {"situation_title":"T"} )"}}}});
  EXPECT_EQ(ids(), (std::vector<std::string>{"old", "new", "mid"}));
  // Compared as text because the order of the members is part of the check. The creation stamp
  // stays at 1000 while the update stamp becomes 1003.
  EXPECT_TRUE(starts_with(
      t.call("db_list_case_summaries").text,
      R"([{"case_id":"old","situation_title":"T","situation_kind":"","participant_count":1,)"
      R"("y_level":"Y2_Risk","x_stage":"X2","created_at":"1000","updated_at":"1003",)"
      R"("record_kind":""},)"));
  EXPECT_EQ(t.ok("db_get_case_artifacts", {{"caseId", "old"}}), R"({"situation_title":"T"})");
  // After the update, index 1 is "new", whose two named participants both count.
  EXPECT_EQ(t.ok("db_list_case_summaries")[1]["participant_count"], 2);
}

// The list walks every case in one read transaction; a damaged row ends the
// walk with its error and leaves the connection out of any transaction, so
// the next write is not held up behind a read lock.
TEST(CaseList, DamagedRowFailsTheListAndReleasesItsReadTransaction) {
  TestDb t;
  insert_case(t, "c1");
  insert_case(t, "c2");
  // Makes both cases registry subjects, so that each of the two lists has two entries when nothing
  // is damaged.
  t.exec(R"(UPDATE cases SET case_artifacts_json = '{"record_kind":"registry_subject"}')");
  // One round for each list: the command, the SQL that breaks one of its rows, the SQL that mends
  // it, and the start of the expected error.
  struct Damage {
    const char* command;
    const char* damage;
    const char* repair;
    const char* error;
  };
  // The registry list reads its own rows (kept from the cases by triggers).
  const Damage damages[] = {
      {"db_list_case_summaries", "UPDATE cases SET y_level = X'00' WHERE case_id = 'c1'",
       "UPDATE cases SET y_level = 'Y1_Normal' WHERE case_id = 'c1'",
       "sqlite read list cases failed: "},
      {"db_list_registry_subjects",
       "UPDATE registry_list_entries SET entry_json = X'00' WHERE case_id = 'c1'",
       "UPDATE cases SET updated_at = '1' WHERE case_id = 'c1'",
       "sqlite read list registry subjects failed: "},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.command);
    // Puts a blob where the list reads text, which makes the read of that row fail.
    t.exec(d.damage);
    Reply r = t.call(d.command);
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(starts_with(r.text, d.error)) << r.text;
    // Checked before the repair, because the repair is a write on this same connection.
    EXPECT_FALSE(t.conn().in_transaction());
    // For the registry list the repair changes the case, not the entry: the update of its stamp
    // makes the triggers write the damaged entry anew.
    t.exec(d.repair);
    // Both rows are back, so the second round starts from an undamaged database.
    EXPECT_EQ(t.ok(d.command).size(), 2u);
  }
}

TEST(CaseArtifacts, ReadReplaceAndAiContext) {
  TestDb t;
  insert_case(t, "c1");
  EXPECT_EQ(t.ok("db_get_case_artifacts", {{"caseId", "c1"}}), "{}");
  // Reading does not trim the id, so " c1" finds no row, whereas the update command accepts blanks
  // around it.
  EXPECT_EQ(t.err("db_get_case_artifacts", {{"caseId", " c1"}}),
            "sqlite read case artifacts failed: Query returned no rows");
  struct Case {
    Json args;
    std::string error;
  };
  // The refusals also fix the order of the checks. With both the id and the artifacts blank, the
  // id is reported; with no arguments at all, the missing caseId is reported and not the payload.
  // An object in place of the text is refused as a wrong type, since the artifacts travel as a
  // string.
  const Case refusals[] = {
      {{{"caseId", " "}, {"payload", {{"case_artifacts_json", " "}}}}, "case_id is required"},
      {{{"caseId", "c1"}, {"payload", {{"case_artifacts_json", " \n"}}}},
       "case_artifacts_json is required"},
      {{{"caseId", "nope"}, {"payload", {{"case_artifacts_json", "{}"}}}}, "case not found"},
      {{{"caseId", "c1"}, {"payload", {{"case_artifacts_json", Json::object()}}}},
       "invalid args `payload` for command `db_update_case_artifacts`: invalid type: map, "
       "expected a string"},
      {Json::object(),
       "invalid args `caseId` for command `db_update_case_artifacts`: command "
       "db_update_case_artifacts missing required key caseId"},
  };
  for (const auto& c : refusals) EXPECT_EQ(t.err("db_update_case_artifacts", c.args), c.error);
  // The update does not demand JSON: a bare word is stored and read back as it is. That is why the
  // lists have to cope with artifacts they cannot parse.
  t.ok("db_update_case_artifacts",
       {{"caseId", "c1"}, {"payload", {{"case_artifacts_json", "word"}}}});
  EXPECT_EQ(t.ok("db_get_case_artifacts", {{"caseId", "c1"}}), "word");

  // The topic tags arrive as a string that holds JSON text, hence the escaped quotes; a reader has
  // to parse them a second time.
  EXPECT_EQ(t.call("db_get_case_ai_context", {{"caseId", "c1"}}).text,
            R"({"notes_sanitized":"n","y_level":"Y2_Risk","x_stage":"X2",)"
            R"("topic_tags":"[\"cyberbullying\",\"self_harm\"]"})");
  // The id is matched as given here as well, but an unknown case answers null instead of an error.
  EXPECT_EQ(t.call("db_get_case_ai_context", {{"caseId", "c1 "}}).text, "null");
}

TEST(CaseParticipants, OrderedByRoleThenNumber) {
  TestDb t;
  // The participants are given out of order, so the sorted reply cannot simply be the order of
  // insertion.
  insert_case(t, "c1",
              {alias("s2", "student", 2, "S2"), alias("t1", "teacher", 1, "T1"),
               alias("s1", "student", 1, "S1"), alias("c1", "client", 1, "C1"),
               alias("p1", "parent", 1, "P1"), alias("o1", "other", 1, "O1"),
               alias("q1", "partner", 1, "Q1")});
  // Roles sort alphabetically and numbers rise within a role, so student 1 comes before student 2
  // although it was added later. This list leaves the real names out; the local one below adds
  // them.
  EXPECT_EQ(t.call("db_list_case_participants", {{"caseId", " c1 "}}).text,
            R"([{"alias_id":"c1","role":"client","role_no":1},)"
            R"({"alias_id":"o1","role":"other","role_no":1},)"
            R"({"alias_id":"p1","role":"parent","role_no":1},)"
            R"({"alias_id":"q1","role":"partner","role_no":1},)"
            R"({"alias_id":"s1","role":"student","role_no":1},)"
            R"({"alias_id":"s2","role":"student","role_no":2},)"
            R"({"alias_id":"t1","role":"teacher","role_no":1}])");
  Json local = t.ok("db_list_case_aliases_local", {{"caseId", "c1"}});
  ASSERT_EQ(local.size(), 7u);
  EXPECT_TRUE(starts_with(t.call("db_list_case_aliases_local", {{"caseId", "c1"}}).text,
                          R"([{"alias_id":"c1","role":"client","role_no":1,"real_name":"C1"},)"));
  // An unknown case gives an empty list, while a blank id is refused by both commands.
  EXPECT_EQ(t.ok("db_list_case_participants", {{"caseId", "none"}}), Json::array());
  for (const char* cmd : {"db_list_case_participants", "db_list_case_aliases_local"}) {
    EXPECT_EQ(t.err(cmd, {{"caseId", " \t"}}), "case_id is required");
  }
}

}  // namespace
}  // namespace kovrel

namespace kovrel {
namespace {

// A whole entry (withNotes) as the list form gives it: [id, created, updated,
// title, full_name, age_years, grade_class, phone], the title only for a
// subject without a profile, each member as stored or null.
Json list_entry_of(const Json& full) {
  // The entry must come from the withNotes form, where registry_profile is present even when it is
  // null.
  const Json& p = full["registry_profile"];
  // The title is filled in only when the profile is null. A profile of another type, such as a
  // string, gives neither a title nor any of the four fields, so the last five places are all
  // null.
  Json e = {full["case_id"], full["created_at"], full["updated_at"],
            p.is_null() ? full["situation_title"] : Json()};
  // The order of these names fixes places 4 to 7 of the entry. The values are copied with their
  // types: an age of "12" stays a string and 12 stays a number.
  for (const char* k : {"full_name", "age_years", "grade_class", "phone"}) {
    e.push_back(p.is_object() && p.contains(k) ? p[k] : Json());
  }
  return e;
}

TEST(RegistryList, OnlyRegistrySubjectsWithTheirProfilesAsStored) {
  testing::TestDb t;
  const std::pair<std::string, std::string> cases[] = {
      {"s1", R"({"record_kind":"situation","situation_title":"Класс"})"},
      {"r1", R"({"record_kind":"registry_subject","situation_title":"Иванов · 7А",)"
             R"("registry_profile":{"full_name":"Иванов","gender":"male","age_years":"12",)"
             R"("email":"i@example.org","phone":"+7 900","notes":"a\"b"}})"},
      {"r2", R"({"record_kind":"registry_subject"})"},
      {"l1", R"({"record_kind":"consultation_lite"})"},
      // The last top-level member counts, whitespace and all; a nested one does not.
      {"r3", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"old"},)"
             R"("x":{"registry_profile":1}, "registry_profile" : { "full_name" : "new" } })"},
  };
  for (const auto& [id, artifacts] : cases) {
    testing::insert_case(t, id);
    t.ok("db_update_case_artifacts",
         {{"caseId", id}, {"payload", {{"case_artifacts_json", artifacts}}}});
  }
  Json all = t.ok("db_list_case_summaries");
  Json list = t.ok("db_list_registry_subjects", {{"withNotes", true}});
  // Of the five cases only r1, r2 and r3 are registry subjects; the situation and the
  // consultation_lite case stay out.
  ASSERT_EQ(list.size(), 3u);
  // In the case list's order, each entry the case's summary plus its profile.
  std::vector<std::string> want;
  // Filtering the case list gives both the ids and the order that the registry list must show.
  for (const auto& s : all) {
    if (s["record_kind"] == "registry_subject") want.push_back(s["case_id"]);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]["case_id"], want[i]);
    Json summary = list[i];
    // Without its profile, an entry must equal the case list's entry for the same case, member for
    // member.
    summary.erase("registry_profile");
    auto same = std::find_if(all.begin(), all.end(),
                             [&](const Json& s) { return s["case_id"] == want[i]; });
    EXPECT_EQ(summary, *same);
  }
  auto r1 =
      std::find_if(list.begin(), list.end(), [](const Json& s) { return s["case_id"] == "r1"; });
  EXPECT_EQ((*r1)["registry_profile"],
            Json::parse(R"({"full_name":"Иванов","gender":"male","age_years":"12",)"
                        R"("email":"i@example.org","phone":"+7 900","notes":"a\"b"})"));
  auto r2 =
      std::find_if(list.begin(), list.end(), [](const Json& s) { return s["case_id"] == "r2"; });
  // A subject without a profile still appears, with the member set to null.
  EXPECT_TRUE((*r2)["registry_profile"].is_null());
  auto r3 =
      std::find_if(list.begin(), list.end(), [](const Json& s) { return s["case_id"] == "r3"; });
  EXPECT_EQ((*r3)["registry_profile"], Json::parse(R"({"full_name":"new"})"));

  // The list as the screen opens it: the list entry of each (below).
  Json light = t.ok("db_list_registry_subjects");
  ASSERT_EQ(light.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(light[i], list_entry_of(list[i]));
  auto r1_light =
      std::find_if(light.begin(), light.end(), [](const Json& s) { return s[0] == "r1"; });
  // The first three places, the id and the two stamps, are skipped. For r1 the rest is a null
  // title, because it has a profile, then the name, the age as a string, a null class that was
  // never given, and the phone.
  EXPECT_EQ(Json(std::vector<Json>(r1_light->begin() + 3, r1_light->end())),
            Json::parse(R"([null,"Иванов","12",null,"+7 900"])"));
}

// After every kind of write to a case, the list reads as the cases do: the
// entries that the triggers keep equal what the whole artifacts give, in the
// case list's order.
TEST(RegistryList, StaysInStepWithEveryWriteOfACase) {
  testing::TestDb t;
  // Derives the short list from the full one and compares the two, order included. It returns the
  // number of subjects, so each step below can also state how many it expects; without that, two
  // lists that lost the same entry would still agree.
  auto check = [&](const std::string& after) {
    SCOPED_TRACE(after);
    Json full = t.ok("db_list_registry_subjects", {{"withNotes", true}});
    Json want = Json::array();
    for (const Json& s : full) want.push_back(list_entry_of(s));
    EXPECT_EQ(t.ok("db_list_registry_subjects"), want);
    return full.size();
  };
  auto write = [&](const std::string& id, const std::string& artifacts) {
    t.ok("db_update_case_artifacts",
         {{"caseId", id}, {"payload", {{"case_artifacts_json", artifacts}}}});
  };
  const std::string person =
      R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Анна",)"
      R"("gender":"female","age_years":12,"grade_class":"7А","phone":"+7 1","email":"a@b",)"
      R"("notes":"долго"}})";

  // The steps build on one another: "a" and "b" each carry the state of the earlier writes, so
  // moving or removing a step changes the counts after it.
  testing::insert_case(t, "a");
  EXPECT_EQ(check("a case without artifacts"), 0u);
  write("a", person);
  EXPECT_EQ(check("made a registry subject"), 1u);
  // Here the artifacts come with the insert itself, so the entry has to appear without any later
  // update of the case.
  Json created = testing::case_args("b");
  created["caseArtifactsJson"] = person;
  t.ok("db_insert_case", created);
  EXPECT_EQ(check("created with its first artifacts"), 2u);
  // The stamp '1' is older than any written by the commands, so "a" moves behind "b" while its
  // entry stays the same otherwise.
  t.exec("UPDATE cases SET updated_at = '1' WHERE case_id = 'a'");
  EXPECT_EQ(check("a stamp changed, so the order"), 2u);
  write("b", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Борис"}})");
  EXPECT_EQ(check("its profile rewritten"), 2u);
  // The name must read "Б2", the phone keeps its object, and the age is now a string where the
  // earlier profile had a number.
  write("b", R"({"record_kind":"registry_subject","registry_profile":{"full_name":"Б1",)"
             R"("phone":{"x":[1]},"full_name":"Б2","age_years":"12"}})");
  EXPECT_EQ(check("a repeated member (the last counts) and members of other types"), 2u);
  // "a" leaves the list and only "b" remains, which gives 1; the next write brings "a" back with a
  // title in place of a profile.
  write("a", R"({"record_kind":"situation","situation_title":"Конфликт"})");
  EXPECT_EQ(check("turned into a situation"), 1u);
  write("a", R"({"record_kind":"registry_subject","situation_title":"Без профиля"})");
  EXPECT_EQ(check("a subject without a profile"), 2u);
  // Text that cannot be parsed has no record kind, so "b" drops out of the list instead of making
  // it fail.
  write("b", "not json");
  EXPECT_EQ(check("unreadable artifacts"), 1u);
  // The entry must move to the new id; one left under "a" would make the count 2.
  t.exec("UPDATE cases SET case_id = 'a2' WHERE case_id = 'a'");
  EXPECT_EQ(check("its id changed"), 1u);
  t.ok("db_delete_case", {{"caseId", "a2"}});
  EXPECT_EQ(check("deleted"), 0u);
}

TEST(RegistryList, CaseCreatedWithArtifactsIsStoredWholeOrNotAtAll) {
  testing::TestDb t;
  // Balanced brackets nested 130 deep: the text is well-formed JSON, yet the insert is expected to
  // refuse it, as it does the blank text.
  const std::string deep = std::string(130, '[') + std::string(130, ']');
  for (const std::string& bad : {std::string("  "), deep}) {
    Json args = testing::case_args("x");
    args["caseArtifactsJson"] = bad;
    // Only the refusal matters here; the error text is not compared.
    t.err("db_insert_case", args);
  }
  // Reads both tables in one query: an empty text means that neither refused insert left a case or
  // a case_files row behind.
  EXPECT_EQ(testing::query_rows(t,
                                "SELECT case_id FROM cases UNION ALL "
                                "SELECT id FROM case_files"),
            "");
  Json args = testing::case_args("y");
  // The blanks around the artifacts are dropped on insert, just as the update command drops them.
  args["caseArtifactsJson"] = R"( {"record_kind":"registry_subject"} )";
  t.ok("db_insert_case", args);
  EXPECT_EQ(t.ok("db_get_case_artifacts", {{"caseId", "y"}}),
            R"({"record_kind":"registry_subject"})");
}

}  // namespace
}  // namespace kovrel

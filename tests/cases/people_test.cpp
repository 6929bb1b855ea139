// The list of people the database keeps for the page's outgoing guard: every
// road that stores a person enters them and every road that removes one
// leaves a removal, whichever command wrote it; the read command's pages;
// the readers of free lines against the fixture the page's reader shares.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "case_fixtures.h"
#include "core/base64.h"
#include "lib/cases/people_changes.h"
#include "lib/cases/person_lines.h"
#include "lib/inbox/inbox_body.h"
#include "lib/inbox/leads.h"
#include "lib/vault/vault_file.h"

namespace kovrel {
namespace {

using namespace testing;

// The contacts of a page's rows: the pairs of `column` (a row's index, then
// its value), by row. The rows must come in order, within the page, each
// with a value.
std::map<size_t, Json> contacts_of(const Json& page, const char* column, size_t rows) {
  std::map<size_t, Json> out;
  const Json& pairs = page.at(column);
  EXPECT_EQ(pairs.size() % 2, 0u) << column;
  for (size_t j = 0; j + 1 < pairs.size(); j += 2) {
    const size_t at = pairs[j].get<size_t>();
    EXPECT_LT(at, rows) << column;
    EXPECT_TRUE(out.empty() || at > out.rbegin()->first) << column;
    EXPECT_NE(pairs[j + 1], "") << column;
    out[at] = pairs[j + 1];
  }
  return out;
}

// The rows of an answer, each as [id, source, names, phones, emails,
// birth_dates] with [role, role_no] after it for a participant, or [id] for
// a removal: each row's kind looked up in the page's kinds, names given as an
// earlier row's index taken from that row, the contacts from their pairs.
Json rows_of(const Json& page) {
  const Json& ids = page.at("ids");
  const Json& kinds = page.at("kinds");
  EXPECT_EQ(page.at("row_kinds").size(), ids.size());
  EXPECT_EQ(page.at("names").size(), ids.size());
  std::map<size_t, Json> contacts[3];
  const char* const kContacts[] = {"phones", "emails", "birth_dates"};
  for (int c = 0; c < 3; ++c) contacts[c] = contacts_of(page, kContacts[c], ids.size());
  std::vector<Json> names;
  Json rows = Json::array();
  for (size_t i = 0; i < ids.size(); ++i) {
    const Json& kind_at = page["row_kinds"][i];
    Json name = page["names"][i];
    if (name.is_number()) {
      EXPECT_LT(name.get<size_t>(), i);
      name = names.at(name.get<size_t>());
    }
    names.push_back(name);
    if (kind_at.is_null()) {
      EXPECT_EQ(name, "");
      rows.push_back(Json::array({ids[i]}));
      continue;
    }
    const Json& kind = kinds.at(kind_at.get<size_t>());
    EXPECT_EQ(kind.size(), 3u);
    Json row = {ids[i], kind[0], name};
    for (auto& column : contacts) row.push_back(column.contains(i) ? column[i] : Json(""));
    if (kind[1] != "") {
      row.push_back(kind[1]);
      row.push_back(kind[2]);
    } else {
      EXPECT_EQ(kind[2], 0);
    }
    rows.push_back(row);
  }
  return rows;
}

// Every page after `after`, `limit` rows at a time: the rows in order, and
// the cursor to ask after next.
struct Walked {
  Json rows = Json::array();
  int64_t next = 0;
  std::vector<size_t> pages;
};
Walked walk(TestDb& t, int64_t after = 0, int64_t limit = kPeopleChangesMaxLimit) {
  Walked w;
  for (int guard = 0; guard < 10000; ++guard) {
    Json page = t.ok("db_list_people_changes", {{"afterChange", after}, {"limit", limit}});
    const Json rows = rows_of(page);
    w.pages.push_back(rows.size());
    for (const auto& row : rows) w.rows.push_back(row);
    after = page["next_after_change"].get<int64_t>();
    if (!page["more"].get<bool>()) {
      w.next = after;
      return w;
    }
  }
  ADD_FAILURE() << "the pages never ended";
  return w;
}

// A list of texts as a row gives it ("" for none, the one text, or the
// list of several) as the list.
Json as_list(const Json& field) {
  if (!field.is_string()) return field;
  return field == "" ? Json::array() : Json::array({field});
}

// A row of the answer as a person: {source, role, role_no, names, phones,
// emails, birth_dates}, or {removed: true}.
Json as_person(const Json& row) {
  if (row.size() == 1) return {{"removed", true}};
  return {{"source", row[1]},
          {"role", row.size() > 6 ? row[6] : Json("")},
          {"role_no", row.size() > 6 ? row[7] : Json(0)},
          {"names", as_list(row[2])},
          {"phones", as_list(row[3])},
          {"emails", as_list(row[4])},
          {"birth_dates", as_list(row[5])}};
}

// The ids of the people a stored record (`owner`) names, in their order.
std::vector<int64_t> ids_of(TestDb& t, const std::string& owner) {
  std::vector<int64_t> ids;
  auto st = t.conn().prepare("SELECT id FROM people WHERE owner = ?1 ORDER BY person_key").value();
  st.bind(1, owner);
  while (st.step().value()) ids.push_back(st.int64(0));
  return ids;
}

// The people of `owner`'s rows among `rows`, in the order of its ids.
Json people_of_owner(TestDb& t, const Json& rows, const std::string& owner) {
  Json out = Json::array();
  for (int64_t id : ids_of(t, owner)) {
    for (const auto& row : rows)
      if (row[0] == id) out.push_back(as_person(row));
  }
  return out;
}

Json person(std::string source, std::vector<std::string> names,
            std::vector<std::string> phones = {}, std::vector<std::string> emails = {},
            std::vector<std::string> birth_dates = {}, std::string role = "", int64_t role_no = 0) {
  // A phone as the page is given it: its last seven digits.
  for (std::string& phone : phones) phone = phone.substr(phone.size() > 7 ? phone.size() - 7 : 0);
  return {{"source", source}, {"role", role},     {"role_no", role_no},        {"names", names},
          {"phones", phones}, {"emails", emails}, {"birth_dates", birth_dates}};
}

Json artifacts_update(const std::string& id, const Json& artifacts) {
  return {{"caseId", id}, {"payload", {{"case_artifacts_json", artifacts.dump()}}}};
}

const Json kRegistryProfile = {
    {"full_name", "Сафина Айгуль Ринатовна"},
    {"birth_date", "29.02.2012"},
    {"phone", "8 (843) 555-12-34"},
    {"email", "Aigul.Safina@Example.ru"},
    {"contact_person", "Сафин Ринат Ильдарович, отец, +7 917 000-11-22"}};
const Json kRegistryArtifacts = {{"record_kind", "registry_subject"},
                                 {"registry_profile", kRegistryProfile}};
const Json kRegistryPeople = {person("registry", {"Сафина Айгуль Ринатовна"}, {"88435551234"},
                                     {"aigul.safina@example.ru"}, {"2012-02-29"}),
                              person("contact", {"Сафин Ринат Ильдарович"}, {"79170001122"})};

std::string backup_of(const std::string& key, const std::string& case_id, const Json& profile) {
  auto payload = vault::serialize_payload({{case_id, "5", "6", profile}}, "1700000000").value();
  return base64_encode(vault::seal(payload, key).value());
}

Json slot(const std::string& id, const std::string& client) {
  return {{"slot_id", id},         {"case_id", ""},
          {"specialist_id", "s"},  {"start_time", 1000},
          {"end_time", 4600},      {"buffer_minutes", 0},
          {"recurrence_weeks", 0}, {"visit_status", "group"},
          {"client_name", client}, {"notes", ""}};
}

// One road that stores people: how it writes them, the record that owns
// them, what the table then holds for it, and how the record's people go
// (by a command where one removes or rewrites them).
struct Road {
  const char* what;
  std::function<std::string(TestDb&)> write;  // answers the owner of the rows
  Json people;
  std::function<void(TestDb&, const std::string& owner)> remove;
};

std::string owned_id(const std::string& owner) { return owner.substr(owner.find(':') + 1); }

const std::vector<Road>& roads() {
  static const std::vector<Road> kRoads = {
      {"participants of a new case",
       [](TestDb& t) {
         insert_case(t, "c1", {alias("a1", "parent", 2, " Хәйруллина Гүзәл ")});
         return std::string("alias:a1");
       },
       {person("participant", {"Хәйруллина Гүзәл"}, {}, {}, {}, "parent", 2)},
       [](TestDb& t, const std::string&) {
         t.ok("db_delete_case", {{"caseId", "c1"}});
       }},
      {"a registry subject of a spreadsheet import",
       [](TestDb& t) {
         t.ok("db_insert_registry_subjects",
              {{"taxonomyPassportJson", kPassport},
               {"subjects",
                {{{"case_id", "r1"}, {"case_artifacts_json", kRegistryArtifacts.dump()}}}}});
         return std::string("case:r1");
       },
       kRegistryPeople,
       [](TestDb& t, const std::string&) {
         t.ok("db_delete_case", {{"caseId", "r1"}});
       }},
      {"a registry subject restored from a backup",
       [](TestDb& t) {
         const std::string key = vault::generate_recovery_key();
         t.ok("registry_restore_backup",
              {{"base64Data", backup_of(key, "r2", kRegistryProfile)}, {"recoveryKey", key}});
         return std::string("case:r2");
       },
       kRegistryPeople,
       [](TestDb& t, const std::string&) {
         t.ok("db_update_case_artifacts", artifacts_update("r2", {{"record_kind", "situation"}}));
       }},
      {"the title of a pseudonym card and the lead it came from",
       [](TestDb& t) {
         insert_case(t, "l1");
         t.ok("db_update_case_artifacts",
              artifacts_update("l1", {{"record_kind", "consultation_lite"},
                                      {"situation_title", "«Белова», 5 класс"},
                                      {"ruvo_lead",
                                       {{"name", "Котова Эвелина"},
                                        {"contact", "Эвелина, kotova@example.org"}}}}));
         return std::string("case:l1");
       },
       {person("lead", {"Котова Эвелина", "Эвелина"}, {}, {"kotova@example.org"}),
        person("title", {"Белова"})},
       [](TestDb& t, const std::string&) {
         t.ok("db_update_case_artifacts",
              artifacts_update("l1", {{"record_kind", "consultation_lite"}}));
       }},
      {"the card of an individual plan",
       [](TestDb& t) {
         insert_case(t, "p1");
         std::string plan = create_ipr(t, "p1");
         const Json card = {
             {"contact_sed",
              {{"demographics",
                {{"birthDate", "05.03.13"},
                 {"phone", "8 916 123-45-67"},
                 {"parents", "Крылов Радомир Ильич, отец\nмать: Крылова Нина"}}},
               {"actions", {{{"executor", "Соцпедагог Левина О. П."}}, {{"executor", ""}}}}}}};
         t.ok("db_update_ipr", {{"iprId", plan}, {"payload", {{"artifacts_json", card.dump()}}}});
         return "plan:" + plan;
       },
       {person("plan", {}, {"89161234567"}, {}, {"2013-03-05", "1913-03-05"}),
        person("plan", {"Крылов Радомир Ильич"}), person("plan", {"Крылова Нина"}),
        person("plan", {"Соцпедагог Левина О. П."})},
       [](TestDb& t, const std::string& owner) {
         t.ok("db_update_ipr",
              {{"iprId", owned_id(owner)}, {"payload", {{"artifacts_json", "{}"}}}});
       }},
      {"the second participant of a pair visit",
       [](TestDb& t) {
         insert_case(t, "v1");
         const Json note = {{"modality", "pair"},
                            {"pair", {{"mode", "joint"}, {"coParticipant", "супруг, Ли Ян"}}}};
         t.ok("db_add_work_log_entry", {{"entryId", "w1"},
                                        {"caseId", "v1"},
                                        {"actionKind", "consultation"},
                                        {"minutes", 50},
                                        {"note", note.dump()}});
         return std::string("visit:w1");
       },
       {person("visit", {"Ли Ян"})},
       [](TestDb& t, const std::string&) {
         t.ok("db_update_work_log_entry",
              {{"entryId", "w1"}, {"payload", {{"note", R"({"modality":"individual"})"}}}});
       }},
      {"the person fields of a reception card",
       [](TestDb& t) {
         insert_case(t, "rc");
         const Json card = {{"contactedBy", "Мама, Ахметзянова Гульшат Ринатовна"},
                            {"concernFor", "Ребёнок / подросток"},
                            {"initiative", "направила Зайцева И. И., тел. 222-33-44"},
                            {"primaryDescription_notes", "Петров из 5 класса"}};
         t.ok("db_add_session_record", {{"recordId", "s0"},
                                        {"caseId", "rc"},
                                        {"contentJson", card.dump()},
                                        {"isInitial", true}});
         return std::string("record:s0");
       },
       {person("reception", {"Ахметзянова Гульшат Ринатовна"}),
        person("reception", {"Зайцева И. И."}, {"2223344"})},
       [](TestDb& t, const std::string&) {
         t.ok("db_delete_case", {{"caseId", "rc"}});
       }},
      {"a website lead",
       [](TestDb& t) {
         auto lead = validate_inbox_body(
             parse_inbox_body(
                 R"({"name":"Мир Ирина","contact":"+7 (900) 555-11-22","center_id":"c"})")
                 .value());
         EXPECT_TRUE(insert_lead(t.conn(), "lead-1", lead.value()));
         return std::string("lead:lead-1");
       },
       {person("lead", {"Мир Ирина"}, {"79005551122"})},
       // No command removes a lead; the table follows a removal all the same.
       [](TestDb& t, const std::string&) { t.exec("DELETE FROM leads WHERE id = 'lead-1'"); }},
      {"a calendar slot's client",
       [](TestDb& t) {
         t.ok("db_save_calendar_slot", {{"slot", slot("sl1", "Группа Соколовой")}});
         t.ok("db_save_calendar_slot", {{"slot", slot("sl1", "Соколова Вера, +7 900 111 22 33")}});
         return std::string("slot:sl1");
       },
       {person("calendar", {"Соколова Вера"}, {"79001112233"})},
       [](TestDb& t, const std::string&) {
         t.ok("db_delete_calendar_slot", {{"slotId", "sl1"}});
       }},
      {"the people of a workload journal entry",
       [](TestDb& t) {
         t.ok("db_add_work_entry", {{"entryId", "e1"},
                                    {"workDate", "2026-12-01"},
                                    {"minutesActual", 30},
                                    {"activityKind", "consultation"},
                                    {"title", "Беседа"},
                                    {"notes", ""},
                                    {"subjectLabel", "Орлова Анна, 7Б"},
                                    {"referrer", "классный руководитель Ким С. В."},
                                    {"coExecutorsText", ""}});
         return std::string("entry:e1");
       },
       {person("journal", {"Орлова Анна"}), person("journal", {"Ким С. В."})},
       [](TestDb& t, const std::string&) {
         t.ok("db_delete_work_entry", {{"entryId", "e1"}});
       }},
      {"the child of a case file made from a request",
       [](TestDb& t) {
         std::string id = convert(t, create_request(t), {{"child_full_name_enc", "Егор Титов"}});
         return "file:" + id;
       },
       {person("request", {"Егор Титов"})},
       [](TestDb& t, const std::string& owner) {
         t.ok("db_delete_case", {{"caseId", owned_id(owner)}});
       }},
  };
  return kRoads;
}

// Each road, alone on a new profile: the people arrive with the write, a
// later read after the cursor sees only what changed, and the removal
// leaves one removal row per person and nothing in the whole list.
TEST(PeopleList, EveryRoadEntersAndRemovesItsPeople) {
  for (const Road& road : roads()) {
    SCOPED_TRACE(road.what);
    TestDb t;
    const Walked before = walk(t);
    const std::string owner = road.write(t);
    const Walked written = walk(t, before.next);
    EXPECT_EQ(people_of_owner(t, written.rows, owner), road.people);
    EXPECT_EQ(people_of_owner(t, walk(t).rows, owner), road.people);
    EXPECT_GT(written.next, before.next);
    // Nothing changed: one small answer with nothing in it.
    const Json unchanged = t.ok("db_list_people_changes", {{"afterChange", written.next}});
    EXPECT_EQ(rows_of(unchanged), Json::array());
    EXPECT_EQ(unchanged["next_after_change"], written.next);
    EXPECT_EQ(unchanged["more"], false);

    const std::vector<int64_t> ids = ids_of(t, owner);
    road.remove(t, owner);
    // The same ids, each now a removal; nobody of the record in the whole list.
    EXPECT_EQ(ids_of(t, owner), ids);
    const Json removed = people_of_owner(t, walk(t, written.next).rows, owner);
    EXPECT_EQ(removed, Json(std::vector<Json>(road.people.size(), {{"removed", true}})));
    EXPECT_EQ(people_of_owner(t, walk(t).rows, owner), Json::array());
  }
}

// The addresses of the page's answer for `owner`'s rows, in the order of
// their ids, each as the answer gives it ("" for none, the one text, or the
// list of several).
Json addresses_of(TestDb& t, const std::string& owner) {
  const Json page = t.ok("db_list_people_changes");
  const auto addresses = contacts_of(page, "addresses", page.at("ids").size());
  Json out = Json::array();
  for (int64_t id : ids_of(t, owner)) {
    for (size_t i = 0; i < page["ids"].size(); ++i)
      if (page["ids"][i] == id) out.push_back(addresses.contains(i) ? addresses.at(i) : Json(""));
  }
  return out;
}

// Every stored home address is its person's, as stored: a registry
// profile's, a plan card's registration and actual address, a case file's
// list; a value that numbers no house ("Совпадает") is none.
TEST(PeopleList, HomeAddressesAreKeptWithTheirPeople) {
  TestDb t;
  Json profile = kRegistryProfile;
  profile["address"] = "  г. Казань, ул. Кленовая, д. 14, кв. 52 ";
  t.ok("db_insert_registry_subjects",
       {{"taxonomyPassportJson", kPassport},
        {"subjects",
         {{{"case_id", "r1"},
           {"case_artifacts_json",
            Json({{"record_kind", "registry_subject"}, {"registry_profile", profile}}).dump()}}}}});
  EXPECT_EQ(addresses_of(t, "case:r1"), Json({"г. Казань, ул. Кленовая, д. 14, кв. 52", ""}));

  insert_case(t, "p1");
  std::string plan = create_ipr(t, "p1");
  const auto card = [](const std::string& actual) {
    return Json({{"contact_sed",
                  {{"demographics",
                    {{"registrationAddress", "Липовая 3-7"}, {"actualAddress", actual}}}}}})
        .dump();
  };
  t.ok("db_update_ipr", {{"iprId", plan}, {"payload", {{"artifacts_json", card("Совпадает")}}}});
  EXPECT_EQ(addresses_of(t, "plan:" + plan), Json({"Липовая 3-7"}));
  t.ok("db_update_ipr",
       {{"iprId", plan}, {"payload", {{"artifacts_json", card("пр. Победы, 7, кв. 3")}}}});
  EXPECT_EQ(addresses_of(t, "plan:" + plan),
            Json::array({Json::array({"Липовая 3-7", "пр. Победы, 7, кв. 3"})}));

  t.exec(R"sql(
INSERT INTO case_files (id, opened_at) VALUES ('f1', '1');
INSERT INTO case_pii (case_id, child_full_name_enc, addresses, parents) VALUES
  ('f1', 'Егор Титов', '["Садовая 5", {"home": "Садовая 5, кв. 9"}, "нет"]', '["Титова Мария"]');
)sql");
  EXPECT_EQ(addresses_of(t, "file:f1"),
            Json::array({Json::array({"Садовая 5", "Садовая 5, кв. 9"}), ""}));
  t.exec("UPDATE case_pii SET addresses = '[]' WHERE case_id = 'f1'");
  EXPECT_EQ(addresses_of(t, "file:f1"), Json({"", ""}));
}

// The fixture of free lines and stored dates, read by the page's reader too.
TEST(PeopleList, LinesAndDatesReadAsTheFixtureSays) {
  std::ifstream in(std::filesystem::path(KOVREL_TEST_SOURCE_DIR) / "../fixtures/person-lines.json");
  ASSERT_TRUE(in);
  const Json fixture = Json::parse(in);
  ASSERT_GE(fixture["lines"].size(), 10u);
  for (const auto& c : fixture["lines"]) {
    SCOPED_TRACE(c["line"].get<std::string>());
    LinePeople got = people_in_line(c["line"].get<std::string>());
    EXPECT_EQ(Json(got.names), c["names"]);
    EXPECT_EQ(Json(got.phones), c["phones"]);
    EXPECT_EQ(Json(got.emails), c["emails"]);
  }
  for (const auto& c : fixture["dates"]) {
    SCOPED_TRACE(c["value"].get<std::string>());
    EXPECT_EQ(Json(iso_birth_dates(c["value"].get<std::string>())), c["dates"]);
  }
}

// A write that changes nothing of a record's people changes no row; a write
// that changes one person changes that row alone.
TEST(PeopleList, OnlyWhatChangedGetsANewNumber) {
  TestDb t;
  insert_case(t, "c", {alias("a", "student", 1, "Вера Голубева")});
  t.ok("db_update_case_artifacts", artifacts_update("c", kRegistryArtifacts));
  const int64_t start = walk(t).next;
  Json same = kRegistryArtifacts;
  same["situation_title"] = "Сафина Айгуль";
  same["ai_analyses"] = Json::array({{{"id", "1"}, {"text", "…"}}});
  t.ok("db_update_case_artifacts", artifacts_update("c", same));
  EXPECT_EQ(walk(t, start).rows, Json::array());
  same["registry_profile"]["phone"] = "8 (843) 555-99-99";
  t.ok("db_update_case_artifacts", artifacts_update("c", same));
  Json changed = walk(t, start).rows;
  ASSERT_EQ(changed.size(), 1u) << changed.dump();
  EXPECT_EQ(changed[0][0], ids_of(t, "case:c")[0]);
  EXPECT_EQ(as_person(changed[0])["phones"], Json({"5559999"}));
}

// Each list of a row is "" when it is empty, its one text when it holds one
// (whatever the text must escape), and the list when it holds several.
TEST(PeopleList, ARowGivesEachListAsNoneOneTextOrSeveral) {
  TestDb t;
  insert_case(t, "q", {alias("q-a", "student", 1, "Ким \"Нюша\" Анна\\Мария")});
  insert_case(t, "l");
  t.ok("db_update_case_artifacts",
       artifacts_update(
           "l", {{"record_kind", "consultation_lite"},
                 {"ruvo_lead",
                  {{"name", "Котова Эвелина"}, {"contact", "Эвелина, kotova@example.org"}}}}));
  const Json rows = walk(t).rows;
  std::map<int64_t, Json> by_id;
  for (const auto& row : rows) by_id[row[0].get<int64_t>()] = row;
  const Json pupil = by_id.at(ids_of(t, "alias:q-a").at(0));
  EXPECT_EQ(pupil,
            Json::parse(R"([1,"participant","Ким \"Нюша\" Анна\\Мария","","","","student",1])"))
      << pupil.dump();
  const Json lead = by_id.at(ids_of(t, "case:l").at(0));
  EXPECT_EQ(lead[2], Json({"Котова Эвелина", "Эвелина"}));
  EXPECT_EQ(lead[3], "");
  EXPECT_EQ(lead[4], "kotova@example.org");
}

// A page carries what identifies, once: each kind of record once, names an
// earlier row of the page holds as that row's index, contacts only for the
// rows that hold some, a phone by its last seven digits (the same tail
// once).
TEST(PeopleList, APageCarriesEachKindNameAndContactOnce) {
  TestDb t;
  insert_case(
      t, "a",
      {alias("a1", "student", 1, "Вера Голубева"), alias("a2", "parent", 2, "Ирина Голубева")});
  insert_case(
      t, "b",
      {alias("b1", "student", 1, "Пётр Лебедев"), alias("b2", "parent", 2, "Ирина Голубева")});
  Json profile = kRegistryProfile;
  profile["full_name"] = "Вера Голубева";
  profile["phone"] = "8 (843) 555-12-34, +7 843 555-12-34, 8 917 000 11 22";
  profile["contact_person"] = "Ирина Голубева, мать";
  t.ok("db_update_case_artifacts",
       artifacts_update("a", {{"record_kind", "registry_subject"}, {"registry_profile", profile}}));
  const Json page = t.ok("db_list_people_changes");
  const std::vector<int64_t> pupil = ids_of(t, "alias:a1"), mother = ids_of(t, "alias:a2"),
                             subject = ids_of(t, "case:a");
  std::map<int64_t, size_t> at;
  for (size_t i = 0; i < page["ids"].size(); ++i) at[page["ids"][i].get<int64_t>()] = i;
  ASSERT_EQ(at.size(), 6u) << page.dump();
  EXPECT_EQ(page["kinds"], Json::parse(R"([["participant","student",1],["participant","parent",2],)"
                                       R"(["registry","",0],["contact","",0]])"))
      << page.dump();
  // Each later row of the same names gives the first one's index.
  EXPECT_EQ(page["names"][at[pupil[0]]], "Вера Голубева");
  EXPECT_EQ(page["names"][at[mother[0]]], "Ирина Голубева");
  EXPECT_EQ(page["names"][at[ids_of(t, "alias:b2")[0]]], Json(at[mother[0]]));
  EXPECT_EQ(page["names"][at[subject[0]]], Json(at[pupil[0]]));
  EXPECT_EQ(page["names"][at[subject[1]]], Json(at[mother[0]]));
  // Only the registry subject holds contacts.
  const Json i = at[subject[0]];
  EXPECT_EQ(page["phones"], Json::array({i, Json::array({"5551234", "0001122"})})) << page.dump();
  EXPECT_EQ(page["emails"], Json::array({i, "aigul.safina@example.ru"}));
  EXPECT_EQ(page["birth_dates"], Json::array({i, "2012-02-29"}));
  EXPECT_EQ(page["addresses"], Json::array());
  // The rows read back as the people they are.
  const Json rows = rows_of(page);
  EXPECT_EQ(as_person(rows[at[subject[1]]]), person("contact", {"Ирина Голубева"}));
}

// Cases c0, c1, … each with a pupil; c0 then becomes a registry subject
// with a contact person.
void insert_pupils_and_a_subject(TestDb& t, int cases) {
  for (int i = 0; i < cases; ++i) {
    const std::string id = "c" + std::to_string(i);
    insert_case(t, id, {alias(id + "a", "student", 1, "Анна Петрова" + std::to_string(i))});
  }
  t.ok("db_update_case_artifacts", artifacts_update("c0", kRegistryArtifacts));
}

// Pages of any size cover every row once, in change order; the rows one
// statement writes share a number and stay in one page.
TEST(PeopleList, PagesCoverEveryChangeOnce) {
  TestDb t;
  // One statement writes the registry subject's two people.
  insert_pupils_and_a_subject(t, 12);
  const Walked all = walk(t);
  ASSERT_EQ(all.rows.size(), 14u);
  for (int64_t limit : {1, 2, 5, 13, 14, 100}) {
    SCOPED_TRACE(limit);
    Walked w = walk(t, 0, limit);
    EXPECT_EQ(w.rows, all.rows);
    EXPECT_EQ(w.next, all.next);
    // Only the registry subject's pair may take a page past its limit.
    for (size_t n : w.pages) EXPECT_LE(n, static_cast<size_t>(limit) + 1);
    if (limit == 1) {
      EXPECT_EQ(w.pages.back(), 2u);
    }
  }
  // From the middle on, a later write comes after what was read.
  Json first = t.ok("db_list_people_changes", {{"limit", 5}});
  insert_case(t, "late", {alias("late-a", "parent", 1, "Остап Шевчук")});
  Walked rest = walk(t, first["next_after_change"].get<int64_t>());
  EXPECT_EQ(rest.rows.size(), 14u - 5u + 1u);
  EXPECT_EQ(as_person(rest.rows.back())["names"], Json({"Остап Шевчук"}));
}

// Ranges of ids read in any order, each in its own read, give the whole
// list; what a write changes between the reads comes after the number the
// first read gave, so nobody is missed. A range that is one page comes in
// the order of its ids, whatever the order of its changes.
TEST(PeopleList, RangesOfIdsCoverTheListOnce) {
  TestDb t;
  insert_pupils_and_a_subject(t, 9);
  t.ok("db_delete_case", {{"caseId", "c5"}});
  // The second pupil's row is now the newest change of the first range.
  t.exec("UPDATE pd_aliases SET real_name = 'Анна Петрова-Ким' WHERE alias_id = 'c1a'");
  const Walked all = walk(t);
  const Json head = t.ok("db_list_people_changes", {{"throughId", 4}});
  EXPECT_EQ(head["ids"], Json::array({1, 2, 3, 4})) << head.dump();
  EXPECT_EQ(head["next_after_change"].get<int64_t>(), all.next);
  const int64_t last_id = head["last_id"].get<int64_t>();
  ASSERT_EQ(last_id, 11);  // eleven people entered; the removed one keeps its id
  std::map<int64_t, Json> got;
  for (const auto& row : rows_of(head)) got[row[0].get<int64_t>()] = row;
  insert_case(t, "late", {alias("late-a", "parent", 1, "Остап Шевчук")});
  for (int64_t from : {8, 4}) {
    Json range = t.ok("db_list_people_changes", {{"afterId", from}, {"throughId", from + 4}});
    EXPECT_FALSE(range["more"].get<bool>());
    for (const auto& row : rows_of(range)) {
      EXPECT_GT(row[0].get<int64_t>(), from);
      EXPECT_LE(row[0].get<int64_t>(), from + 4);
      got[row[0].get<int64_t>()] = row;
    }
  }
  Walked since = walk(t, head["next_after_change"].get<int64_t>());
  ASSERT_EQ(since.rows.size(), 1u);
  EXPECT_EQ(as_person(since.rows[0])["names"], Json({"Остап Шевчук"}));
  // Besides the late one, the ranges held exactly the list as it was.
  got.erase(since.rows[0][0].get<int64_t>());
  Json ranged = Json::array();
  for (auto& [id, row] : got) ranged.push_back(row);
  Json whole = all.rows;
  std::sort(whole.begin(), whole.end(), [](const Json& a, const Json& b) { return a[0] < b[0]; });
  EXPECT_EQ(ranged, whole);
  // A range pages by its change numbers like the whole list.
  Walked small;
  for (int64_t after = 0;;) {
    Json page = t.ok("db_list_people_changes",
                     {{"afterChange", after}, {"limit", 1}, {"afterId", 0}, {"throughId", 4}});
    for (const auto& row : rows_of(page)) small.rows.push_back(row);
    after = page["next_after_change"].get<int64_t>();
    if (!page["more"].get<bool>()) break;
  }
  const Json head_rows = rows_of(head);
  EXPECT_EQ(small.rows, Json::array({head_rows[0], head_rows[2], head_rows[3], head_rows[1]}));
}

// The shell's read-ahead after unlock: steps of ids up to the table's last
// one, then none; a locked profile is an error, not a step.
TEST(PeopleList, WarmingThePagesStepsToTheLastId) {
  TestDb t;
  auto empty = db_warm_people_pages(0, *t.app.db);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, std::nullopt);  // nobody yet
  insert_pupils_and_a_subject(t, 9);
  std::vector<int64_t> steps;
  for (std::optional<int64_t> at = 0; at;) {
    auto next = db_warm_people_pages(*at, *t.app.db, 4);
    ASSERT_TRUE(next) << next.error();
    at = *next;
    if (at) steps.push_back(*at);
  }
  EXPECT_EQ(steps, (std::vector<int64_t>{4, 8}));  // ids 1-11; the step past 8 reads the rest
  EXPECT_EQ(db_warm_people_pages(-1, *t.app.db).error(), "afterId must not be negative");
  t.lock();
  EXPECT_EQ(db_warm_people_pages(0, *t.app.db).error(), "DB is locked");
}

TEST(PeopleList, ArgumentsAndLockedProfile) {
  TestDb t;
  EXPECT_EQ(t.ok("db_list_people_changes"), Json({{"ids", Json::array()},
                                                  {"kinds", Json::array()},
                                                  {"row_kinds", Json::array()},
                                                  {"names", Json::array()},
                                                  {"phones", Json::array()},
                                                  {"emails", Json::array()},
                                                  {"birth_dates", Json::array()},
                                                  {"addresses", Json::array()},
                                                  {"next_after_change", 0},
                                                  {"more", false},
                                                  {"last_id", 0}}));
  EXPECT_EQ(t.err("db_list_people_changes", {{"afterChange", -1}}),
            "afterChange must not be negative");
  EXPECT_EQ(t.err("db_list_people_changes", {{"afterId", -1}}), "afterId must not be negative");
  EXPECT_EQ(t.err("db_list_people_changes", {{"afterId", 5}, {"throughId", 4}}),
            "throughId must not be below afterId");
  for (int64_t limit : {int64_t{0}, kPeopleChangesMaxLimit + 1}) {
    EXPECT_EQ(t.err("db_list_people_changes", {{"limit", limit}}),
              "limit must be between 1 and 5000");
  }
  t.lock();
  EXPECT_EQ(t.err("db_list_people_changes"), "DB is locked");
}

}  // namespace
}  // namespace kovrel

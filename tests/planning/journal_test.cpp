// The activity journal, the case work log and calendar slots.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lib/planning/pupil_codes.h"
#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Drives the commands for journal entries, the case work log and calendar slots, and checks what
// they store, list and refuse. Small builders make a valid set of arguments, a test changes the
// keys it cares about, and the list helpers reduce a reply to its ids so that filters and order
// can be compared as one array. Most checks go through the commands, with direct SQL used to count
// rows or to plant data. Where times matter, the clock is fixed and moved by hand. The pupil codes
// are tested both through the journal and by calling their functions directly.
Json work_entry(const std::string& id, const std::string& date, const std::string& kind) {
  return {
      {"entryId", id},      {"workDate", date}, {"minutesActual", 30},      {"activityKind", kind},
      {"title", " Topic "}, {"notes", ""},      {"subjectLabel", "class 5"}};
}

// Keeps the ids in the order of the reply, so comparing the array checks the sorting as well as
// the filter.
Json list_entries(TestDb& db, const Json& args) {
  Json ids = Json::array();
  for (const auto& e : db.ok("db_list_work_entries", args)) ids.push_back(e["entry_id"]);
  return ids;
}

TEST(WorkEntries, AddStoresTrimmedValuesAndDefaults) {
  FixedNow now(1700000000);
  TestDb db;
  Json args = work_entry("e1", " 2025-01-10 ", " consultation ");
  // A blank case id is stored as null, while the null referrer below becomes an empty string: the
  // two ids may be null, the text fields are never so in this reply.
  args["caseId"] = "  ";
  args["planId"] = " p1 ";
  args["referrer"] = nullptr;
  EXPECT_TRUE(db.ok("db_add_work_entry", args).is_null());
  Json e = db.ok("db_list_work_entries")[0];
  // Both sides are dumped from Json, so this compares names, values and types, with the times as
  // text. Key order is checked on the raw reply below.
  EXPECT_EQ(e.dump(), Json::parse(R"({"entry_id":"e1","work_date":"2025-01-10","minutes_actual":30,
              "activity_kind":"consultation","effort_phase":"","title":"Topic","notes":"",
              "subject_label":"class 5","case_id":null,"plan_id":"p1","audience_note":"",
              "audience_contingent":"","time_start":"","time_end":"","referrer":"",
              "visit_kind":"","anonymous_code":"","event_form":"","diagnostic_kind":"",
              "co_executors_text":"","created_at":"1700000000","updated_at":"1700000000"})")
                          .dump());
  // Keys come in the record's field order.
  Reply raw = db.call("db_list_work_entries");
  // The first 40 characters end inside the date, which is enough to show that entry_id comes first
  // and work_date second.
  EXPECT_EQ(raw.text.substr(0, 40), R"([{"entry_id":"e1","work_date":"2025-01-1)");

  std::string dup = db.err("db_add_work_entry", work_entry("e1", "2025-01-11", "other"));
  // rfind with position 0 tests for a prefix, so the rest of SQLite's message is left open.
  EXPECT_EQ(dup.rfind("sqlite insert work entry failed: UNIQUE constraint failed", 0), 0u) << dup;
  // The refused entry had another date, so the first one must still be there under its own.
  EXPECT_EQ(db.count("SELECT count(*) FROM work_entries WHERE work_date = '2025-01-10'"), 1);
}

// A padded id is stored trimmed, so update and delete (which trim) find it.
TEST(WorkEntries, PaddedIdIsStoredTrimmed) {
  TestDb db;
  db.ok("db_add_work_entry", work_entry(" e1 ", "2025-01-10", "k"));
  EXPECT_EQ(list_entries(db, Json::object()), Json::array({"e1"}));
  EXPECT_TRUE(db.ok("db_update_work_entry", {{"entryId", " e1 "}, {"payload", {{"title", "x"}}}})
                  .is_null());
  EXPECT_TRUE(db.ok("db_delete_work_entry", {{"entryId", "e1 "}}).is_null());
  EXPECT_EQ(db.err("db_delete_work_entry", {{"entryId", "e1"}}), "work entry not found");
}

TEST(WorkEntries, ListFiltersAndOrder) {
  FixedNow now(1000);
  TestDb db;
  // Only this entry carries the time 1000. The other three are written at 1001, which puts b above
  // a within their shared day.
  db.ok("db_add_work_entry", work_entry("a", "2025-01-10", "consultation"));
  now.set(1001);
  db.ok("db_add_work_entry", work_entry("b", "2025-01-10", "Consultation"));
  db.ok("db_add_work_entry", work_entry("c", "2025-01-12", "diagnostics"));
  // Added last but dated earliest, so the expected order can't come from the order of adding.
  db.ok("db_add_work_entry", work_entry("d", "2025-01-09", "consultation"));

  EXPECT_EQ(list_entries(db, Json::object()), Json::parse(R"(["c","b","a","d"])"));
  // Blank kinds are dropped, and a filter left with none is no filter at all, just like the empty
  // array below. A null date sets no bound.
  EXPECT_EQ(list_entries(db, {{"activityKinds", {" ", ""}}, {"fromDate", nullptr}}),
            Json::parse(R"(["c","b","a","d"])"));
  EXPECT_EQ(list_entries(db, {{"activityKinds", Json::array()}}),
            Json::parse(R"(["c","b","a","d"])"));
  // The kind in the filter is trimmed but its letter case counts, so b with its capital C is left
  // out.
  EXPECT_EQ(list_entries(db, {{"activityKinds", {" consultation"}}}), Json::parse(R"(["a","d"])"));
  EXPECT_EQ(list_entries(db, {{"activityKinds", {"consultation", "diagnostics"}}}),
            Json::parse(R"(["c","a","d"])"));
  EXPECT_EQ(list_entries(db, {{"toDate", "2025-01-10"}}), Json::parse(R"(["b","a","d"])"));
  // Both dates are inclusive, so the same day given twice lists that day.
  EXPECT_EQ(list_entries(db, {{"fromDate", "2025-01-10"}, {"toDate", " 2025-01-10 "}}),
            Json::parse(R"(["b","a"])"));

  // The entry updated later comes first within a day.
  now.set(1002);
  // An empty payload changes no field but still renews the update time, so a moves from 1000 to
  // 1002 and passes b at 1001.
  db.ok("db_update_work_entry", {{"entryId", "a"}, {"payload", Json::object()}});
  EXPECT_EQ(list_entries(db, {{"fromDate", "2025-01-10"}, {"toDate", "2025-01-10"}}),
            Json::parse(R"(["a","b"])"));
}

TEST(WorkEntries, UpdateKeepsAbsentAndBlankKeys) {
  FixedNow now(1000);
  TestDb db;
  Json args = work_entry("e", "2025-01-10", "consultation");
  args["caseId"] = "c1";
  args["notes"] = "kept";
  db.ok("db_add_work_entry", args);
  now.set(2000);
  // Blank means different things by field: date, kind and case id keep their old value, so a blank
  // can't unlink the case, while an empty title is stored as empty. Notes is absent from the
  // payload and stays.
  db.ok("db_update_work_entry", {{"entryId", "e"},
                                 {"payload",
                                  {{"work_date", ""},
                                   {"activity_kind", " "},
                                   {"case_id", " "},
                                   {"plan_id", " p2 "},
                                   {"title", ""},
                                   {"minutes_actual", 45},
                                   {"referrer", " head "}}}});
  Json e = db.ok("db_list_work_entries")[0];
  EXPECT_EQ(e["work_date"], "2025-01-10");
  EXPECT_EQ(e["activity_kind"], "consultation");
  EXPECT_EQ(e["case_id"], "c1");
  EXPECT_EQ(e["plan_id"], "p2");
  EXPECT_EQ(e["title"], "");
  EXPECT_EQ(e["notes"], "kept");
  EXPECT_EQ(e["minutes_actual"], 45);
  EXPECT_EQ(e["referrer"], "head");
  // An update moves updated_at alone; the time of creation is never rewritten.
  EXPECT_EQ(e["created_at"], "1000");
  EXPECT_EQ(e["updated_at"], "2000");
  EXPECT_EQ(db.err("db_update_work_entry", {{"entryId", "nope"}, {"payload", Json::object()}}),
            "work entry not found");
}

// The 4Б journal's "Консультируемые (код)": each registry pupil one code of
// their own, the same on every row and in every list, made from the entry
// and not from the marker "[Ученик №1]" the visit form numbers one text with;
// a code given by hand, and an anonymous client's, stay as given.
TEST(WorkEntries, RegistryPupilsEachHaveACodeOfTheirOwn) {
  TestDb db;
  auto seed_person = [&](const std::string& id, const std::string& kind, const std::string& name) {
    seed_case(db, id);
    // The whole artifacts column is replaced after seeding, as the record kind in it is what tells
    // a registry pupil from a one-off client.
    db.exec("UPDATE cases SET case_artifacts_json = " +
            q(Json({{"record_kind", kind}, {"registry_profile", {{"full_name", name}}}}).dump()) +
            " WHERE case_id = " + q(id));
  };
  // The two pupil ids differ in their last digit alone, so a code cut from the start of the id
  // would be the same for both.
  seed_person("a7c1e2d0-0000-4000-a000-000000000001", "registry_subject", "Иванова Анна");
  seed_person("a7c1e2d0-0000-4000-a000-000000000002", "registry_subject", "Иванов Борис");
  seed_person("lite-1", "consultation_lite", "");
  auto visit = [&](const std::string& id, const std::string& date, const std::string& case_id,
                   const std::string& code) {
    Json args = work_entry(id, date, "consultation");
    args["caseId"] = case_id;
    args["anonymousCode"] = code;
    db.ok("db_add_work_entry", args);
  };
  // All three visits carry the same marker, so codes made from it could not tell Anna from Boris.
  visit("anna-1", "2025-01-10", "a7c1e2d0-0000-4000-a000-000000000001", "[Ученик №1]");
  visit("boris-1", "2025-01-11", "a7c1e2d0-0000-4000-a000-000000000002", "[Ученик №1]");
  visit("anna-2", "2025-01-12", "a7c1e2d0-0000-4000-a000-000000000001", "[Ученик №1]");
  visit("client", "2025-01-12", "lite-1", "А-17");
  // The case is a registry pupil here too, yet a code that isn't the marker wins over the
  // generated one.
  visit("by-hand", "2025-01-13", "a7c1e2d0-0000-4000-a000-000000000002", "Кабинет 5");
  auto codes = [&](const Json& args) {
    std::map<std::string, std::string> out;
    for (const auto& e : db.ok("db_list_work_entries", args))
      out[e["entry_id"].get<std::string>()] = e["anonymous_code"].get<std::string>();
    return out;
  };
  auto all = codes(Json::object());
  EXPECT_EQ(all["anna-1"], all["anna-2"]);
  EXPECT_NE(all["anna-1"], all["boris-1"]);
  for (const char* id : {"anna-1", "boris-1"}) {
    EXPECT_EQ(all[id].rfind("Ученик-", 0), 0u) << all[id];
    // size() counts bytes, and each of these Cyrillic letters takes two in UTF-8. Measuring the
    // prefix from the same literal avoids a hand-counted number: 13 + 6 = 19 bytes.
    EXPECT_EQ(all[id].size(), std::string("Ученик-").size() + 6) << all[id];
  }
  EXPECT_EQ(all["client"], "А-17");
  EXPECT_EQ(all["by-hand"], "Кабинет 5");
  // A list of one period gives each pupil the code of the whole journal.
  auto january_12 = codes({{"fromDate", "2025-01-11"}, {"toDate", "2025-01-12"}});
  EXPECT_EQ(january_12["boris-1"], all["boris-1"]);
  EXPECT_EQ(january_12["anna-2"], all["anna-1"]);
}

// Two ids whose six first characters agree get longer codes that tell them
// apart; the others keep their six.
TEST(PupilCodes, IdsThatShareSixCharactersAreToldApart) {
  std::map<std::string, std::string> first_of;
  std::string a, b;
  // Tries ids one after another until two give the same six-character code. An empty a serves as
  // the sign that none has been found yet, which works because no id tried is empty.
  for (int i = 0; a.empty(); ++i) {
    std::string id = "pupil-" + std::to_string(i);
    // emplace leaves an existing key alone and returns it, so on a clash it->second is the earlier
    // id and id the later one.
    auto [it, fresh] = first_of.emplace(registry_pupil_code(id, 6), id);
    if (!fresh) a = it->second, b = id;
  }
  // pupil-0 can't be b, since b comes after a, so it serves as the third id unless it is a itself.
  const std::string other = a == "pupil-0" ? "pupil-1" : "pupil-0";
  // The id a is passed twice and must still get one code, hence three codes for four ids.
  auto codes = registry_pupil_codes({a, b, other, a});
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_NE(codes[a], codes[b]);
  EXPECT_GT(codes[a].size(), registry_pupil_code(a, 6).size());
  // The longer code extends the short one: its first six characters are those a would have had
  // alone.
  EXPECT_EQ(codes[a].rfind(registry_pupil_code(a, 6), 0), 0u);
  EXPECT_EQ(codes[other], registry_pupil_code(other, 6));
  EXPECT_EQ(std::set<std::string>({codes[a], codes[b], codes[other]}).size(), 3u);
}

TEST(WorkLog, AddListAndUpdate) {
  FixedNow now(1700000000);
  TestDb db;
  seed_case(db, "c1");
  // The padded id is stored trimmed; the note is trimmed.
  db.ok("db_add_work_log_entry", {{"entryId", " w1 "},
                                  {"caseId", "c1"},
                                  {"actionKind", "consultation"},
                                  {"minutes", 50},
                                  {"note", "\n {\"a\":1} \t"}});
  // These minutes are far beyond 32 bits, so the value has to stay 64-bit from the arguments to
  // the reply. The blank note is stored as an empty string.
  db.ok("db_add_work_log_entry", {{"entryId", "w2"},
                                  {"caseId", "c1"},
                                  {"actionKind", "call"},
                                  {"minutes", 9000000000000},
                                  {"note", "  "}});
  // Both entries have the same creation second, and w2, added later, is expected first.
  EXPECT_EQ(db.call("db_list_work_log_entries", {{"caseId", "c1"}}).text,
            R"([{"entry_id":"w2","case_id":"c1","action_kind":"call","minutes":9000000000000,)"
            R"("note":"","created_at":"1700000000"},{"entry_id":"w1","case_id":"c1",)"
            R"("action_kind":"consultation","minutes":50,"note":"{\"a\":1}",)"
            R"("created_at":"1700000000"}])");
  // An empty case id lists nothing, unlike in the calendar, where it means no filter.
  EXPECT_EQ(db.ok("db_list_work_log_entries", {{"caseId", ""}}), Json::array());

  // Each update sends one field, and the two counts below check that the other one kept its value.
  db.ok("db_update_work_log_entry", {{"entryId", " w1 "}, {"payload", {{"note", " new "}}}});
  db.ok("db_update_work_log_entry", {{"entryId", "w2"}, {"payload", {{"minutes", 5}}}});
  // count() is used here to read a single number: the query returns the minutes, and its condition
  // on the note checks both fields at once.
  EXPECT_EQ(db.count("SELECT minutes FROM work_log_entries WHERE entry_id = 'w1' AND note = 'new'"),
            50);
  EXPECT_EQ(db.count("SELECT minutes FROM work_log_entries WHERE entry_id = 'w2' AND note = ''"),
            5);
  EXPECT_EQ(db.err("db_update_work_log_entry", {{"entryId", "w9"}, {"payload", {{"minutes", 5}}}}),
            "work log entry not found");

  // The case doesn't exist, so the foreign key refuses the entry, and the command passes on
  // SQLite's message behind its own prefix.
  std::string fk = db.err("db_add_work_log_entry", {{"entryId", "w3"},
                                                    {"caseId", "nope"},
                                                    {"actionKind", "call"},
                                                    {"minutes", 1},
                                                    {"note", ""}});
  EXPECT_EQ(fk, "sqlite insert work log failed: FOREIGN KEY constraint failed");
  std::string dup = db.err(
      "db_add_work_log_entry",
      {{"entryId", "w1"}, {"caseId", "c1"}, {"actionKind", "call"}, {"minutes", 1}, {"note", ""}});
  EXPECT_EQ(dup.rfind("sqlite insert work log failed: UNIQUE constraint failed", 0), 0u) << dup;
}

// A valid one-hour slot in the key names of the reply, so what was saved can be compared with what
// is listed. Without a case id it belongs to no case.
Json slot(const std::string& id, int64_t start, const std::string& case_id = "") {
  return {{"slot_id", id},         {"case_id", case_id},          {"specialist_id", "term_1"},
          {"start_time", start},   {"end_time", start + 3600},    {"buffer_minutes", 10},
          {"recurrence_weeks", 0}, {"visit_status", "scheduled"}, {"client_name", ""},
          {"notes", "Price: 100"}};
}

Json slot_ids(TestDb& db, const Json& args) {
  Json ids = Json::array();
  for (const auto& s : db.ok("db_list_calendar_slots", args)) ids.push_back(s["slot_id"]);
  return ids;
}

TEST(CalendarSlots, SaveReplacesAndListsTheWindow) {
  TestDb db;
  const int64_t mon = utc("2025-03-03 00:00:00"), next = mon + 7 * 86400;
  // The slot ends before it starts and has a negative buffer. Both values are stored and returned
  // unchanged.
  Json odd = slot("odd", 500, "c1");
  odd["end_time"] = 100;
  odd["buffer_minutes"] = -5;
  EXPECT_EQ(db.ok("db_save_calendar_slot", {{"slot", odd}}), odd);
  for (auto [id, start] : {std::pair{"before", mon - 1},
                           {"at-start", mon},
                           {"mid", mon + 3600},
                           {"at-end", next},
                           {"after", next + 1},
                           {"negative", int64_t{-60}}}) {
    db.ok("db_save_calendar_slot", {{"slot", slot(id, start)}});
  }
  // The window tests the start time and includes both ends, so a slot starting exactly at next is
  // listed in this week and again in the following one.
  EXPECT_EQ(slot_ids(db, {{"startEpoch", mon}, {"endEpoch", next}}),
            Json::parse(R"(["at-start","mid","at-end"])"));
  EXPECT_EQ(slot_ids(db, {{"startEpoch", next}, {"endEpoch", next + 7 * 86400}}),
            Json::parse(R"(["at-end","after"])"));
  // With only an end given, the slot at 500 is listed and the one at -60 is not, so a missing
  // start still leaves a lower bound.
  EXPECT_EQ(slot_ids(db, {{"endEpoch", 1000}}), Json::parse(R"(["odd"])"));
  // An empty case id sets no filter, and without an end the list runs on to the last slot.
  EXPECT_EQ(slot_ids(db, {{"caseId", ""}, {"startEpoch", next}}),
            Json::parse(R"(["at-end","after"])"));
  EXPECT_EQ(slot_ids(db, {{"caseId", "c1"}}), Json::parse(R"(["odd"])"));

  // A save with a stored id replaces every column.
  Json changed = slot("mid", mon + 7200, "c2");
  changed["visit_status"] = "attended";
  db.ok("db_save_calendar_slot", {{"slot", changed}});
  Json listed = db.ok("db_list_calendar_slots", {{"caseId", "c2"}});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0], changed);

  EXPECT_TRUE(db.ok("db_delete_calendar_slot", {{"slotId", "mid"}}).is_null());
  // Deleting an id that is already gone succeeds as well, unlike the journal's delete, which
  // reports that nothing was found.
  EXPECT_TRUE(db.ok("db_delete_calendar_slot", {{"slotId", "mid"}}).is_null());
  // Seven slots were saved under different ids and one was deleted; a second save of mid that
  // added a row would leave more than six.
  EXPECT_EQ(db.count("SELECT count(*) FROM calendar_slots"), 6);
}

// A listed row whose stored value has another type than its field fails
// the list rather than being read as 0.
TEST(CalendarSlots, DamagedRowFailsTheList) {
  TestDb db;
  db.ok("db_save_calendar_slot", {{"slot", slot("good", 100)}});
  // Raw SQL plants the text in end_time, and the start of 150 lies inside the window asked for
  // below, so the row is really read. The good slot at 100 lies there too, yet no partial list is
  // returned.
  db.exec(
      "INSERT INTO calendar_slots (slot_id, case_id, specialist_id, start_time, end_time) "
      "VALUES ('bad', '', 'u', 150, 'noon')");
  std::string e = db.err("db_list_calendar_slots", {{"startEpoch", 90}, {"endEpoch", 200}});
  // The index counts from 0, so 4 is the fifth column read, end_time.
  EXPECT_EQ(e,
            "sqlite read calendar slot row failed: Invalid column type Text at index: 4, "
            "name: end_time");
}

}  // namespace
}  // namespace kovrel::testing

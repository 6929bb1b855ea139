// Group sessions and organisation programmes.
#include <gtest/gtest.h>

#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Takes group sessions and organisation programmes through adding, listing and updating, with a
// clock moved by hand so that created_at, updated_at and the list order are known. The two
// builders give padded texts, which shows what is trimmed on the way in. This helper looks for the
// prefix at position 0 only; the list checks use it to compare the first row in full and just the
// id of the second.
bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The arguments of an add command are in camelCase, while the update payloads and the listed rows
// use snake_case.
Json session(const std::string& id, const std::string& date) {
  return {{"sessionId", id},       {"title", " Trust "}, {"sessionDate", date},
          {"durationMinutes", 45}, {"theme", " t "},     {"notes", " n "}};
}

Json program(const std::string& id, const std::string& year) {
  return {{"programId", id},
          {"title", " Safe school "},
          {"programYear", year},
          {"scope", " s "},
          {"notes", ""}};
}

TEST(GroupSessions, AddListUpdate) {
  FixedNow now(1000);
  TestDb db;
  // The padded id is stored trimmed, so the update finds it.
  db.ok("db_add_group_session", session(" g1 ", " 2025-02-01 "));
  // g1 is stamped 1000, g2 and g3 1001, which decides the order of the two sessions that share a
  // date.
  now.set(1001);
  db.ok("db_add_group_session", session("g2", "2025-02-01"));
  db.ok("db_add_group_session", session("g3", "2025-01-15"));
  // Newest date first, and within a date the last updated, so g2 comes before g1. A session added
  // without a link is listed as L1_universal.
  EXPECT_PRED2(starts_with, db.call("db_list_group_sessions").text,
               R"([{"session_id":"g2","title":"Trust","session_date":"2025-02-01",)"
               R"("duration_minutes":45,"theme":"t","notes":"n","plan_text":"","report_text":"",)"
               R"("artifacts_json":"{}","audience_json":"{}","prevention_link":"L1_universal",)"
               R"("prevention_work_types_json":"{}","session_tags_json":"{}","created_at":"1001",)"
               R"("updated_at":"1001"},{"session_id":"g1")");
  std::string dup = db.err("db_add_group_session", session("g2", "2025-03-01"));
  // Only the beginning is compared; SQLite goes on to name the column.
  EXPECT_EQ(dup.rfind("sqlite insert group session failed: UNIQUE constraint failed", 0), 0u);

  now.set(1002);
  // An update trims the title but keeps the blanks in notes, and a null theme leaves the stored
  // "t" as it was.
  db.ok("db_update_group_session", {{"sessionId", " g1 "},
                                    {"payload",
                                     {{"title", " New "},
                                      {"notes", " a "},
                                      {"prevention_link", "L2_selective"},
                                      {"audience_json", R"({"groups":[]})"},
                                      {"theme", nullptr}}}});
  Json list = db.ok("db_list_group_sessions");
  EXPECT_EQ(list[0]["session_id"], "g1");  // updated later within the date
  EXPECT_EQ(list[0]["title"], "New");
  EXPECT_EQ(list[0]["notes"], " a ");
  EXPECT_EQ(list[0]["theme"], "t");
  EXPECT_EQ(list[0]["prevention_link"], "L2_selective");
  EXPECT_EQ(list[0]["audience_json"], R"({"groups":[]})");
  EXPECT_EQ(list[0]["updated_at"], "1002");

  // An update may empty the date, which adding refuses, and a blank link is stored as an empty
  // text.
  db.ok("db_update_group_session",
        {{"sessionId", "g3"}, {"payload", {{"session_date", ""}, {"prevention_link", "  "}}}});
  list = db.ok("db_list_group_sessions");
  EXPECT_EQ(list[2]["session_id"], "g3");
  EXPECT_EQ(list[2]["session_date"], "");
  EXPECT_EQ(list[2]["prevention_link"], "");
  // An empty payload still looks the session up, so an unknown id is reported even with nothing to
  // change.
  EXPECT_EQ(db.err("db_update_group_session", {{"sessionId", "g9"}, {"payload", Json::object()}}),
            "group session not found");
  // A null payload fails while the arguments are read, before any lookup.
  EXPECT_EQ(db.err("db_update_group_session", {{"sessionId", "g1"}, {"payload", nullptr}}),
            "invalid args `payload` for command `db_update_group_session`: invalid type: null, "
            "expected struct GroupSessionUpdateInput");
}

TEST(OrganizationPrograms, AddListUpdate) {
  FixedNow now(1000);
  TestDb db;
  db.ok("db_add_organization_program", program(" p1 ", " 2024–2025 "));
  db.ok("db_add_organization_program", program("p2", "2025–2026"));
  // A blank year is allowed for a programme and sorts last.
  db.ok("db_add_organization_program", program("p3", "  "));
  // All three were added at the same second, so the year alone puts p2 first. Unlike a session, a
  // programme without a link keeps it empty.
  EXPECT_PRED2(starts_with, db.call("db_list_organization_programs").text,
               R"([{"program_id":"p2","title":"Safe school","program_year":"2025–2026",)"
               R"("scope":"s","notes":"","plan_text":"","report_text":"","artifacts_json":"{}",)"
               R"("audience_json":"{}","prevention_link":"","prevention_work_types_json":"{}",)"
               R"("created_at":"1000","updated_at":"1000"},{"program_id":"p1")");
  now.set(1001);
  // The new year is stored trimmed and equals that of p2; the later updated_at of 1001 then moves
  // p1 to the top. The scope keeps its blanks.
  db.ok(
      "db_update_organization_program",
      {{"programId", " p1 "},
       {"payload",
        {{"scope", " x "}, {"program_year", " 2025–2026 "}, {"prevention_link", "L4_secondary"}}}});
  Json list = db.ok("db_list_organization_programs");
  EXPECT_EQ(list[0]["program_id"], "p1");
  EXPECT_EQ(list[0]["scope"], " x ");
  EXPECT_EQ(list[0]["program_year"], "2025–2026");
  EXPECT_EQ(list[0]["prevention_link"], "L4_secondary");
  EXPECT_EQ(list[2]["program_id"], "p3");
  EXPECT_EQ(
      db.err("db_update_organization_program", {{"programId", "p9"}, {"payload", Json::object()}}),
      "organization program not found");
}

}  // namespace
}  // namespace kovrel::testing

// The annual report's texts: kept per school year in the profile's encrypted
// database, found again after the profile is locked and unlocked, and
// refused without a change when a field breaks its rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "seed.h"
#include "support/sql_clock.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Wraps the texts as the save command takes them. Sections not named in `texts` stay absent from
// the arguments, which a save treats differently from an empty string.
Json report(const std::string& year, const Json& texts) {
  Json r = texts;
  r["school_year"] = year;
  return {{"report", r}};
}

// Every byte the profile's folder holds on disk.
std::string folder_bytes(const std::filesystem::path& folder) {
  std::string all;
  // The walk throws if the folder does not exist, so a wrong path fails the test instead of giving
  // an empty string to search.
  for (const auto& f : std::filesystem::recursive_directory_iterator(folder)) {
    if (!f.is_regular_file()) continue;
    // Binary mode keeps the bytes as stored, with no line-end translation on Windows.
    std::ifstream in(f.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), {});
  }
  return all;
}

TEST(AnnualReport, TextsComeBackAfterTheProfileIsReopened) {
  // The clock decides which year a call without `schoolYear` reads: March 2026 belongs to
  // 2025-2026.
  FixedNow now(utc("2026-03-10 09:00:00"));
  TestDb db;
  db.app.after_unlock = nullptr;  // no inbox server: these tests run side by side
  const Json unlock = {{"profileSlug", "school"}, {"password", "годовой-отчёт-2026"}};
  ASSERT_EQ(db.ok("db_unlock_profile", unlock), Json(nullptr));

  // A new year reads as four empty texts.
  EXPECT_EQ(db.ok("db_get_annual_report"), Json({{"school_year", "2025-2026"},
                                                 {"students_text", ""},
                                                 {"teachers_parents_text", ""},
                                                 {"methodical_text", ""},
                                                 {"conclusions_text", ""},
                                                 {"updated_at", ""}}));
  // Holds the word that is searched for on disk after the lock, so the two must change together.
  const std::string typed = "Проведено 40 консультаций с учащимися 5-х классов";
  // The line end after the second text and the blanks around the fourth are there to be trimmed;
  // `want` below holds both without them.
  db.ok("db_save_annual_report",
        report("2025-2026", {{"students_text", typed},
                             {"teachers_parents_text", "Родительские собрания: 6\n"},
                             {"methodical_text", ""},
                             {"conclusions_text", "  Выводы  "}}));
  // A later save of one section keeps the others.
  now.set(utc("2026-03-11 18:30:00"));
  // Only one section is sent. The three absent ones must keep their texts, while updated_at moves
  // to the new time for the whole report.
  db.ok("db_save_annual_report",
        report("2025-2026", {{"methodical_text", "Семинар для педагогов"}}));

  // The profile is locked before its folder is read, so the search sees what remains on disk once
  // the session is over.
  ASSERT_EQ(db.ok("db_lock"), Json(nullptr));
  const std::filesystem::path folder = db.dir / "profiles" / "school";
  EXPECT_EQ(folder_bytes(folder).find("консультаций"), std::string::npos)
      << "a text of the report is on disk in clear";

  ASSERT_EQ(db.ok("db_unlock_profile", unlock), Json(nullptr));
  // Merges both saves: three sections from the first, the methodical one and the time from the
  // second.
  const Json want = {{"school_year", "2025-2026"},
                     {"students_text", typed},
                     {"teachers_parents_text", "Родительские собрания: 6"},
                     {"methodical_text", "Семинар для педагогов"},
                     {"conclusions_text", "Выводы"},
                     {"updated_at", std::to_string(utc("2026-03-11 18:30:00"))}};
  EXPECT_EQ(db.ok("db_get_annual_report"), want);
  // The year may come with blanks around it and still finds the same row.
  EXPECT_EQ(db.ok("db_get_annual_report", {{"schoolYear", " 2025-2026 "}}), want);

  // From 1 September the current report is the new year's, and the last
  // year's stays as it was.
  now.set(utc("2026-09-01 00:00:00"));
  // The first second of September already belongs to 2026-2027, which reads as empty although
  // nothing was saved for it.
  EXPECT_EQ(db.ok("db_get_annual_report")["school_year"], "2026-2027");
  EXPECT_EQ(db.ok("db_get_annual_report")["students_text"], "");
  // Comparing with the whole of `want`, updated_at included, shows that neither the new year nor
  // reading it touched the old row.
  EXPECT_EQ(db.ok("db_get_annual_report", {{"schoolYear", "2025-2026"}}), want);
}

TEST(AnnualReport, TheYearsWithTextsAreListedLatestFirst) {
  TestDb db;
  EXPECT_EQ(db.ok("db_list_annual_reports"), Json::array());
  // The years are saved out of order, 2023, 2025, then 2024, so the expected order can come
  // neither from the order of saving nor from its reverse.
  db.ok("db_save_annual_report", report("2023-2024", {{"methodical_text", "Семинар"}}));
  db.ok("db_save_annual_report", report("2025-2026", {{"students_text", "Консультации"}}));
  // A year whose row holds only blanks has no texts to open.
  db.ok("db_save_annual_report", report("2024-2025", {{"students_text", "  "}}));
  const Json listed = db.ok("db_list_annual_reports");
  // An ASSERT, because the lines below index both elements.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["school_year"], "2025-2026");
  EXPECT_EQ(listed[0]["students_text"], "Консультации");
  EXPECT_EQ(listed[1]["school_year"], "2023-2024");
  db.lock();
  // A locked database must answer with an error, not with the empty list that a profile without
  // reports gives.
  EXPECT_EQ(db.err("db_list_annual_reports"), "DB is locked");
}

TEST(AnnualReport, BadFieldsAreRefusedAndChangeNothing) {
  TestDb db;
  // The text every refused save below tries to replace; it is read back after the loop.
  db.ok("db_save_annual_report", report("2025-2026", {{"students_text", "Было"}}));
  // One character over the largest section accepted, 200000.
  const std::string long_text(200001, 'x');
  struct Case {
    Json args;
    const char* error;
  };
  // The second year is written with an en dash instead of a hyphen. The case with the long text
  // also carries a valid students_text, so a save that wrote sections one by one before checking
  // them all would leave "Стало" behind. The last case is built by hand because report() always
  // sets a school_year.
  const Case cases[] = {
      {report("", {{"students_text", "Стало"}}), "school_year is required"},
      {report("2025–2026", {{"students_text", "Стало"}}), "school_year must be YYYY-YYYY"},
      {report("2025-26", {{"students_text", "Стало"}}), "school_year must be YYYY-YYYY"},
      {report("2025-2026-2027", {{"students_text", "Стало"}}), "school_year must be YYYY-YYYY"},
      {report("2025-2026", {{"students_text", "Стало"}, {"conclusions_text", long_text}}),
       "conclusions_text is too long"},
      {report("2025-2026", {{"students_text", 5}}),
       "invalid args `report` for command `db_save_annual_report`: invalid type: integer `5`, "
       "expected a string"},
      {{{"report", {{"students_text", "Стало"}}}},
       "invalid args `report` for command `db_save_annual_report`: missing field `school_year`"},
  };
  for (const auto& c : cases) {
    // The trace is cut to 120 bytes, since one case carries the 200001-character text.
    SCOPED_TRACE(c.args.dump().substr(0, 120));
    EXPECT_EQ(db.err("db_save_annual_report", c.args), c.error);
  }
  // Reading checks the form of the year too, rather than answering with an empty report.
  EXPECT_EQ(db.err("db_get_annual_report", {{"schoolYear", "прошлый"}}),
            "school_year must be YYYY-YYYY");
  EXPECT_EQ(db.ok("db_get_annual_report", {{"schoolYear", "2025-2026"}})["students_text"], "Было");
  // Still the one row: no refused save added another.
  EXPECT_EQ(db.count("SELECT count(*) FROM annual_reports"), 1);

  // A section of the largest size is kept whole.
  const std::string largest(200000, 'y');
  // Exactly at the limit, so together with `long_text` this pins the boundary from both sides.
  db.ok("db_save_annual_report", report("2025-2026", {{"conclusions_text", largest}}));
  EXPECT_EQ(db.ok("db_get_annual_report", {{"schoolYear", "2025-2026"}})["conclusions_text"],
            largest);

  db.lock();
  // The arguments are valid, so only the lock can be the reason for the refusal.
  EXPECT_EQ(db.err("db_save_annual_report", report("2025-2026", {{"students_text", "x"}})),
            "DB is locked");
  EXPECT_EQ(db.err("db_get_annual_report"), "DB is locked");
}

}  // namespace
}  // namespace kovrel::testing

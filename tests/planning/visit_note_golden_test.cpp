// The stored visit notes the page writes (tests/fixtures/visit-notes.json, also
// read by the page's tests): what the dashboard cuts out of each for its theme
// count, and whether the elevated-risk condition of the figures counts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/planning/dashboard_cases.h"
#include "lib/planning/dashboard_common.h"
#include "seed.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

Json golden_notes() {
  std::ifstream in(std::filesystem::path(KOVREL_TEST_SOURCE_DIR) / ".." / "fixtures" /
                   "visit-notes.json");
  return Json::parse(in);
}

TEST(VisitNoteGolden, ThemesAndElevatedRiskAsThePageWroteThem) {
  const Json notes = golden_notes();
  ASSERT_TRUE(notes.is_array());
  ASSERT_FALSE(notes.empty());
  TestDb db;
  db.exec("CREATE TEMP TABLE golden(note TEXT NOT NULL)");
  for (const Json& g : notes) {
    const std::string note = g.at("note").get<std::string>();
    SCOPED_TRACE(g.at("name").get<std::string>());
    const std::optional<std::string> part = theme_part(note);
    if (g.at("themePart").is_null()) {
      EXPECT_FALSE(part);
    } else {
      EXPECT_EQ(part, g.at("themePart").get<std::string>());
    }
    db.exec("DELETE FROM golden");
    db.exec("INSERT INTO golden(note) VALUES (" + q(note) + ")");
    const int64_t elevated =
        db.count("SELECT count(*) FROM golden WHERE " + std::string(kElevatedNote));
    EXPECT_EQ(elevated == 1, g.at("elevated").get<bool>());
  }
}

}  // namespace
}  // namespace kovrel::testing

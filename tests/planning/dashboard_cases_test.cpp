// The specialist dashboard's case read: situations counted over every case,
// the first situations and person cards in the case list's order, and only
// the period's consultation notes of the first person cards.
#include "lib/planning/dashboard_cases.h"

#include <gtest/gtest.h>

#include "seed.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

void seed_card(TestDb& db, const std::string& id, const std::string& record_kind,
               int64_t updated_at) {
  seed_case(db, id);
  const std::string artifacts =
      record_kind.empty() ? "{}" : R"({"record_kind":")" + record_kind + R"("})";
  db.exec("UPDATE cases SET case_artifacts_json = " + q(artifacts) +
          ", updated_at = " + q(std::to_string(updated_at)) + " WHERE case_id = " + q(id));
}

// A visit-form note whose theme is `code`, and what of it the dashboard reads.
std::string visit_note(const std::string& code) {
  return R"({"format":"consultation_session_v1","goal":"Визит","riskLevel":"none",)"
         R"("sessionTags":{"themes":{"catalog":[")" +
         code + R"("],"custom":[]}}})";
}
std::string themes_of(const std::string& code) {
  return R"({"format":"consultation_session_v1","sessionTags":{"themes":{"catalog":[")" + code +
         R"("],"custom":[]}}})";
}

Json cases_of(TestDb& db, const std::string& start, const std::string& end, int64_t cards,
              int64_t reports) {
  return db.ok("db_dashboard_cases", {{"periodStart", start},
                                      {"periodEnd", end},
                                      {"themeCards", cards},
                                      {"reportCases", reports}});
}

TEST(DashboardCases, FirstCardsInListOrderAndThePeriodsConsultationNotes) {
  TestDb db;
  // Most recently updated first: p1, s1, p2, s2, r1 (a registry subject is a
  // person card too), p3, s3.
  seed_card(db, "p1", "", 70);
  seed_card(db, "s1", "situation", 60);
  seed_card(db, "p2", "consultation_lite", 50);
  seed_card(db, "s2", "situation", 40);
  seed_card(db, "r1", "registry_subject", 30);
  seed_card(db, "p3", "", 20);
  seed_card(db, "s3", "situation", 10);
  const int64_t day = utc("2025-03-31 00:00:00");
  struct Entry {
    const char* id;
    const char* case_id;
    const char* kind;
    int64_t at;
  };
  const Entry entries[] = {
      {"in-first-second", "p1", "consultation", day},
      {"in-last-second", "p2", "consultation", utc("2025-04-30 23:59:59")},
      {"day-after", "p2", "consultation", utc("2025-05-01 00:00:00")},
      {"day-before", "p1", "consultation", day - 1},
      {"a-call", "p1", "call", day + 60},
      {"situation", "s1", "consultation", day + 60},
      {"registry", "r1", "consultation", day + 120},
      {"beyond-the-cards", "p3", "consultation", day + 60},
  };
  for (const auto& e : entries) {
    seed_work_log(db, e.id, e.case_id, e.kind, 30, visit_note(e.id), e.at);
  }
  seed_work_log(db, "untagged", "p1", "consultation", 30, "Визит без тем", day + 300);

  Json d = cases_of(db, "2025-03-31", "2025-04-30", 3, 2);
  EXPECT_EQ(d["situation_count"], 3);
  EXPECT_EQ(d["situation_ids"], Json::array({"s1", "s2"}));
  EXPECT_EQ(d["theme_notes"], Json::array({themes_of("in-first-second"),
                                           themes_of("in-last-second"), themes_of("registry")}));

  // Every card and situation; a period of one day.
  d = cases_of(db, "2025-04-30", "2025-04-30", 1000, 1000);
  EXPECT_EQ(d["situation_ids"], Json::array({"s1", "s2", "s3"}));
  EXPECT_EQ(d["theme_notes"], Json::array({themes_of("in-last-second")}));
  // None asked: still every situation counted.
  d = cases_of(db, "1970-01-01", "2025-12-31", 0, 0);
  EXPECT_EQ(d["situation_count"], 3);
  EXPECT_EQ(d["situation_ids"], Json::array());
  EXPECT_EQ(d["theme_notes"], Json::array());
}

// A note is cut to the two members the page's theme count reads only where
// the scan is sure the page would read them so; notes without themes stay
// behind; anything the scan cannot be sure of goes whole.
TEST(DashboardCases, ThemePartOfANote) {
  const std::string tags = R"({"themes":{"catalog":["PREV_BULL"]}})";
  const std::string cut = R"({"format":"consultation_session_v1","sessionTags":)" + tags + "}";
  struct Case {
    std::string note;
    std::optional<std::string> part;  // "=" for the whole note
  };
  const Case cases[] = {
      {R"({"format":"consultation_session_v1","goal":"x","sessionTags":)" + tags + "}", cut},
      {" \t\v\f\n"
       R"({"sessionTags":)" +
           tags + R"(,"format":"consultation_session_v1"})" + "\r\n",
       cut},
      {R"({"form\u0061t":"consultation_session_v1","sessionTags":)" + tags + "}", cut},
      // The last of repeated members counts.
      {R"({"format":"consultation_session_v1","format":"other","sessionTags":)" + tags + "}",
       std::nullopt},
      {R"({"format":"other","format":"consultation_session_v1","sessionTags":)" + tags + "}", cut},
      {R"({"format":"consultation_session_v1","sessionTags":)" + tags + R"(,"sessionTags":null})",
       std::nullopt},
      {R"({"format":"consultation_session_v1"})", std::nullopt},
      {R"({"format":5,"sessionTags":)" + tags + "}", std::nullopt},
      {R"({"goal":"x","sessionTags":)" + tags + "}", std::nullopt},
      {R"({"format":"consultation_session_v1","a":{"sessionTags":)" + tags + "}}", std::nullopt},
      {"Визит без тем", std::nullopt},
      {"", std::nullopt},
      {"[1]", std::nullopt},
      // Blanks outside ASCII are trimmed as the page trims them.
      {"\u00a0\u3000"
       R"({"format":"consultation_session_v1","sessionTags":)" +
           tags + "}",
       cut},
      {"\uFEFF"
       R"({"format":"consultation_session_v1","sessionTags":)" +
           tags + "}\u2028",
       cut},
      {"\u00a0Визит", std::nullopt},
      // Not read for sure here: cut off, or a lone surrogate escape, which the
      // page's reader accepts.
      {R"({"format":"consultation_session_v1","sessionTags":)", "="},
      {R"({"format":"consultation_session_v1","goal":"\udc00","sessionTags":)" + tags + "}", "="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    auto part = theme_part(c.note);
    if (c.part == "=") {
      ASSERT_TRUE(part);
      EXPECT_EQ(*part, c.note);
    } else {
      EXPECT_EQ(part, c.part);
    }
  }
}

TEST(DashboardCases, BadArgumentsAreRefused) {
  TestDb db;
  struct Case {
    Json args;
    const char* error;
  };
  const Json good = {{"periodStart", "2025-01-01"},
                     {"periodEnd", "2025-01-31"},
                     {"themeCards", 60},
                     {"reportCases", 40}};
  auto with = [&](const char* key, Json value) {
    Json a = good;
    a[key] = std::move(value);
    return a;
  };
  const Case cases[] = {
      {with("periodStart", " "), "period_start and period_end required"},
      {with("themeCards", -1), "themeCards must be between 0 and 1000"},
      {with("reportCases", 1001), "reportCases must be between 0 and 1000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(db.err("db_dashboard_cases", c.args), c.error);
  }
  db.lock();
  EXPECT_EQ(db.err("db_dashboard_cases", good), "DB is locked");
}

}  // namespace
}  // namespace kovrel::testing

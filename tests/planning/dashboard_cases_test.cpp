// The specialist dashboard's case read: situations counted over every case,
// the first situations and person cards in the case list's order, and only
// the period's consultation notes of the first person cards.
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
    seed_work_log(db, e.id, e.case_id, e.kind, 30, std::string("note ") + e.id, e.at);
  }

  Json d = cases_of(db, "2025-03-31", "2025-04-30", 3, 2);
  EXPECT_EQ(d["situation_count"], 3);
  EXPECT_EQ(d["situation_ids"], Json::array({"s1", "s2"}));
  EXPECT_EQ(d["theme_notes"],
            Json::array({"note in-first-second", "note in-last-second", "note registry"}));

  // Every card and situation; a period of one day.
  d = cases_of(db, "2025-04-30", "2025-04-30", 1000, 1000);
  EXPECT_EQ(d["situation_ids"], Json::array({"s1", "s2", "s3"}));
  EXPECT_EQ(d["theme_notes"], Json::array({"note in-last-second"}));
  // None asked: still every situation counted.
  d = cases_of(db, "1970-01-01", "2025-12-31", 0, 0);
  EXPECT_EQ(d["situation_count"], 3);
  EXPECT_EQ(d["situation_ids"], Json::array());
  EXPECT_EQ(d["theme_notes"], Json::array());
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

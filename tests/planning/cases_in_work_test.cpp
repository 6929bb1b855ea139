// Cases in work: registry cards and other person cards are people, not
// cases. The specialist dashboard's tile counts situation records; its
// record (which the annual report states), the manager dashboard and the
// uploaded counts count the active case files less the person cards' ones,
// so the figures agree until a request becomes a case file.
#include <gtest/gtest.h>

#include "cases/case_fixtures.h"
#include "seed.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

const char* const kPassport =
    R"({"x_stage":"X2","y_level":"Y2_Risk","m_modality":["M4_Social"],)"
    R"("executor_role":"psychologist","org_scale":"Individual","topic_tags":[]})";

void insert_case(TestDb& db, const std::string& id, const std::string& artifacts) {
  db.ok("db_insert_case", {{"caseId", id},
                           {"taxonomyPassportJson", kPassport},
                           {"notesSanitized", ""},
                           {"aliases", Json::array()},
                           {"caseArtifactsJson", artifacts}});
}

// The spreadsheet import's batch of `count` pupils.
void import_pupils(TestDb& db, const std::string& prefix, int count) {
  Json subjects = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string name = "Ученик " + std::to_string(i);
    Json artifacts = {{"record_kind", "registry_subject"},
                      {"situation_title", name},
                      {"situation_kind", "school"},
                      {"registry_profile", {{"full_name", name}, {"birth_date", "2015-03-01"}}}};
    subjects.push_back(
        {{"case_id", prefix + std::to_string(i)}, {"case_artifacts_json", artifacts.dump()}});
  }
  Json answer = db.ok("db_insert_registry_subjects",
                      {{"taxonomyPassportJson", kPassport}, {"subjects", subjects}});
  ASSERT_EQ(answer["created"], count);
}

struct Readings {
  Json tile;       // db_dashboard_cases: the specialist dashboard's tile
  Json record;     // db_dashboard_l1: the record the annual report states
  Json manager;    // db_manager_dashboard_l1's totals
  Json aggregate;  // db_aggregate_metrics: the weekly upload
};

Readings read_all(TestDb& db) {
  const Json period = {{"periodStart", "2020-01-01"}, {"periodEnd", "2030-12-31"}};
  Json cases = period;
  cases.update({{"themeCards", 0}, {"reportCases", 0}});
  return {db.ok("db_dashboard_cases", cases)["situation_count"],
          db.ok("db_dashboard_l1")["active_cases_count"],
          db.ok("db_manager_dashboard_l1")["totals"]["active_cases"],
          db.ok("db_aggregate_metrics", period)["active_cases"]};
}

// `from_requests`: case files made from requests, which have no case record.
void expect_in_work(TestDb& db, int situations, int from_requests = 0) {
  Readings r = read_all(db);
  EXPECT_EQ(r.tile, situations);
  EXPECT_EQ(r.record, situations + from_requests);
  EXPECT_EQ(r.manager, r.record);
  EXPECT_EQ(r.aggregate, r.record);
}

TEST(CasesInWork, SituationsOnlyAndTheSameFigureEverywhere) {
  TestDb db;
  for (const char* id : {"s1", "s2", "s3"}) {
    insert_case(db, id, R"({"record_kind":"situation","situation_title":"Конфликт"})");
  }
  insert_case(db, "pseudonym", R"({"record_kind":"consultation_lite","situation_title":"А."})");
  insert_case(db, "older", "{}");
  import_pupils(db, "p", 5);
  // Every one of them is an active case file; three are cases in work.
  ASSERT_EQ(db.count("SELECT count(*) FROM case_files WHERE status = 'active'"), 10);
  expect_in_work(db, 3);

  // 400 pupils imported: not one more case in work.
  import_pupils(db, "q", 400);
  expect_in_work(db, 3);

  // A situation deleted, and a pupil's card later rewritten as a situation.
  db.ok("db_delete_case", {{"caseId", "s2"}});
  db.ok(
      "db_update_case_artifacts",
      {{"caseId", "q7"}, {"payload", {{"case_artifacts_json", R"({"record_kind":"situation"})"}}}});
  expect_in_work(db, 3);
  db.ok("db_delete_case", {{"caseId", "q7"}});
  expect_in_work(db, 2);

  // A request turned into a case file is a case in work.
  convert(db, create_request(db));
  expect_in_work(db, 2, 1);
}

}  // namespace
}  // namespace kovrel::testing

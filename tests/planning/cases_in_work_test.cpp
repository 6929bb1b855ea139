// Cases in work: every active case file, a centre's client cards among
// them, less the registry pupils' cards with no work of their own (an
// imported class is people the specialist keeps, not cases). The specialist
// dashboard's record (which the annual report states), the manager
// dashboard and the uploaded counts all count by that one rule; the
// commercial tile (db_dashboard_cases) counts the situation records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// `situations` for the commercial tile, `in_work` for the three others.
void expect_in_work(TestDb& db, int situations, int in_work) {
  Readings r = read_all(db);
  EXPECT_EQ(r.tile, situations);
  EXPECT_EQ(r.record, in_work);
  EXPECT_EQ(r.manager, r.record);
  EXPECT_EQ(r.aggregate, r.record);
}

constexpr const char* kSituation = R"({"record_kind":"situation","situation_title":"Конфликт"})";
constexpr const char* kClientCard =
    R"({"record_kind":"consultation_lite","situation_title":"Клиент А."})";

TEST(CasesInWork, ImportedPupilsAsideAndTheSameFigureEverywhere) {
  TestDb db;
  for (const char* id : {"s1", "s2", "s3"}) insert_case(db, id, kSituation);
  insert_case(db, "pseudonym", kClientCard);
  insert_case(db, "older", "{}");
  import_pupils(db, "p", 5);
  // Every one of them is an active case file; the pupils are no case in work.
  ASSERT_EQ(db.count("SELECT count(*) FROM case_files WHERE status = 'active'"), 10);
  expect_in_work(db, 3, 5);

  // 400 pupils imported: not one more case in work.
  import_pupils(db, "q", 400);
  expect_in_work(db, 3, 5);

  // A situation deleted, and a pupil's card later rewritten as a situation.
  db.ok("db_delete_case", {{"caseId", "s2"}});
  db.ok(
      "db_update_case_artifacts",
      {{"caseId", "q7"}, {"payload", {{"case_artifacts_json", R"({"record_kind":"situation"})"}}}});
  expect_in_work(db, 3, 5);
  db.ok("db_delete_case", {{"caseId", "q7"}});
  expect_in_work(db, 2, 4);

  // A request turned into a case file is a case in work.
  convert(db, create_request(db));
  expect_in_work(db, 2, 5);
}

// Work of a card's own, as the page writes it.
void visit(TestDb& db, const std::string& id) {
  db.ok("db_add_work_log_entry", {{"entryId", "v-" + id},
                                  {"caseId", id},
                                  {"actionKind", "consultation"},
                                  {"minutes", 45},
                                  {"note", "{}"}});
}
void journal_entry(TestDb& db, const std::string& id) {
  db.ok("db_add_work_entry", {{"entryId", "j-" + id},
                              {"workDate", "2026-02-03"},
                              {"minutesActual", 40},
                              {"activityKind", "consultation"},
                              {"title", "Консультация"},
                              {"notes", ""},
                              {"subjectLabel", ""},
                              {"caseId", id}});
}
void plan(TestDb& db, const std::string& id) { create_ipr(db, id); }
void session(TestDb& db, const std::string& id) {
  db.ok("db_add_session_record",
        {{"recordId", "r-" + id}, {"caseId", id}, {"contentJson", "{}"}, {"isInitial", true}});
}
// Work taken away again: deleted, or moved to another card.
void unvisit(TestDb& db, const std::string& id) {
  db.exec("DELETE FROM work_log_entries WHERE entry_id = " + q("v-" + id));
}
void visit_moved_to_bare_pupil(TestDb& db, const std::string& id) {
  db.exec("UPDATE work_log_entries SET case_id = 'bare0' WHERE entry_id = " + q("v-" + id));
}
void journal_entry_deleted(TestDb& db, const std::string& id) {
  db.ok("db_delete_work_entry", {{"entryId", "j-" + id}});
}
void journal_entry_of_no_case(TestDb& db, const std::string& id) {
  db.exec("UPDATE work_entries SET case_id = NULL WHERE entry_id = " + q("j-" + id));
}
void plan_deleted(TestDb& db, const std::string& id) {
  db.exec("DELETE FROM iprs WHERE case_id = " + q(id));
}
void session_deleted(TestDb& db, const std::string& id) {
  db.exec("DELETE FROM session_records WHERE record_id = " + q("r-" + id));
}
void second_visit(TestDb& db, const std::string& id) {
  db.ok("db_add_work_log_entry", {{"entryId", "v2-" + id},
                                  {"caseId", id},
                                  {"actionKind", "call"},
                                  {"minutes", 10},
                                  {"note", "{}"}});
}
void close_file(TestDb& db, const std::string& id) {
  db.exec("UPDATE case_files SET status = 'archived' WHERE id = " + q(id));
}

TEST(CasesInWork, WhichCardsCount) {
  using Step = void (*)(TestDb&, const std::string&);
  struct Case {
    const char* what;
    const char* artifacts;  // nullptr: an imported registry pupil
    std::vector<Step> steps;
    int situations;
    int in_work;
  };
  const Case cases[] = {
      {"a centre's client card", kClientCard, {}, 0, 1},
      {"a centre's client card with a visit", kClientCard, {visit}, 0, 1},
      {"a closed client card", kClientCard, {visit, close_file}, 0, 0},
      {"a situation", kSituation, {}, 1, 1},
      {"a closed situation", kSituation, {close_file}, 1, 0},
      {"a bare imported pupil", nullptr, {}, 0, 0},
      {"a pupil with a visit", nullptr, {visit}, 0, 1},
      {"a pupil with a journal entry", nullptr, {journal_entry}, 0, 1},
      {"a pupil with a plan", nullptr, {plan}, 0, 1},
      {"a pupil with a session record", nullptr, {session}, 0, 1},
      {"a closed pupil with a visit", nullptr, {visit, close_file}, 0, 0},
      {"a pupil whose visit was deleted", nullptr, {visit, unvisit}, 0, 0},
      {"a pupil with two visits, one deleted", nullptr, {visit, second_visit, unvisit}, 0, 1},
      // The other pupil has the visit now: still one in work.
      {"a pupil whose visit went to another", nullptr, {visit, visit_moved_to_bare_pupil}, 0, 1},
      {"a pupil whose journal entry was deleted",
       nullptr,
       {journal_entry, journal_entry_deleted},
       0,
       0},
      {"a pupil whose journal entry is of no case now",
       nullptr,
       {journal_entry, journal_entry_of_no_case},
       0,
       0},
      {"a pupil whose plan was deleted", nullptr, {plan, plan_deleted}, 0, 0},
      {"a pupil whose session record was deleted", nullptr, {session, session_deleted}, 0, 0},
      {"a pupil with a plan and a visit, the plan deleted",
       nullptr,
       {plan, visit, plan_deleted},
       0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDb db;
    const std::string id = c.artifacts ? "card" : "p0";
    if (c.artifacts) {
      insert_case(db, id, c.artifacts);
    } else {
      import_pupils(db, "p", 1);
    }
    // A journal entry of no case and a bare pupil beside it change nothing.
    journal_entry(db, "");
    import_pupils(db, "bare", 1);
    for (Step step : c.steps) step(db, id);
    expect_in_work(db, c.situations, c.in_work);
  }
}

// A centre whose clients are all pseudonym cards has them all in work.
TEST(CasesInWork, ACentresClientCardsAllCount) {
  TestDb db;
  for (int i = 0; i < 12; ++i) insert_case(db, "client" + std::to_string(i), kClientCard);
  visit(db, "client3");
  expect_in_work(db, 0, 12);
}

}  // namespace
}  // namespace kovrel::testing

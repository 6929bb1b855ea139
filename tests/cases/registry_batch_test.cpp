// The spreadsheet import's batch: registry subjects stored in file order in
// one transaction, a savepoint each.
#include <sqlite3.h>

#include <set>

#include "case_fixtures.h"
#include "lib/cases/cases.h"

namespace kovrel {
namespace {

using namespace testing;

// The artifacts travel as JSON text inside the record, hence the `dump()`. `name` goes into both
// the title and the profile's `full_name`. `id` is passed through unchecked, so a test can hand
// over a blank or repeated one.
Json subject(const std::string& id, const std::string& name) {
  Json artifacts = {{"record_kind", "registry_subject"},
                    {"situation_title", name},
                    {"situation_kind", "school"},
                    {"registry_profile", {{"full_name", name}, {"birth_date", "2015-03-01"}}}};
  return {{"case_id", id}, {"case_artifacts_json", artifacts.dump()}};
}

// One passport serves the whole batch and sits beside the subjects, not inside each of them. An
// empty vector becomes an empty JSON array, which is the empty batch tried below.
Json batch(std::vector<Json> subjects) {
  return {{"taxonomyPassportJson", kPassport}, {"subjects", Json(std::move(subjects))}};
}

// Joins the full rows of the three tables into one string. Comparing it before and after a refused
// call catches a changed row as well as an added or missing one.
std::string everything(TestDb& t) {
  return table_rows(t, "cases") + table_rows(t, "case_files") +
         table_rows(t, "registry_list_entries");
}

TEST(RegistryBatch, StoresEverySubjectWithItsCaseFileAndListEntry) {
  TestDb t;
  Json answer = t.ok("db_insert_registry_subjects",
                     batch({subject("p1", "Иванов Иван"), subject("p2", "Петрова Анна")}));
  // `error` is present and null on success, so a caller can tell a finished batch from a stopped
  // one without comparing counts.
  EXPECT_EQ(answer, Json({{"created", 2}, {"error", nullptr}}));
  for (const char* id : {"p1", "p2"}) {
    // The answer is a JSON string that itself holds JSON: `get` unwraps the string, then `parse`
    // reads the artifacts in it.
    Json artifacts =
        Json::parse(t.ok("db_get_case_artifacts", {{"caseId", id}}).get<std::string>());
    EXPECT_EQ(artifacts["record_kind"], "registry_subject") << id;
  }
  // The batch's passport, as db_insert_case stores it, and a case file each.
  EXPECT_EQ(query_rows(t, "SELECT case_id, x_stage, y_level, topic_tags FROM cases ORDER BY rowid"),
            "p1|X2|Y2_Risk|[\"cyberbullying\",\"self_harm\"]|\n"
            "p2|X2|Y2_Risk|[\"cyberbullying\",\"self_harm\"]|\n");
  // A case file's id is the id of its case, so the two tables must list the same ids in the same
  // order.
  EXPECT_EQ(query_rows(t, "SELECT id FROM case_files ORDER BY rowid"), "p1|\np2|\n");
  Json list = t.ok("db_list_registry_subjects");
  ASSERT_EQ(list.size(), 2u);
  // The label columns follow too: the person cards carry the names.
  std::set<std::string> names;
  // Collected into a set, so the order in which the cards come back does not matter to the
  // comparison.
  for (const Json& card : t.ok("db_list_person_cards"))
    names.insert(card["full_name"].get<std::string>());
  EXPECT_EQ(names, (std::set<std::string>{"Иванов Иван", "Петрова Анна"}));
  // An empty batch is accepted as a success that created nothing; it is not refused.
  EXPECT_EQ(t.ok("db_insert_registry_subjects", batch({})),
            Json({{"created", 0}, {"error", nullptr}}));
}

// A failing subject is undone alone: those before it stay, nothing of it or
// after it is stored, and the answer says where the batch stopped.
TEST(RegistryBatch, StopsAtTheFirstFailingSubjectKeepingThoseBefore) {
  Json not_registry = {{"case_id", "x3"},
                       {"case_artifacts_json", R"({"record_kind":"situation"})"}};
  // 200 arrays nested in one another. The brackets balance, so the text is well-formed JSON and
  // only its depth can be the reason for the refusal.
  std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    const char* what;
    Json failing;
    const char* error_start;
  };
  // The failing subject is placed third, after x1 and x2. The repeated x1 therefore clashes with a
  // row written earlier in the same, still open transaction, while "old" clashes with a row
  // committed by the batch before it.
  const Case cases[] = {
      {"an id already stored", subject("old", "Повтор"), "sqlite insert cases failed: "},
      {"an id repeated in the batch", subject("x1", "Повтор"), "sqlite insert cases failed: "},
      {"artifacts of another kind", not_registry, "case x3 is not a registry subject"},
      {"artifacts too deep to back up",
       {{"case_id", "x3"},
        {"case_artifacts_json", R"({"record_kind":"registry_subject","d":)" + deep + "}"}},
       "case_artifacts_json nests deeper than "},
      {"a blank id", subject("  ", "Без кода"), "case_id is required"},
  };
  // Each case gets a fresh database; otherwise x1 and x2 left by the previous case would clash
  // first and hide the failure being tried.
  for (const Case& c : cases) {
    TestDb t;
    t.ok("db_insert_registry_subjects", batch({subject("old", "Старый")}));
    Json answer =
        t.ok("db_insert_registry_subjects", batch({subject("x1", "Первый"), subject("x2", "Второй"),
                                                   c.failing, subject("x4", "После")}));
    // Counts this batch only: x1 and x2, not "old", although three cases are stored by then.
    EXPECT_EQ(answer["created"], 2) << c.what;
    // Must stop here if there is no error text, because `get<std::string>()` on a null would throw
    // in the next check.
    ASSERT_TRUE(answer["error"].is_string()) << c.what;
    EXPECT_TRUE(starts_with(answer["error"].get<std::string>(), c.error_start)) << c.what;
    // x4 is a valid subject, so its absence shows that the batch stops at the failure and does not
    // skip over it.
    EXPECT_EQ(query_rows(t, "SELECT case_id FROM cases ORDER BY rowid"), "old|\nx1|\nx2|\n")
        << c.what;
    EXPECT_EQ(query_rows(t, "SELECT id FROM case_files ORDER BY rowid"), "old|\nx1|\nx2|\n")
        << c.what;
    EXPECT_EQ(t.ok("db_list_registry_subjects").size(), 3u) << c.what;
  }
}

// A batch is one commit, a batch that a subject stopped too (what was tried
// and failed is rolled back, not committed).
TEST(RegistryBatch, CommitsOncePerBatch) {
  TestDb t;
  int commits = 0;
  // SQLite calls the hook when a transaction commits, not when a savepoint is released inside one,
  // so the savepoint of each subject adds nothing to the count. The lambda captures nothing, as it
  // has to convert to a C function pointer; the counter comes in through the last argument.
  sqlite3_commit_hook(
      t.conn().raw(),
      [](void* n) {
        ++*static_cast<int*>(n);
        // Any value but zero would make SQLite turn the commit into a rollback.
        return 0;
      },
      &commits);
  std::vector<Json> many;
  for (int i = 0; i < 50; ++i) many.push_back(subject("m" + std::to_string(i), "Имя"));
  EXPECT_EQ(t.ok("db_insert_registry_subjects", batch(many))["created"], 50);
  EXPECT_EQ(commits, 1);
  // m3 was stored by the batch of fifty, so this one stops at its second subject: n1 is kept and
  // n3 is not tried.
  Json stopped =
      t.ok("db_insert_registry_subjects",
           batch({subject("n1", "Один"), subject("m3", "Повтор"), subject("n3", "Три")}));
  EXPECT_EQ(stopped["created"], 1);
  EXPECT_EQ(commits, 2);
  // `commits` is destroyed before `t`, so the hook is taken off while the pointer it holds is
  // still valid.
  sqlite3_commit_hook(t.conn().raw(), nullptr, nullptr);
  // 50 from the first batch and n1 from the second make 51.
  EXPECT_EQ(t.count("SELECT count(*) FROM cases"), 51);
}

TEST(RegistryBatch, RefusesABatchItCannotTakeWithoutStoringAnything) {
  TestDb t;
  t.ok("db_insert_registry_subjects", batch({subject("old", "Старый")}));
  std::string before = everything(t);
  std::vector<Json> too_many;
  // `<=` makes one subject more than the limit: 1001 where 1000 are allowed.
  for (size_t i = 0; i <= kMaxRegistryBatch; ++i)
    too_many.push_back(subject("b" + std::to_string(i), "Имя"));
  // A refusal of the whole call comes back through `err`. That differs from a batch stopped
  // midway, which still answers through `ok` with its `error` filled in.
  EXPECT_EQ(t.err("db_insert_registry_subjects", batch(too_many)),
            "a registry batch holds at most 1000 subjects, not 1001");
  Json bad_passport = batch({subject("n1", "Имя")});
  bad_passport["taxonomyPassportJson"] = "{";
  EXPECT_TRUE(
      starts_with(t.err("db_insert_registry_subjects", bad_passport), "invalid passport JSON"));
  // The second record lacks `case_artifacts_json`. The first is well formed, yet it must not be
  // stored either, because the argument is refused as a whole.
  Json bad_record = batch({subject("n1", "Имя"), {{"case_id", "n2"}}});
  EXPECT_TRUE(starts_with(t.err("db_insert_registry_subjects", bad_record),
                          "invalid args `subjects` for command `db_insert_registry_subjects`"));
  EXPECT_EQ(everything(t), before);
}

// A subject whose second write fails (its case file, refused by a trigger
// of this connection) takes its case row with it: no case without its case
// file and list entry.
TEST(RegistryBatch, AFailingCaseFileTakesItsCaseRowWithIt) {
  TestDb t;
  // `RAISE(ABORT)` undoes only the refused statement and leaves the transaction open with its
  // earlier changes. The case row of p2 can thus vanish only if the batch rolls back that
  // subject's own writes. p1 and p3 do not match the WHEN clause.
  t.exec(
      "CREATE TEMP TRIGGER refuse_case_files BEFORE INSERT ON case_files "
      "WHEN NEW.id = 'p2' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Json answer = t.ok("db_insert_registry_subjects",
                     batch({subject("p1", "Один"), subject("p2", "Два"), subject("p3", "Три")}));
  EXPECT_EQ(answer["created"], 1);
  EXPECT_EQ(answer["error"], "sqlite insert case_files failed: refused");
  EXPECT_EQ(query_rows(t, "SELECT case_id FROM cases ORDER BY rowid"), "p1|\n");
  EXPECT_EQ(query_rows(t, "SELECT id FROM case_files ORDER BY rowid"), "p1|\n");
  EXPECT_EQ(t.ok("db_list_registry_subjects").size(), 1u);
}

}  // namespace
}  // namespace kovrel

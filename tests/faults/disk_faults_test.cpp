// Every command that writes inside a transaction, under a disk that fails
// (an I/O error or a full disk at the n-th write or sync, once or from then
// on), on a real SQLCipher file: the command answers an error value that
// names the fault, the process lives, nothing of the failed write is stored
// (a registry restore keeps the subjects restored before the failure, as it
// promises), and once the disk works again the next write succeeds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#include "core/atomic_write.h"
#include "core/base64.h"
#include "core/dialog_paths.h"
#include "db/access.h"
#include "fault_vfs.h"
#include "lib/vault/vault_file.h"
#include "local_api/inbox_router.h"
#include "support/test_db.h"

namespace kovrel::testing {
namespace {

// Every stored row of every table, each table's rows sorted, and the
// installation's configuration file.
std::string everything(TestDb& t) {
  std::ifstream config(t.dir / "terminal_config.json", std::ios::binary);
  std::string out =
      "terminal_config.json:\n" + std::string(std::istreambuf_iterator<char>(config), {}) + "\n";
  std::vector<std::string> tables;
  {
    auto st = t.conn().prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (st && st->step().value_or(false)) tables.push_back(st->text(0));
  }
  for (const std::string& table : tables) {
    auto st = t.conn().prepare("SELECT * FROM \"" + table + "\"");
    if (!st) return "unreadable: " + st.error();
    std::vector<std::string> rows;
    for (;;) {
      auto row = st->step();
      if (!row) return "unreadable: " + row.error();
      if (!*row) break;
      std::string line;
      for (int c = 0; c < st->column_count(); ++c) {
        line += (st->is_null(c) ? "<null>" : st->text(c)) + "|";
      }
      rows.push_back(std::move(line));
    }
    std::sort(rows.begin(), rows.end());
    out += table + ":\n";
    for (const std::string& r : rows) out += r + "\n";
  }
  return out;
}

int64_t count(TestDb& t, const std::string& sql) { return t.count(sql); }

// What a call answered: an error value, or success.
struct Outcome {
  bool ok = false;
  std::string text;
  int answered_ok = 0;  // of a run of leads: those answered 200
};

Outcome dispatch_call(TestDb& t, const char* command, const Json& args) {
  Reply r = t.call(command, args);
  return {r.ok, r.text};
}

const std::string kPassport =
    R"({"x_stage":"X2","y_level":"Y2_Risk","m_modality":["M3"],"executor_role":"psychologist",)"
    R"("org_scale":"Individual","topic_tags":["self_harm"]})";
const std::string kRecoveryKey = vault::generate_recovery_key();

Json case_args(const std::string& id) {
  return {{"caseId", id},
          {"taxonomyPassportJson", kPassport},
          {"notesSanitized", "n"},
          {"aliases", Json::array({{{"alias_id", "a-" + id},
                                    {"role", "student"},
                                    {"role_no", 1},
                                    {"real_name", "Ученик " + id}}})}};
}
std::string make_case(TestDb& t, int n) {
  std::string id = "c" + std::to_string(n);
  t.ok("db_insert_case", case_args(id));
  return id;
}
std::string make_ipr(TestDb& t, int n) {
  return t.ok("db_create_ipr", {{"payload", {{"case_id", make_case(t, n)}, {"title", "План"}}}});
}
std::string make_step(TestDb& t, int n) {
  return t.ok("db_add_ipr_step", {{"payload", {{"ipr_id", make_ipr(t, n)}, {"title", "Шаг"}}}});
}
std::string make_request(TestDb& t) {
  return t.ok("db_create_request", {{"payload", {{"source", "teacher"}, {"topic_text", "Ссора"}}}});
}
Json year_task(int n) {
  return {{"title", "Неделя " + std::to_string(n)},
          {"task_kind", "screening"},
          {"school_year", "2025-2026"}};
}
std::string make_task(TestDb& t, int n) {
  return t.ok("db_create_year_plan_task", {{"payload", year_task(n)}});
}
Json subject(const std::string& id) {
  return {{"case_id", id},
          {"case_artifacts_json",
           Json{{"record_kind", "registry_subject"}, {"registry_profile", {{"full_name", id}}}}
               .dump()}};
}

constexpr int kRestored = 3;
// The vault of attempt n: subjects "r<n>-0" ... in this order.
std::string backup_of(int n) {
  std::vector<vault::Subject> subjects;
  for (int i = 0; i < kRestored; ++i) {
    std::string id = "r" + std::to_string(n) + "-" + std::to_string(i);
    subjects.push_back({id, "100", "100", Json{{"full_name", "Имя " + id}}});
  }
  auto payload = vault::serialize_payload(subjects, "1700000000").value();
  return vault::seal(payload, kRecoveryKey).value();
}

// How many of attempt n's subjects are stored, where they must be the
// first ones of the vault, each with its case file.
int64_t restored_prefix(TestDb& t, int n) {
  const std::string like = "'r" + std::to_string(n) + "-%'";
  int64_t k = count(t, "SELECT count(*) FROM cases WHERE case_id LIKE " + like);
  EXPECT_EQ(count(t, "SELECT count(*) FROM case_files WHERE id LIKE " + like), k);
  for (int64_t i = 0; i < k; ++i) {
    EXPECT_EQ(count(t, "SELECT count(*) FROM cases WHERE case_id = 'r" + std::to_string(n) + "-" +
                           std::to_string(i) + "'"),
              1);
  }
  return k;
}

std::string lead_body(const std::string& name) {
  return R"({"name":")" + name + R"(","contact":"+7 900","center_id":"school-12"})";
}
constexpr int kLeadsPerRun = 3;

// A run of three leads, as the inbox server hands them over: ok when all
// were answered 200.
Outcome lead_run(TestDb& t, const Json& args) {
  std::vector<std::string> bodies;
  for (const auto& name : args["names"]) bodies.push_back(lead_body(name.get<std::string>()));
  std::vector<InboxRequest> reqs;
  for (const auto& b : bodies) reqs.push_back({"POST", "/api/inbox", std::nullopt, b, "10.0.0.1"});
  InboxGuards guards;
  Outcome out{true, ""};
  std::span<const InboxRequest> rest(reqs);
  while (!rest.empty()) {
    auto answers = handle_inbox_requests(rest, *t.app.db, guards);
    for (const auto& a : answers) {
      if (a.status == 200) {
        ++out.answered_ok;
        continue;
      }
      if (out.ok) out = {false, a.body};
      // The inbox's answer to a failed insert, or to a failed commit.
      EXPECT_EQ(a.status, 500) << a.body;
      EXPECT_TRUE(a.body.starts_with(R"({"error":"insert lead: )") &&
                  a.body.ends_with(R"(","ok":false})"))
          << a.body;
    }
    rest = rest.subspan(answers.size());
  }
  return out;
}

struct WriteCase {
  const char* command;
  // Stores (on a working disk) what attempt n needs; its arguments.
  std::function<Json(TestDb&, int n)> prepare;
  // Calls it; by default through the dispatcher.
  std::function<Outcome(TestDb&, const Json&)> run = nullptr;
  // Checks what a failed attempt n left, against what was stored before; by
  // default nothing changed.
  std::function<void(TestDb&, int n, const std::string& before, const Outcome&)> after_failure =
      nullptr;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.command; }

std::vector<WriteCase> write_cases() {
  return {
      {"db_insert_case", [](TestDb&, int n) { return case_args("new" + std::to_string(n)); }},
      {"db_insert_registry_subjects",
       [](TestDb&, int n) {
         std::string p = "b" + std::to_string(n) + "-";
         return Json{{"taxonomyPassportJson", kPassport},
                     {"subjects", {subject(p + "0"), subject(p + "1"), subject(p + "2")}}};
       },
       // A batch that a failure stops answers how many it stored, as an
       // error value inside its answer: those are the first, whole.
       [](TestDb& t, const Json& args) {
         Reply r = t.call("db_insert_registry_subjects", args);
         if (!r.ok) return Outcome{false, r.text};
         Json answer = Json::parse(r.text);
         if (!answer.contains("error") || answer["error"].is_null()) return Outcome{true, r.text};
         const std::string first = args["subjects"][0]["case_id"];
         std::string prefix = first.substr(0, first.size() - 1);
         EXPECT_EQ(count(t, "SELECT count(*) FROM cases WHERE case_id LIKE '" + prefix + "%'"),
                   answer["created"].get<int64_t>());
         return Outcome{false, answer["error"].get<std::string>()};
       },
       [](TestDb&, int, const std::string&, const Outcome&) {}},
      {"db_delete_case",
       [](TestDb& t, int n) {
         return Json{{"caseId", make_case(t, n)}};
       }},
      {"db_create_ipr",
       [](TestDb& t, int n) {
         return Json{{"payload", {{"case_id", make_case(t, n)}, {"title", "План"}}}};
       }},
      {"db_update_ipr",
       [](TestDb& t, int n) {
         return Json{{"iprId", make_ipr(t, n)}, {"payload", {{"status", "active"}}}};
       }},
      {"db_add_ipr_step",
       [](TestDb& t, int n) {
         return Json{{"payload", {{"ipr_id", make_ipr(t, n)}, {"title", "Шаг"}}}};
       }},
      {"db_update_ipr_step",
       [](TestDb& t, int n) {
         return Json{{"stepId", make_step(t, n)}, {"payload", {{"status", "completed"}}}};
       }},
      {"db_delete_ipr_step",
       [](TestDb& t, int n) {
         return Json{{"stepId", make_step(t, n)}};
       }},
      {"db_create_request",
       [](TestDb&, int) {
         return Json{{"payload", {{"source", "parent"}, {"topic_text", "Тревога"}}}};
       }},
      {"db_update_request_status",
       [](TestDb& t, int) {
         return Json{{"requestId", make_request(t)},
                     {"payload", {{"status", "closed_without_case"}, {"close_reason", "r"}}}};
       }},
      {"db_convert_request_to_case",
       [](TestDb& t, int) {
         return Json{{"requestId", make_request(t)}, {"casePayload", Json::object()}};
       }},
      {"db_create_referral",
       [](TestDb& t, int n) {
         return Json{
             {"payload",
              {{"case_id", make_case(t, n)}, {"referred_to", "other"}, {"reason_text", "r"}}}};
       }},
      {"db_update_referral_status",
       [](TestDb& t, int n) {
         std::string id = t.ok(
             "db_create_referral",
             {{"payload",
               {{"case_id", make_case(t, n)}, {"referred_to", "other"}, {"reason_text", "r"}}}});
         return Json{{"referralId", id}, {"payload", {{"status", "sent"}, {"notes_local", "n"}}}};
       }},
      {"db_create_year_plan_task",
       [](TestDb&, int n) {
         return Json{{"payload", year_task(n)}};
       }},
      {"db_update_year_plan_task",
       [](TestDb& t, int n) {
         return Json{{"taskId", make_task(t, n)}, {"payload", {{"title", "Другое название"}}}};
       }},
      {"db_delete_year_plan_task",
       [](TestDb& t, int n) {
         return Json{{"taskId", make_task(t, n)}};
       }},
      {"db_save_org_profile",
       [](TestDb&, int n) {
         return Json{{"payload",
                      {{"display_name", "Школа №" + std::to_string(n)},
                       {"isced_level", 2},
                       {"org_kind", "combined_school"},
                       {"education_org_type", "primary"}}}};
       }},
      {"db_save_specialist_profile",
       [](TestDb&, int n) {
         return Json{{"payload",
                      {{"display_name", "Анна"},
                       {"role_text", "педагог-психолог"},
                       {"weekly_contract_minutes", 1800 + n},
                       {"rate_type", "fixed"},
                       {"rate_value", 500}}}};
       }},
      {"terminal_save_config",
       [](TestDb&, int n) {
         return Json{{"input",
                      {{"edition", "ru"},
                       {"mode", "specialist"},
                       {"job_title", "психолог " + std::to_string(n)},
                       {"child_invite_code", "CHILD-1"},
                       {"enabled_modules", Json::object()},
                       {"registry_enabled", true},
                       {"registry_vault_initialized", n % 2 == 0}}}};
       }},
      {"registry_restore_backup",
       [](TestDb&, int n) {
         return Json{{"base64Data", base64_encode(backup_of(n))}, {"recoveryKey", kRecoveryKey}};
       },
       nullptr,
       [](TestDb& t, int n, const std::string&, const Outcome&) {
         const int64_t kept = restored_prefix(t, n);
         Json args{{"base64Data", base64_encode(backup_of(n))}, {"recoveryKey", kRecoveryKey}};
         EXPECT_EQ(t.ok("registry_restore_backup", args),
                   (Json{{"imported", kRestored - kept}, {"skipped", kept}}));
       }},
      {"registry_restore_backup_file",
       [](TestDb& t, int n) {
         const std::string path = (t.dir / ("in" + std::to_string(n) + ".vault.enc")).string();
         EXPECT_TRUE(write_file_atomic(path, backup_of(n)));
         remember_dialog_path(path, DialogUse::open);
         return Json{{"sourcePath", path}, {"recoveryKey", kRecoveryKey}};
       },
       nullptr,
       [](TestDb& t, int n, const std::string&, const Outcome&) { restored_prefix(t, n); }},
      {"inbox lead intake",
       [](TestDb&, int n) {
         Json names = Json::array();
         for (int i = 0; i < kLeadsPerRun; ++i) {
           names.push_back("lead " + std::to_string(n) + "-" + std::to_string(i));
         }
         return Json{{"names", names}};
       },
       lead_run,
       // The leads answered 200 are stored, and only those: a fault that
       // ends the run's transaction answers every lead of it 500; one the
       // engine undoes with its statement (a full disk) only that lead.
       [](TestDb& t, int n, const std::string&, const Outcome& out) {
         EXPECT_EQ(count(t, "SELECT count(*) FROM leads WHERE name LIKE 'lead " +
                                std::to_string(n) + "-%'"),
                   out.answered_ok);
       }},
  };
}

struct FaultKind {
  const char* what;
  int code;
  bool lasting;
  const char* text;  // what the engine says of it
};
constexpr FaultKind kFaults[] = {
    {"an I/O error once", SQLITE_IOERR_WRITE, false, "disk I/O error"},
    {"a full disk once", SQLITE_FULL, false, "database or disk is full"},
    {"an I/O error from then on", SQLITE_IOERR_WRITE, true, "disk I/O error"},
};

// The writes and syncs to fail: the first few (the journal's start), the
// last few (the commit's), and some between, of the `total` one call makes.
std::vector<int> fault_points(int total) {
  std::vector<int> points;
  for (int n : {1, 2, 3, total / 4, total / 2, 3 * total / 4, total - 2, total - 1, total}) {
    if (n >= 1 && std::find(points.begin(), points.end(), n) == points.end()) points.push_back(n);
  }
  std::sort(points.begin(), points.end());
  return points;
}

class DiskFaults : public ::testing::TestWithParam<WriteCase> {
 protected:
  void TearDown() override { forget_dialog_paths(); }
};

TEST_P(DiskFaults, AWriteFailsWholeAndTheNextOneWorks) {
  install_fault_vfs();
  {
    const WriteCase& c = GetParam();
    TestDb t(DbSettings::application);  // connected as an unlock connects
    ASSERT_TRUE(t.store_recovery_key(kRecoveryKey));
    auto run = [&](const Json& args) {
      return c.run ? c.run(t, args) : dispatch_call(t, c.command, args);
    };
    int attempt = 0;
    // How many writes and syncs one call makes, on a working disk.
    arm_disk_fault({1 << 30, SQLITE_IOERR_WRITE, false});
    ASSERT_TRUE(run(c.prepare(t, ++attempt)).ok) << c.command;
    const int total = disk_calls();
    clear_disk_fault();
    ASSERT_GT(total, 0) << c.command;
    for (const FaultKind& fault : kFaults) {
      int faulted = 0;
      for (int nth : fault_points(total)) {
        SCOPED_TRACE(std::string(c.command) + ", " + fault.what + " at write " +
                     std::to_string(nth) + " of " + std::to_string(total));
        const int n = ++attempt;
        const Json args = c.prepare(t, n);
        const std::string before = everything(t);
        arm_disk_fault({nth, fault.code, fault.lasting});
        const Outcome out = run(args);
        if (clear_disk_fault() == 0) {
          // This call needed fewer writes than the first (its pages lay otherwise).
          EXPECT_TRUE(out.ok) << out.text;
          continue;
        }
        ++faulted;
        EXPECT_FALSE(out.ok) << out.text;
        EXPECT_NE(out.text.find(fault.text), std::string::npos) << out.text;
        if (c.after_failure) {
          c.after_failure(t, n, before, out);
        } else {
          EXPECT_EQ(everything(t), before);
        }
        // The disk works again: the next write succeeds.
        const Outcome next = run(c.prepare(t, ++attempt));
        EXPECT_TRUE(next.ok) << next.text;
        EXPECT_FALSE(t.conn().in_transaction());
      }
      EXPECT_GE(faulted, 3) << c.command << " under " << fault.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTransactionalWrite, DiskFaults, ::testing::ValuesIn(write_cases()),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                           std::string name = info.param.command;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// A lead run begins by forgetting the stored minutes older than a day;
// when that deletion meets the fault and the engine ends the transaction,
// the run's leads are answered 500 and nothing changes.
TEST(DiskFaults, ALeadRunWhosePruningMeetsTheFaultStoresNothing) {
  install_fault_vfs();
  TestDb t(DbSettings::application);
  t.exec("INSERT INTO lead_minutes (minute, bytes) VALUES (1, 100), (2, 200)");
  const std::string before = everything(t);
  const Json args{{"names", {"a", "b"}}};
  arm_disk_fault({1, SQLITE_IOERR_WRITE, false});
  const Outcome out = lead_run(t, args);
  ASSERT_GT(clear_disk_fault(), 0);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.answered_ok, 0);
  EXPECT_EQ(everything(t), before);
  EXPECT_TRUE(lead_run(t, args).ok);
  EXPECT_EQ(count(t, "SELECT count(*) FROM leads"), 2);
  EXPECT_EQ(count(t, "SELECT count(*) FROM lead_minutes WHERE minute < 3"), 0);
}

// The helpers' own promise, for work that ignores a failed statement and
// writes on: once the engine has ended the transaction, nothing more is
// committed, the helper answers an error, and the connection is usable.
TEST(TransactionHelpers, WorkThatWritesOnAfterTheEngineEndedItStoresNothing) {
  install_fault_vfs();
  TestDb t(DbSettings::application);
  t.exec("CREATE TABLE notes (text TEXT NOT NULL)");
  auto insert = [&](const char* text) {
    auto st = t.conn().prepare("INSERT INTO notes (text) VALUES (?1)");
    if (!st) return Status(std::unexpected(st.error()));
    st->bind(1, text);
    return st->exec();
  };
  struct Case {
    const char* what;
    std::function<Status()> work;
    std::string error;
  };
  const Case cases[] = {
      {"a statement after the failed one",
       [&]() -> Status {
         arm_disk_fault({1, SQLITE_IOERR_WRITE, false});
         EXPECT_FALSE(insert("failed"));
         clear_disk_fault();
         EXPECT_FALSE(t.conn().in_transaction());
         EXPECT_FALSE(insert("written on"));  // would commit on its own
         return {};
       },
       "sqlite tx commit failed: cannot commit - no transaction is active"},
      {"a savepoint after the failed one",
       [&]() -> Status {
         arm_disk_fault({1, SQLITE_IOERR_WRITE, false});
         EXPECT_FALSE(in_savepoint(t.conn(), [&] { return insert("failed"); }));
         clear_disk_fault();
         return in_savepoint(t.conn(), [&] { return insert("written on"); });
       },
       "sqlite tx begin failed: no transaction is open"},
      {"the failure itself, answered",
       [&]() -> Status {
         arm_disk_fault({1, SQLITE_FULL, true});
         auto r = insert("failed");
         clear_disk_fault();
         return r;
       },
       "database or disk is full"},
  };
  for (const Case& c : cases) {
    auto r = in_transaction(t.conn(), c.work);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error(), c.error) << c.what;
    EXPECT_FALSE(t.conn().in_transaction()) << c.what;
    EXPECT_EQ(t.count("SELECT count(*) FROM notes"), 0) << c.what;
  }
  ASSERT_TRUE(in_transaction(t.conn(), [&] { return insert("later"); }));
  EXPECT_EQ(t.count("SELECT count(*) FROM notes"), 1);
}

}  // namespace
}  // namespace kovrel::testing

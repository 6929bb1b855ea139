// The outgoing guard's read of a profile's people on the back end:
// db_list_people_sources page by page (200 cases a page, each page's cursor
// the last case's id) against its floor, a plain read of the same rows (the
// same statements stepped to their ends, every column read, nothing
// written); and, for comparison, the four per-case commands the page called
// before (db_list_case_aliases_local, db_get_case_artifacts, db_list_iprs,
// db_list_session_records) for every case, against the same floor.
//
// One encrypted database per size (1,000 and 10,000 cases), seeded once per
// run and removed at its end. Each case has two participants and a 4 KB
// artifacts text; every other case a plan with a participant card, every
// third two visit records. Floor and command alternate (a warm-up pair,
// then 7 pairs); the ratio is the median of the pairs' own ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "interleaved.h"
#include "lib/dispatch.h"
#include "support/test_db.h"

namespace {

using namespace kovrel;

void must(const db::Status& s) {
  if (!s) throw std::runtime_error(s.error());
}

std::string artifacts_of(int i) {
  std::string notes;
  while (notes.size() < 4000) notes += "Наблюдения и заметки по делу. ";
  Json doc = {{"record_kind", "registry_subject"},
              {"situation_title", "Карточка " + std::to_string(i)},
              {"registry_profile",
               {{"full_name", "Субъект Номер" + std::to_string(i)},
                {"birth_date", "2014-03-01"},
                {"phone", "+7 900 " + std::to_string(1000000 + i)},
                {"email", "s" + std::to_string(i) + "@example.invalid"},
                {"contact_person", "Родитель " + std::to_string(i)},
                {"notes", notes}}}};
  return doc.dump();
}

struct Fixture {
  testing::TestDb t{testing::DbSettings::application};
  std::vector<std::string> case_ids;

  explicit Fixture(int cases) {
    db::Connection& c = t.conn();
    must(c.exec("BEGIN"));
    auto prepare = [&](const char* sql) { return c.prepare(sql).value(); };
    auto ins_case = prepare(
        "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, executor_role, "
        "org_scale, created_at, updated_at, case_artifacts_json) VALUES (?1, ?1, 'X2', 'Y1', "
        "'[]', 'psychologist', 'Individual', ?2, ?2, ?3)");
    auto ins_file = prepare(
        "INSERT INTO case_files (id, opened_at, status, locale, lead_specialist_id, notes_local) "
        "VALUES (?1, '1', 'active', 'ru', 1, '')");
    auto ins_alias = prepare(
        "INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, created_at) "
        "VALUES (?1, ?2, ?3, 1, ?4, '1')");
    auto ins_plan = prepare(
        "INSERT INTO iprs (id, case_id, title, artifacts_json, created_at, updated_at) "
        "VALUES (?1, ?2, 'План', ?3, '1', '1')");
    auto ins_visit = prepare(
        "INSERT INTO session_records (record_id, case_id, session_no, content_json, "
        "recorded_at, created_at) VALUES (?1, ?2, ?3, ?4, '1', '1')");
    const std::string card =
        R"({"contact_sed":{"demographics":{"birthDate":"2012-04-01","phone":"+7 916 2000000",)"
        R"("parents":"Петрова Анна Сергеевна, мать"},"actions":[{"executor":"Кузнецов И. П."}]}})";
    const std::string visit =
        R"({"format":"consultation_session_v1","goal":"Тревога","pair":{"coParticipant":)"
        R"("супруг, Петров А. В."}})";
    for (int i = 0; i < cases; ++i) {
      char id[32];
      std::snprintf(id, sizeof id, "case-%06d", (i * 7919) % cases);  // not in id order
      case_ids.push_back(id);
      const std::string n = std::to_string(i);
      ins_file.reset();
      ins_file.bind(1, case_ids.back());
      must(ins_file.exec());
      ins_case.reset();
      ins_case.bind(1, case_ids.back()).bind(2, std::to_string(1700000000 + i));
      ins_case.bind(3, artifacts_of(i));
      must(ins_case.exec());
      for (const char* role : {"student", "parent"}) {
        ins_alias.reset();
        ins_alias.bind(1, case_ids.back() + role).bind(2, case_ids.back()).bind(3, role);
        ins_alias.bind(4, std::string(role) + " Номер" + n);
        must(ins_alias.exec());
      }
      if (i % 2 == 0) {
        ins_plan.reset();
        ins_plan.bind(1, case_ids.back() + "-plan").bind(2, case_ids.back()).bind(3, card);
        must(ins_plan.exec());
      }
      for (int k = 1; i % 3 == 0 && k <= 2; ++k) {
        ins_visit.reset();
        ins_visit.bind(1, case_ids.back() + "-v" + std::to_string(k)).bind(2, case_ids.back());
        ins_visit.bind(3, k).bind(4, visit);
        must(ins_visit.exec());
      }
    }
    must(c.exec("COMMIT"));
  }

  // As the command bridge answers: the text is sent, its buffer handed back.
  std::string call(std::string_view name, const Json& args) {
    auto r = dispatch(Call{name, &args, t.app});
    if (!r || !r->ok) throw std::runtime_error(std::string(name) + ": " + (r ? r->text : ""));
    return std::move(r->text);
  }
};

std::map<int, std::unique_ptr<Fixture>> g_fixtures;
Fixture& fixture(int cases) {
  auto& f = g_fixtures[cases];
  if (!f) f = std::make_unique<Fixture>(cases);
  return *f;
}

size_t step_all(sqlite3_stmt* st) {
  size_t bytes = 0;
  const int cols = sqlite3_column_count(st);
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < cols; ++c) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
    }
  }
  return bytes;
}

// The rows the command reads, by the same statements, in one read
// transaction, with nothing written.
bool floor_read(Fixture& f) {
  sqlite3* db = f.t.conn().raw();
  auto prepare = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
  };
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* cases = prepare("SELECT case_id, case_artifacts_json FROM cases ORDER BY case_id");
  sqlite3_stmt* parts[] = {
      prepare("SELECT role, role_no, real_name FROM pd_aliases WHERE case_id = ?1 "
              "ORDER BY role, role_no"),
      prepare("SELECT artifacts_json FROM iprs WHERE case_id = ?1 ORDER BY updated_at DESC, id"),
      prepare("SELECT content_json FROM session_records WHERE case_id = ?1 "
              "ORDER BY session_no ASC, recorded_at ASC")};
  size_t bytes = 0;
  while (sqlite3_step(cases) == SQLITE_ROW) {
    const auto* id = sqlite3_column_text(cases, 0);
    bytes += static_cast<size_t>(sqlite3_column_bytes(cases, 1));
    benchmark::DoNotOptimize(sqlite3_column_text(cases, 1));
    for (sqlite3_stmt* st : parts) {
      sqlite3_reset(st);
      sqlite3_bind_text(st, 1, reinterpret_cast<const char*>(id), -1, SQLITE_TRANSIENT);
      bytes += step_all(st);
    }
  }
  for (sqlite3_stmt* st : parts) sqlite3_finalize(st);
  sqlite3_finalize(cases);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  benchmark::DoNotOptimize(bytes);
  return bytes > 0;
}

// Every page through the dispatcher, each page's cursor taken from the end
// of its answer (the answer itself is the page's to parse).
bool paged_road(Fixture& f, int& pages) {
  static constexpr std::string_view kCursor = "\"next_after_case_id\":";
  Json args = {{"limit", 200}};
  for (pages = 1;; ++pages) {
    std::string text = f.call("db_list_people_sources", args);
    const size_t at = text.rfind(kCursor);
    if (at == std::string::npos) return false;
    Json next = Json::parse(
        std::string_view(text).substr(at + kCursor.size(), text.size() - 1 - at - kCursor.size()));
    json_writer::recycle_answer(std::move(text));
    if (next.is_null()) return true;
    args["afterCaseId"] = std::move(next);
  }
}

// The four per-case commands for every case, as the page called them.
bool per_case_road(Fixture& f) {
  static const char* const kCommands[] = {"db_list_case_aliases_local", "db_get_case_artifacts",
                                          "db_list_iprs", "db_list_session_records"};
  for (const auto& id : f.case_ids) {
    const Json args = {{"caseId", id}};
    for (const char* name : kCommands) json_writer::recycle_answer(f.call(name, args));
  }
  return true;
}

void BM_PeopleSourcesPaged(benchmark::State& s) {
  Fixture& f = fixture(static_cast<int>(s.range(0)));
  int pages = 0;
  bench::interleaved(
      s, [&] { return floor_read(f); }, [&] { return paged_road(f, pages); });
  s.counters["pages"] = pages;
}

void BM_PerCaseCommands(benchmark::State& s) {
  Fixture& f = fixture(static_cast<int>(s.range(0)));
  bench::interleaved(
      s, [&] { return floor_read(f); }, [&] { return per_case_road(f); });
}

constexpr int kPairs = 7;
BENCHMARK(BM_PeopleSourcesPaged)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerCaseCommands)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The spreadsheet import's back end: 5,000 new registry subjects sent as the
// page sends them (five db_insert_registry_subjects of 1,000, each call's JSON
// text parsed as the bridge parses it), against its floor, the same inserts
// (the case row and its case file, the same values, the same triggers) run
// by statements prepared once in one transaction.
//
// The profile is opened as an unlock opens it (db::open_database: the key
// derived from a password, foreign keys, the application's page cache,
// migrations) and holds 10,000 registry subjects before the first pair.
// Floor and command alternate (a warm-up pair, then 9 pairs), each pair
// adding its people to the same file; the ratio is the median of the pairs'
// own ratios. After each pair, untimed against the ratio, the same inserts
// committed once per 1,000 (`batched_floor`): what the batches' commits cost.
//
// /1: the ids the page gives an import, one run per batch (uuidRun);
// /0: a random UUID each, as the page gave them before, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ids.h"
#include "core/json.h"
#include "db/keyed_open.h"
#include "interleaved.h"
#include "lib/cases/schema_functions.h"
#include "lib/dispatch.h"
#include "support/temp_dir.h"

namespace {

using namespace kovrel;

constexpr int kPeople = 5000;
constexpr int kBatch = 1000;
constexpr const char* kPassport =
    R"({"x_stage":"X1_Intake","y_level":"Y1_Normal","m_modality":[],)"
    R"("executor_role":"psychologist","org_scale":"Individual","topic_tags":[]})";

void must(const Status& s) {
  if (!s) throw std::runtime_error(s.error());
}

// The first artifacts of an imported person, as the page builds them.
std::string artifacts_of(int n) {
  std::string name = "Импорт Человек " + std::to_string(n);
  std::string cls = std::to_string(1 + n % 11) + "А";
  int age = 10 + n % 8;
  Json doc = {{"record_kind", "registry_subject"},
              {"situation_title", name + " · " + cls + " · " + std::to_string(age) + " лет"},
              {"situation_kind", "student_support"},
              {"registry_profile",
               {{"full_name", name},
                {"gender", "female"},
                {"age_years", age},
                {"grade_class", cls},
                {"birth_date", "2014-03-01"},
                {"phone", "+7 900 " + std::to_string(1000000 + n)},
                {"email", "p" + std::to_string(n) + "@example.invalid"},
                {"address", ""},
                {"contact_person", ""},
                {"notes", "Заметка " + std::to_string(n)}}},
              {"updated_at", "2026-12-16T10:00:00.000Z"}};
  return doc.dump();
}

// The ids of one batch as the page makes them (uuidRun in web/common/ids.js):
// one random UUID whose last twelve hex digits count on from their value.
std::vector<std::string> id_run(size_t count) {
  std::string base = new_id();
  uint64_t start = std::stoull(base.substr(24), nullptr, 16);
  std::vector<std::string> ids;
  for (size_t i = 0; i < count; ++i) {
    char tail[13];
    std::snprintf(tail, sizeof tail, "%012llx",
                  static_cast<unsigned long long>((start + i) & 0xFFFFFFFFFFFFull));
    ids.push_back(base.substr(0, 24) + tail);
  }
  return ids;
}

struct Fixture {
  testing::TempDir dir;
  AppHandle app;
  bool runs;     // ids in runs (id_run) rather than each at random
  int next = 0;  // the number of the next person made

  explicit Fixture(bool id_runs) : runs(id_runs) {
    app.data_dir_override = dir.path();
    auto opened = db::open_database(dir / "cases.sqlite", "bench-пароль-2026", schema_functions());
    if (!opened) throw std::runtime_error(db::display(opened.error()));
    app.db->db.emplace(std::move(*opened));
    for (const std::string& call : calls(10000)) send(call);
  }

  Connection& conn() { return app.db->db->conn; }

  std::vector<std::string> batch_ids() {
    if (runs) return id_run(kBatch);
    std::vector<std::string> ids;
    for (int i = 0; i < kBatch; ++i) ids.push_back(new_id());
    return ids;
  }

  // The import's calls for `people` new people, as the bridge receives them.
  std::vector<std::string> calls(int people) {
    std::vector<std::string> out;
    for (int i = 0; i < people; i += kBatch) {
      Json subjects = Json::array();
      std::vector<std::string> ids = batch_ids();
      for (int j = i; j < std::min(people, i + kBatch); ++j) {
        subjects.push_back(
            {{"case_id", ids[j - i]}, {"case_artifacts_json", artifacts_of(next++)}});
      }
      out.push_back(Json({{"taxonomyPassportJson", kPassport}, {"subjects", subjects}}).dump());
    }
    return out;
  }

  void send(const std::string& text) {
    Json args = Json::parse(text);
    auto r = dispatch(Call{"db_insert_registry_subjects", &args, app});
    if (!r || !r->ok) throw std::runtime_error("import: " + (r ? r->text : std::string()));
    if (Json::parse(r->text)["created"] != kBatch) throw std::runtime_error("import: " + r->text);
  }

  // The floor's rows: {case_id, artifacts} of `people` new people.
  std::vector<std::pair<std::string, std::string>> rows(int people) {
    std::vector<std::pair<std::string, std::string>> out;
    std::vector<std::string> ids;
    for (int i = 0; i < people; ++i) {
      if (i % kBatch == 0) ids = batch_ids();
      out.emplace_back(ids[i % kBatch], artifacts_of(next++));
    }
    return out;
  }

  // The same two inserts a subject costs, prepared once, in one transaction
  // (or in one transaction per `per_commit` people).
  void floor(const std::vector<std::pair<std::string, std::string>>& people,
             size_t per_commit = SIZE_MAX) {
    Connection& c = conn();
    must(c.exec("BEGIN DEFERRED"));
    auto ins_case = c.prepare(
                         "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                         "executor_role, org_scale, topic_tags, passport_json, notes_sanitized, "
                         "created_at, updated_at, case_artifacts_json) VALUES (?1, ?2, ?3, ?4, "
                         "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                        .value();
    auto ins_file = c.prepare(
                         "INSERT INTO case_files (id, opened_at, archived_at, status, locale, "
                         "lead_specialist_id, primary_task_kind, notes_local) VALUES (?1, ?2, "
                         "NULL, 'active', 'ru', 1, ?3, ?4)")
                        .value();
    const std::string now = now_unix_text();
    size_t done = 0;
    for (const auto& [id, artifacts] : people) {
      if (done > 0 && done % per_commit == 0) {
        must(c.exec("COMMIT"));
        must(c.exec("BEGIN DEFERRED"));
      }
      ++done;
      ins_case.reset();
      ins_case.bind(1, id).bind(2, id).bind(3, "X1_Intake").bind(4, "Y1_Normal").bind(5, "[]");
      ins_case.bind(6, "psychologist").bind(7, "Individual").bind(8, "[]").bind(9, kPassport);
      ins_case.bind(10, "").bind(11, now).bind(12, now).bind(13, artifacts);
      must(ins_case.exec());
      ins_file.reset();
      ins_file.bind(1, id).bind(2, now).bind(3, "other").bind(4, "");
      must(ins_file.exec());
    }
    must(c.exec("COMMIT"));
  }
};

// As bench::interleaved, with each pair's input (new ids, artifacts texts,
// the calls' JSON text) made before the pair, untimed.
void BM_ImportOverOneTransaction(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  Fixture f(state.range(0) == 1);
  // The same inserts committed once per batch, to show what the commits cost.
  std::vector<double> batched_ms;
  auto pair = [&](std::vector<double>* floor_ms, std::vector<double>* work_ms) {
    auto rows = f.rows(kPeople);
    auto calls = f.calls(kPeople);
    auto batched = f.rows(kPeople);
    auto t0 = Clock::now();
    f.floor(rows);
    auto t1 = Clock::now();
    for (const std::string& call : calls) f.send(call);
    auto t2 = Clock::now();
    f.floor(batched, kBatch);
    auto t3 = Clock::now();
    if (floor_ms) {
      floor_ms->push_back(ms(t1 - t0)), work_ms->push_back(ms(t2 - t1));
      batched_ms.push_back(ms(t3 - t2));
    }
    return std::chrono::duration<double>(t2 - t1).count();
  };
  pair(nullptr, nullptr);  // warm-up
  std::vector<double> floor_ms, work_ms, ratio;
  for (auto _ : state) {
    state.SetIterationTime(pair(&floor_ms, &work_ms));
    ratio.push_back(work_ms.back() / floor_ms.back());
  }
  state.counters["floor_min_ms"] = bench::minimum(floor_ms);
  state.counters["floor_median_ms"] = bench::median(floor_ms);
  state.counters["floor_max_ms"] = *std::max_element(floor_ms.begin(), floor_ms.end());
  state.counters["work_min_ms"] = bench::minimum(work_ms);
  state.counters["work_median_ms"] = bench::median(work_ms);
  state.counters["work_max_ms"] = *std::max_element(work_ms.begin(), work_ms.end());
  state.counters["batched_floor_median_ms"] = bench::median(batched_ms);
  state.counters["ratio_min"] = bench::minimum(ratio);
  state.counters["ratio_median"] = bench::median(ratio);
  state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
}
BENCHMARK(BM_ImportOverOneTransaction)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

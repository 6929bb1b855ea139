// Case work commands through the dispatcher against the bare query that
// reads the same rows (a sqlite3_step loop over the same statement text).
//
// Two encrypted databases, each seeded once per run and removed at its end:
// 10,000 cases with 3 participants and a 20 KB artifacts text each, 1,000,
// then 10,000 and then 100,000 reception requests; and 100,000 cases with one
// participant and a 20 KB artifacts text each (2 GB), for the case list at
// scale.
//
// Each figure alternates bare query and command (A B A B ...) in the same
// run, discards the first pair as a warm-up and reports the minimum and
// median of each side and the median of the per-pair ratios (each pair's
// command time over its own bare time). The bare side of a list is a plain
// read of the rows the command reads: the same statement stepped to its end.
// Peak memory growth is measured once per command in a forked child, with
// no answer buffer kept from earlier calls (the cold case).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bare_read.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "lib/dispatch.h"
#include "measure.h"
#include "support/test_db.h"

namespace {

using namespace kovrel;
using bench::min_median;
using bench::peak_growth_mib;
using bench::read_all;
using bench::seconds_of;

// Large buffers come from, and go back to, the system, so resident size
// follows what is live.
const bool kFixedMmapThreshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;

void must(const Status& s) {
  if (!s) throw std::runtime_error(s.error());
}

// About `bytes` of artifacts as the page writes them: title and kind, AI
// analyses in Russian and English.
std::string artifacts_text(int n, size_t bytes) {
  Json doc = {{"situation_kind", "conflict"}, {"updated_at", "2026-01-01T10:00:00Z"}};
  std::string note =
      "Ученик испытывает трудности в общении со сверстниками; the pupil avoids group work. ";
  size_t per = bytes / 8;
  for (int k = 0; k < 8; ++k) {
    std::string text;
    while (text.size() + note.size() < per) text += note;
    doc["ai_analyses"].push_back({{"kind", "summary"}, {"text", text}, {"score", 0.5 + k}});
  }
  doc["situation_title"] = "Ситуация № " + std::to_string(n);
  return doc.dump();
}

// The same text for each case with its own number in the title, built once.
std::string artifacts_for(int n, size_t bytes) {
  static const std::string kMark = "Ситуация № 0\"";
  static size_t built_for = 0;
  static std::string text;
  if (built_for != bytes) text = artifacts_text(0, bytes), built_for = bytes;
  std::string out = text;
  out.replace(out.find(kMark), kMark.size(), "Ситуация № " + std::to_string(n) + "\"");
  return out;
}

struct Seed {
  int cases, participants;
  size_t artifacts_bytes;
  int requests;
};

struct Fixture {
  testing::TestDb t{testing::DbSettings::application};
  std::vector<std::string> case_ids;

  explicit Fixture(const Seed& seed) {
    Connection& c = t.conn();
    must(c.exec("BEGIN"));
    auto ins_case = c.prepare(
                         "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                         "executor_role, org_scale, topic_tags, passport_json, notes_sanitized, "
                         "created_at, updated_at, case_artifacts_json) VALUES (?1, ?1, 'X2', "
                         "'Y2_Risk', '[\"M4\"]', 'psychologist', 'Individual', '[]', '{}', 'n', "
                         "?2, ?2, ?3)")
                        .value();
    auto ins_alias = c.prepare(
                          "INSERT INTO pd_aliases (alias_id, case_id, role, role_no, real_name, "
                          "created_at) VALUES (?1, ?2, ?3, ?4, 'Имя Фамилия', '1')")
                         .value();
    for (int i = 0; i < seed.cases; ++i) {
      std::string id = new_id();
      case_ids.push_back(id);
      ins_case.reset();
      ins_case.bind(1, id).bind(2, std::to_string(1700000000 + i));
      ins_case.bind(3, artifacts_for(i, seed.artifacts_bytes));
      must(ins_case.exec());
      for (int a = 0; a < seed.participants; ++a) {
        ins_alias.reset();
        ins_alias.bind(1, new_id()).bind(2, id).bind(3, a == 0 ? "student" : "parent").bind(4, a);
        must(ins_alias.exec());
      }
    }
    must(c.exec("COMMIT"));
    add_requests(seed.requests);
  }

  void add_requests(int n) {
    Connection& c = t.conn();
    must(c.exec("BEGIN"));
    auto ins_req = c.prepare(
                        "INSERT INTO request_log (id, received_at, week_bucket, source, "
                        "subject_shadow_id, topic_text, urgency, status, notes_local) VALUES "
                        "(?1, ?2, '2023-W46', ?3, 'shadow', ?4, ?5, ?6, '')")
                       .value();
    const char* sources[] = {"parent", "teacher", "student", "other"};
    const char* urgencies[] = {"normal", "high", "crisis"};
    const char* statuses[] = {"open", "in_triage", "converted_to_case", "closed_without_case"};
    for (int i = requests; i < requests + n; ++i) {
      ins_req.reset();
      ins_req.bind(1, new_id()).bind(2, std::to_string(1700000000 + i * 60));
      ins_req.bind(3, sources[i % 4])
          .bind(4, "Обращение о конфликте в классе " + std::to_string(i));
      ins_req.bind(5, urgencies[i % 3]).bind(6, statuses[i % 4]);
      must(ins_req.exec());
    }
    must(c.exec("COMMIT"));
    requests += n;
  }

  Reply call(std::string_view name, const Json& args = Json::object()) {
    auto r = dispatch(Call{name, &args, t.app});
    if (!r || !r->ok) throw std::runtime_error(std::string(name) + ": " + (r ? r->text : ""));
    return std::move(*r);
  }
  // As the command bridge and kovrel-invoke call: the answer is sent, then
  // its buffer handed back for the next long answer.
  void send(std::string_view name, const Json& args = Json::object()) {
    Reply r = call(name, args);
    benchmark::DoNotOptimize(r.text.data());
    json_writer::recycle_answer(std::move(r.text));
  }

  int requests = 0;
};

// Built on first use; removed, with its folder, when the run ends.
std::unique_ptr<Fixture> g_work, g_large;
Fixture& work() {
  if (!g_work) g_work = std::make_unique<Fixture>(Seed{10000, 3, 20000, 1000});
  return *g_work;
}
Fixture& large() {
  if (!g_large) g_large = std::make_unique<Fixture>(Seed{100000, 1, 20000, 0});
  return *g_large;
}

// Runs the bare query once: prepare, bind, step through every row, finalize.
template <class Bind>
void bare_query(Fixture& f, const std::string& sql, Bind&& bind) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(f.t.conn().raw(), sql.c_str(), -1, &st, nullptr);
  bind(st);
  benchmark::DoNotOptimize(read_all(st));
  sqlite3_finalize(st);
}
void bare_query(Fixture& f, const std::string& sql) {
  bare_query(f, sql, [](sqlite3_stmt*) {});
}

// Bare run and command alternate; the first pair is a warm-up. The reported
// iteration time is the command's.
template <class Bare, class Command>
void compare(benchmark::State& state, Bare&& bare, Command&& command) {
  std::vector<double> bare_s, command_s, ratio;
  bool warm = false;
  for (auto _ : state) {
    double b = seconds_of(bare);
    double c = seconds_of(command);
    state.SetIterationTime(c);
    if (!warm) {
      warm = true;
      continue;
    }
    bare_s.push_back(b);
    command_s.push_back(c);
    ratio.push_back(c / b);
  }
  if (ratio.empty()) return;
  min_median(state, "bare_ms", bare_s, 1e3);
  min_median(state, "command_ms", command_s, 1e3);
  std::sort(ratio.begin(), ratio.end());
  state.counters["ratio_median"] = ratio[ratio.size() / 2];
}

// What the case list reads: its label rows in the list's order, with each
// case's participant count.
const std::string kSummariesSql =
    "SELECT l.case_id, l.title, l.y_level, l.x_stage, l.created_at, l.updated_at, "
    "l.participant_count, l.kind, l.record_kind, "
    "l.person_name_json FROM case_labels l "
    "ORDER BY l.updated_at DESC, l.created_at DESC, l.case_rowid";

const std::string kRequestColumns =
    "SELECT id, received_at, week_bucket, source, subject_shadow_id, topic_text, urgency, "
    "status, case_id, closed_at, close_reason, notes_local FROM request_log";

// Peak growth of one call with no kept answer buffer (the first long answer
// after a start).
double cold_peak_growth(Fixture& f, std::string_view name) {
  for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(json_writer::answer_buffer(0));
  return peak_growth_mib([&] {
    Reply r = f.call(name);
    benchmark::DoNotOptimize(r);
  });
}

void case_summaries(benchmark::State& s, Fixture& f) {
  compare(
      s, [&] { bare_query(f, kSummariesSql); }, [&] { f.send("db_list_case_summaries"); });
  size_t answer = f.call("db_list_case_summaries").text.size();
  s.counters["answer_MiB"] = answer / 1048576.0;
  s.counters["peak_growth_MiB"] = cold_peak_growth(f, "db_list_case_summaries");
  s.counters["bare_peak_growth_MiB"] = peak_growth_mib([&] { bare_query(f, kSummariesSql); });
  s.counters["growth_per_answer"] = s.counters["peak_growth_MiB"] / s.counters["answer_MiB"];
}
void BM_CaseSummaries10k(benchmark::State& s) { case_summaries(s, work()); }
void BM_CaseSummaries100k(benchmark::State& s) { case_summaries(s, large()); }

// The person cards (every case that is not a situation; all of them here)
// against the same plain read.
void BM_PersonCards10k(benchmark::State& s) {
  Fixture& f = work();
  compare(
      s, [&] { bare_query(f, kSummariesSql); }, [&] { f.send("db_list_person_cards"); });
}

// Further pairs of the bare read and the command with no kept answer buffer
// (every call the first long answer after a start): counters
// cold_command_ms and cold_ratio_median.
template <class Bare>
void compare_cold(benchmark::State& s, Fixture& f, Bare&& bare, std::string_view name) {
  std::vector<double> command_s, ratio;
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(json_writer::answer_buffer(0));
    double b = seconds_of(bare);
    double c = seconds_of([&] { benchmark::DoNotOptimize(f.call(name).text.data()); });
    if (i == 0) continue;
    command_s.push_back(c);
    ratio.push_back(c / b);
  }
  min_median(s, "cold_command_ms", command_s, 1e3);
  std::sort(ratio.begin(), ratio.end());
  s.counters["cold_ratio_median"] = ratio[ratio.size() / 2];
}

void requests(benchmark::State& s, int rows) {
  Fixture& f = work();
  if (f.requests < rows) f.add_requests(rows - f.requests);
  auto bare = [&] { bare_query(f, kRequestColumns + " ORDER BY received_at DESC, id"); };
  compare(s, bare, [&] { f.send("db_list_requests"); });
  compare_cold(s, f, bare, "db_list_requests");
  s.counters["answer_MiB"] = f.call("db_list_requests").text.size() / 1048576.0;
  s.counters["peak_growth_MiB"] = cold_peak_growth(f, "db_list_requests");
}
void BM_Requests1k(benchmark::State& s) { requests(s, 1000); }
void BM_Requests10k(benchmark::State& s) { requests(s, 10000); }
void BM_Requests100k(benchmark::State& s) { requests(s, 100000); }

// Two statuses, two urgencies and a receipt time: about 28 % of the rows.
void BM_RequestsFiltered100k(benchmark::State& s) {
  Fixture& f = work();
  if (f.requests < 100000) f.add_requests(100000 - f.requests);
  static const std::string sql =
      kRequestColumns +
      " WHERE status IN (?1, ?2) AND urgency IN (?3, ?4) AND CAST(received_at AS INTEGER) >= ?5 "
      "ORDER BY received_at DESC, id";
  static const Json args = {{"filter",
                             {{"statuses", {"open", "in_triage"}},
                              {"urgencies", {"high", "crisis"}},
                              {"received_after", "1701000000"}}}};
  compare(
      s,
      [&] {
        bare_query(f, sql, [](sqlite3_stmt* st) {
          const char* texts[] = {"open", "in_triage", "high", "crisis"};
          for (int i = 0; i < 4; ++i) sqlite3_bind_text(st, i + 1, texts[i], -1, SQLITE_STATIC);
          sqlite3_bind_int64(st, 5, 1701000000);
        });
      },
      [&] { f.send("db_list_requests", args); });
}

// Every case's artifacts in turn, one call per case; the bare side keeps one
// prepared statement for all 10,000 lookups.
void BM_CaseArtifactsEach(benchmark::State& s) {
  Fixture& f = work();
  std::vector<Json> args;
  for (const auto& id : f.case_ids) args.push_back({{"caseId", id}});
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(f.t.conn().raw(),
                     "SELECT case_artifacts_json FROM cases WHERE case_id = ?1 LIMIT 1", -1, &st,
                     nullptr);
  compare(
      s,
      [&] {
        for (const auto& id : f.case_ids) {
          sqlite3_reset(st);
          sqlite3_bind_text(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
          benchmark::DoNotOptimize(read_all(st));
        }
      },
      [&] {
        for (const Json& a : args) f.call("db_get_case_artifacts", a);
      });
  sqlite3_finalize(st);
}

// Each figure: a warm-up pair and 7 measured pairs.
constexpr int kPairs = 8;
BENCHMARK(BM_CaseSummaries10k)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersonCards10k)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Requests1k)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Requests10k)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Requests100k)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestsFiltered100k)
    ->UseManualTime()
    ->Iterations(kPairs)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseArtifactsEach)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseSummaries100k)->UseManualTime()->Iterations(kPairs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Case work commands through the dispatcher against the bare query that
// reads the same rows (a sqlite3_step loop over the same statement text), on
// one encrypted database of 10,000 cases (3 participants and a 20 KB
// artifacts text each) and 100,000 reception requests.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/ids.h"
#include "lib/dispatch.h"
#include "support/test_db.h"

namespace {

using namespace kovrel;

constexpr int kCases = 10000;
constexpr int kRequests = 100000;

void must(const db::Status& s) {
  if (!s) throw std::runtime_error(s.error());
}

// Roughly 20 KB of artifacts as the page writes them: title and kind, expert
// notes per participant, AI analyses in Russian and English.
std::string artifacts_for(int n) {
  static const Json base = [] {
    Json doc = {{"situation_kind", "conflict"}, {"updated_at", "2026-01-01T10:00:00Z"}};
    std::string note =
        "Ученик испытывает трудности в общении со сверстниками; the pupil avoids group work. ";
    for (int k = 0; k < 8; ++k) {
      std::string text;
      while (text.size() < 2300) text += note;
      doc["ai_analyses"].push_back({{"kind", "summary"}, {"text", text}, {"score", 0.5 + k}});
    }
    doc["links"] = {{{"title", "ссылка"}, {"url", "https://example.org/a?b=c"}}};
    return doc;
  }();
  Json doc = base;
  doc["situation_title"] = "Ситуация № " + std::to_string(n);
  return doc.dump();
}

struct Fixture {
  testing::TestDb t;
  std::vector<std::string> case_ids;

  Fixture() {
    db::Connection& c = t.conn();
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
    for (int i = 0; i < kCases; ++i) {
      std::string id = new_id();
      case_ids.push_back(id);
      ins_case.reset();
      ins_case.bind(1, id).bind(2, std::to_string(1700000000 + i)).bind(3, artifacts_for(i));
      must(ins_case.exec());
      for (int a = 0; a < 3; ++a) {
        ins_alias.reset();
        ins_alias.bind(1, new_id()).bind(2, id).bind(3, a == 0 ? "student" : "parent").bind(4, a);
        must(ins_alias.exec());
      }
    }
    auto ins_req = c.prepare(
                        "INSERT INTO request_log (id, received_at, week_bucket, source, "
                        "subject_shadow_id, topic_text, urgency, status, notes_local) VALUES "
                        "(?1, ?2, '2023-W46', ?3, 'shadow', ?4, ?5, ?6, '')")
                       .value();
    const char* sources[] = {"parent", "teacher", "student", "other"};
    const char* urgencies[] = {"normal", "high", "crisis"};
    const char* statuses[] = {"open", "in_triage", "converted_to_case", "closed_without_case"};
    for (int i = 0; i < kRequests; ++i) {
      ins_req.reset();
      ins_req.bind(1, new_id()).bind(2, std::to_string(1700000000 + i * 60));
      ins_req.bind(3, sources[i % 4])
          .bind(4, "Обращение о конфликте в классе " + std::to_string(i));
      ins_req.bind(5, urgencies[i % 3]).bind(6, statuses[i % 4]);
      must(ins_req.exec());
    }
    must(c.exec("COMMIT"));
  }

  Reply call(std::string_view name, const Json& args) {
    auto r = dispatch(Call{name, &args, t.app});
    if (!r || !r->ok) throw std::runtime_error(std::string(name) + ": " + (r ? r->text : ""));
    return std::move(*r);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Steps `st` to the end reading every column as text, as a command would.
size_t read_all(sqlite3_stmt* st) {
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

// Runs the bare query once: prepare, bind, step through every row, finalize.
template <class Bind>
void bare_query(const std::string& sql, Bind&& bind) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(fixture().t.conn().raw(), sql.c_str(), -1, &st, nullptr);
  bind(st);
  benchmark::DoNotOptimize(read_all(st));
  sqlite3_finalize(st);
}

// The bare run and the command alternate in every iteration, so load from
// elsewhere falls on both alike; the reported time is the command's.
template <class Bare, class Command>
void compare(benchmark::State& state, Bare&& bare, Command&& command) {
  using clock = std::chrono::steady_clock;
  double bare_s = 0, command_s = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    bare();
    auto t1 = clock::now();
    command();
    auto t2 = clock::now();
    bare_s += std::chrono::duration<double>(t1 - t0).count();
    command_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare_s / n * 1e3;
  state.counters["command_ms"] = command_s / n * 1e3;
  state.counters["ratio"] = command_s / bare_s;
}

void call(std::string_view name, const Json& args) {
  benchmark::DoNotOptimize(fixture().call(name, args));
}

const std::string kSummariesSql =
    "SELECT c.case_id, c.case_artifacts_json, c.y_level, c.x_stage, c.created_at, "
    "c.updated_at, (SELECT COUNT(*) FROM pd_aliases a WHERE a.case_id = c.case_id) "
    "FROM cases c ORDER BY c.updated_at DESC, c.created_at DESC";

const std::string kRequestColumns =
    "SELECT id, received_at, week_bucket, source, subject_shadow_id, topic_text, urgency, "
    "status, case_id, closed_at, close_reason, notes_local FROM request_log";

void BM_CaseSummaries(benchmark::State& s) {
  compare(
      s, [] { bare_query(kSummariesSql, [](sqlite3_stmt*) {}); },
      [] { call("db_list_case_summaries", Json::object()); });
}

void BM_Requests(benchmark::State& s) {
  compare(
      s,
      [] { bare_query(kRequestColumns + " ORDER BY received_at DESC, id", [](sqlite3_stmt*) {}); },
      [] { call("db_list_requests", Json::object()); });
}

// Two statuses, two urgencies and a receipt time: about 28,000 of the rows.
void BM_RequestsFiltered(benchmark::State& s) {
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
      [] {
        bare_query(sql, [](sqlite3_stmt* st) {
          const char* texts[] = {"open", "in_triage", "high", "crisis"};
          for (int i = 0; i < 4; ++i) sqlite3_bind_text(st, i + 1, texts[i], -1, SQLITE_STATIC);
          sqlite3_bind_int64(st, 5, 1701000000);
        });
      },
      [] { call("db_list_requests", args); });
}

// Every case's artifacts in turn, one call per case; the bare side keeps one
// prepared statement for all 10,000 lookups.
void BM_CaseArtifactsEach(benchmark::State& s) {
  Fixture& f = fixture();
  static std::vector<Json> args;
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
        for (const Json& a : args) call("db_get_case_artifacts", a);
      });
  sqlite3_finalize(st);
  args.clear();
}

BENCHMARK(BM_CaseSummaries)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequestsFiltered)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaseArtifactsEach)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

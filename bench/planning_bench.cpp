// The dashboards, the research figures and the week's calendar list through
// the dispatcher, on a profile seeded with 5,000 case files, 100,000
// work-log entries with 2 KB consultation notes, 50,000 work entries,
// 20,000 calendar slots and 1,000 group sessions; against one full
// sequential scan of `work_log_entries` reading every note and one full scan
// of `calendar_slots` reading every column, measured in the same run. The
// cases in work also on a school's profile after a class import, against the
// plain count of the active case files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "core/ids.h"
#include "db/query_rows.h"
#include "lib/planning/dashboard_common.h"
#include "support/planning_seed.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

constexpr int kCases = 5000;
constexpr int kWorkLog = 100000;
constexpr int kWorkEntries = 50000;
constexpr int kSlots = 20000;
constexpr int kSessions = 1000;
constexpr int64_t kDay = 86400;
using bench::iso_date;

struct Seeded {
  testing::TestDb db{testing::DbSettings::application};
  int64_t week_start = 0;

  Seeded() {
    bench::seed_planning(db.conn(), {kCases, kWorkLog, kWorkEntries, kSlots, kSessions});

    // Monday 00:00 UTC of the current week.
    const int64_t days = now_unix() / kDay;
    week_start = (days - (days + 3) % 7) * kDay;
  }
};

Seeded& seeded() {
  static auto* s = new Seeded();
  return *s;
}

void run_command(benchmark::State& state, const char* name, const Json& args) {
  auto& s = seeded();
  size_t bytes = 0;
  for (auto _ : state) {
    Reply r = s.db.call(name, args);
    if (!r.ok) return state.SkipWithError(r.text.c_str());
    bytes = r.text.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["result_bytes"] = static_cast<double>(bytes);
}

// The reference: every row of the work log, each note read out.
void scan_work_log() {
  auto st = bench::prepare_or_abort(seeded().db.conn(), "SELECT note FROM work_log_entries");
  size_t total = 0;
  while (*st.step()) total += st.text(0).size();
  benchmark::DoNotOptimize(total);
}

void BM_WorkLogFullScan(benchmark::State& state) {
  for (auto _ : state) scan_work_log();
}
BENCHMARK(BM_WorkLogFullScan)->Unit(benchmark::kMillisecond);

void BM_DashboardL1(benchmark::State& state) {
  run_command(state, "db_dashboard_l1", Json::object());
}
BENCHMARK(BM_DashboardL1)->Unit(benchmark::kMillisecond);

void BM_ManagerDashboard(benchmark::State& state) {
  run_command(state, "db_manager_dashboard_l1", Json::object());
}
BENCHMARK(BM_ManagerDashboard)->Unit(benchmark::kMillisecond);

// The previous calendar month, as the monthly upload asks for it.
Json previous_month() {
  const std::string today = iso_date(now_unix());
  int y = std::stoi(today.substr(0, 4)), m = std::stoi(today.substr(5, 2)) - 1;
  if (m == 0) y -= 1, m = 12;
  const std::string month = std::to_string(y) + (m < 10 ? "-0" : "-") + std::to_string(m);
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int last = m == 2 ? (leap ? 29 : 28) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
  return {{"periodStart", month + "-01"}, {"periodEnd", month + "-" + std::to_string(last)}};
}

// All time, as the dashboard tile asks for it.
Json all_time() { return {{"periodStart", "1970-01-01"}, {"periodEnd", iso_date(now_unix())}}; }

void BM_ResearchPreviousMonth(benchmark::State& state) {
  run_command(state, "db_research_monthly_metrics", previous_month());
}
BENCHMARK(BM_ResearchPreviousMonth)->Unit(benchmark::kMillisecond);

void BM_ResearchAllTime(benchmark::State& state) {
  run_command(state, "db_research_monthly_metrics", all_time());
}
BENCHMARK(BM_ResearchAllTime)->Unit(benchmark::kMillisecond);

// The reference for the calendar: every slot, every column read out.
void scan_slots() {
  auto st =
      bench::prepare_or_abort(seeded().db.conn(),
                              "SELECT slot_id, case_id, specialist_id, start_time, end_time, "
                              "buffer_minutes, recurrence_weeks, visit_status, client_name, notes "
                              "FROM calendar_slots");
  size_t total = 0;
  while (*st.step()) {
    for (int c : {0, 1, 2, 7, 8, 9}) total += st.text(c).size();
    for (int c : {3, 4, 5, 6}) total += static_cast<size_t>(st.int64(c));
  }
  benchmark::DoNotOptimize(total);
}

void BM_CalendarSlotsFullScan(benchmark::State& state) {
  for (auto _ : state) scan_slots();
}
BENCHMARK(BM_CalendarSlotsFullScan)->Unit(benchmark::kMicrosecond);

Json week_args() {
  const int64_t start = seeded().week_start;
  return {{"startEpoch", start}, {"endEpoch", start + 7 * kDay}};
}

void BM_CalendarWeek(benchmark::State& state) {
  run_command(state, "db_list_calendar_slots", week_args());
}
BENCHMARK(BM_CalendarWeek)->Unit(benchmark::kMicrosecond);

// Each iteration runs the reference scan and the command back to back, so
// load from elsewhere falls on both alike; `ratio` is command / scan.
void ratio(benchmark::State& state, void (*reference)(), const char* name, const Json& args) {
  auto& db = seeded().db;
  using Clock = std::chrono::steady_clock;
  Clock::duration ref{}, cmd{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    reference();
    auto t1 = Clock::now();
    Reply r = db.call(name, args);
    auto t2 = Clock::now();
    if (!r.ok) return state.SkipWithError(r.text.c_str());
    ref += t1 - t0;
    cmd += t2 - t1;
  }
  state.counters["ratio"] = static_cast<double>(cmd.count()) / static_cast<double>(ref.count());
}

void BM_RatioDashboardL1(benchmark::State& state) {
  ratio(state, scan_work_log, "db_dashboard_l1", Json::object());
}
BENCHMARK(BM_RatioDashboardL1)->Unit(benchmark::kMillisecond);

void BM_RatioManagerDashboard(benchmark::State& state) {
  ratio(state, scan_work_log, "db_manager_dashboard_l1", Json::object());
}
BENCHMARK(BM_RatioManagerDashboard)->Unit(benchmark::kMillisecond);

void BM_RatioResearchPreviousMonth(benchmark::State& state) {
  ratio(state, scan_work_log, "db_research_monthly_metrics", previous_month());
}
BENCHMARK(BM_RatioResearchPreviousMonth)->Unit(benchmark::kMillisecond);

void BM_RatioResearchAllTime(benchmark::State& state) {
  ratio(state, scan_work_log, "db_research_monthly_metrics", all_time());
}
BENCHMARK(BM_RatioResearchAllTime)->Unit(benchmark::kMillisecond);

void BM_RatioCalendarWeek(benchmark::State& state) {
  ratio(state, scan_slots, "db_list_calendar_slots", week_args());
}
BENCHMARK(BM_RatioCalendarWeek)->Unit(benchmark::kMicrosecond);

// A school after a class import: the same case files, four in five of them
// registry pupils; the work log (20,000 entries) on the other cases but for
// 400 pupils' visits, plans of 200 pupils, one work entry in five naming a
// case. The cases in work then check each pupil's own work, the worst case
// of the rule, against the plain count of the active case files.
struct RegistrySeeded {
  testing::TestDb db{testing::DbSettings::application};

  RegistrySeeded() {
    bench::seed_planning(db.conn(), {kCases, 20000, kWorkEntries, 0, 0});
    for (const char* sql : {
             "UPDATE case_labels SET record_kind = 'registry_subject' "
             "WHERE CAST(substr(case_id, 6) AS INTEGER) % 5 <> 0",
             "UPDATE work_log_entries SET case_id = 'case-' || (5 * (abs(random()) % 1000))",
             "UPDATE work_log_entries SET case_id = 'case-' || (5 * (rowid % 400) + 1) "
             "WHERE rowid <= 400",
             "INSERT INTO iprs (id, case_id, title, status, created_at, updated_at) "
             "SELECT 'plan-' || id, id, 'План', 'active', '0', '0' FROM case_files "
             "WHERE CAST(substr(id, 6) AS INTEGER) % 25 = 2",
             "UPDATE work_entries SET case_id = 'case-' || (abs(random()) % 5000) "
             "WHERE rowid % 5 = 0",
         }) {
      bench::must(db.conn().exec(sql), sql);
    }
  }
};

RegistrySeeded& registry() {
  static auto* s = new RegistrySeeded();
  return *s;
}

void count_active_files() {
  auto n =
      query_int(registry().db.conn(), "SELECT count(*) FROM case_files WHERE status = 'active'");
  benchmark::DoNotOptimize(n);
}

void count_in_work() {
  auto n = query_int(registry().db.conn(), cases_in_work_sql());
  benchmark::DoNotOptimize(n);
}

void BM_ActiveCaseFilesRegistry(benchmark::State& state) {
  for (auto _ : state) count_active_files();
}
BENCHMARK(BM_ActiveCaseFilesRegistry)->Unit(benchmark::kMicrosecond);

void BM_CasesInWorkRegistry(benchmark::State& state) {
  for (auto _ : state) count_in_work();
  state.counters["in_work"] =
      static_cast<double>(query_int(registry().db.conn(), cases_in_work_sql()).value_or(-1));
}
BENCHMARK(BM_CasesInWorkRegistry)->Unit(benchmark::kMicrosecond);

// Both counts back to back in each iteration; `ratio` is rule / plain count.
void BM_RatioCasesInWorkRegistry(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, rule{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    count_active_files();
    auto t1 = Clock::now();
    count_in_work();
    plain += t1 - t0;
    rule += Clock::now() - t1;
  }
  state.counters["ratio"] = static_cast<double>(rule.count()) / static_cast<double>(plain.count());
}
BENCHMARK(BM_RatioCasesInWorkRegistry)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();

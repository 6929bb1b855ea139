// The dashboards, the research figures and the week's calendar list through
// the dispatcher, on a profile seeded with 5,000 case files, 100,000
// work-log entries with 2 KB consultation notes, 50,000 work entries,
// 20,000 calendar slots and 1,000 group sessions; against one full
// sequential scan of `work_log_entries` reading every note and one full scan
// of `calendar_slots` reading every column, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "core/ids.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

constexpr int kCases = 5000;
constexpr int kWorkLog = 100000;
constexpr int kWorkEntries = 50000;
constexpr int kSlots = 20000;
constexpr int kSessions = 1000;
constexpr int64_t kDay = 86400;
constexpr int64_t kTwoYears = 730 * kDay;

void must(const db::Status& s, const char* what) {
  if (!s) {
    std::cerr << what << ": " << s.error() << "\n";
    std::abort();
  }
}

db::Statement prepare(db::Connection& conn, const char* sql) {
  auto st = conn.prepare(sql);
  if (!st) {
    std::cerr << sql << ": " << st.error() << "\n";
    std::abort();
  }
  return std::move(*st);
}

std::string iso_date(int64_t unix_seconds) {
  time_t t = static_cast<time_t>(unix_seconds);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", gmtime(&t));
  return buf;
}

// A consultation note as the page writes it: a JSON document of about 2 KB
// whose risk level is one of the five the page uses.
std::string consultation_note(std::mt19937& rng) {
  static const char* kLevels[] = {"none", "low", "moderate", "high", "crisis"};
  static const std::string kFiller =
      "Pupil describes conflict with classmates during breaks; agreed on a diary of situations "
      "and a follow-up meeting with the class teacher. ";
  std::string text;
  while (text.size() < 1900) text += kFiller;
  return R"({"kind":"consultation","summary":")" + text.substr(0, 900) + R"(","riskLevel":")" +
         kLevels[rng() % 5] + R"(","plan":")" + text.substr(900, 1000) + R"("})";
}

struct Seeded {
  testing::TestDb db;
  int64_t week_start = 0;

  Seeded() {
    auto& conn = db.conn();
    std::mt19937 rng(7);
    const int64_t now = now_unix();
    auto past = [&](int64_t span) { return now - static_cast<int64_t>(rng() % span); };
    static const char* kTaskKinds[] = {"bullying_victim", "family_conflict", "anxiety_fears",
                                       "academic_motivation", "other"};
    static const char* kLevels[] = {"Y1_Normal", "Y2_Risk", "Y3_Problem", "Y4_Crisis_Clinical"};
    static const char* kKinds[] = {"consultation", "consultation", "consultation",
                                   "call",         "document",     "observation"};
    must(conn.exec("BEGIN"), "begin");

    auto cases = prepare(conn,
                         "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                         "executor_role, org_scale, created_at, updated_at) VALUES "
                         "(?1, ?1, ?2, 'Y1_Normal', '[]', 'psychologist', 'Individual', ?3, ?3)");
    auto files = prepare(conn,
                         "INSERT INTO case_files (id, opened_at, status, primary_task_kind) "
                         "VALUES (?1, ?2, ?3, ?4)");
    auto risks = prepare(conn,
                         "INSERT INTO case_risk_scores (id, case_id, period_week, m_modality, "
                         "y_level, computed_at) VALUES (?1, ?2, '2025-W01', ?3, ?4, ?5)");
    for (int i = 0; i < kCases; ++i) {
      const std::string id = "case-" + std::to_string(i);
      const std::string opened = std::to_string(past(kTwoYears));
      cases.bind(1, id).bind(2, "X" + std::to_string(1 + i % 5) + "_Stage").bind(3, opened);
      must(cases.exec(), "cases");
      cases.reset();
      files.bind(1, id).bind(2, opened).bind(3, i % 10 ? "active" : "archived");
      files.bind(4, kTaskKinds[i % 5]);
      must(files.exec(), "case_files");
      files.reset();
      for (const char* modality : {"M1_Biology", "M4_Social"}) {
        if (i % 2) break;
        risks.bind(1, new_id()).bind(2, id).bind(3, modality).bind(4, kLevels[rng() % 4]);
        risks.bind(5, std::to_string(past(kTwoYears)));
        must(risks.exec(), "case_risk_scores");
        risks.reset();
      }
    }

    auto log = prepare(conn,
                       "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, "
                       "note, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (int i = 0; i < kWorkLog; ++i) {
      const char* kind = kKinds[rng() % 6];
      log.bind(1, new_id()).bind(2, "case-" + std::to_string(rng() % kCases)).bind(3, kind);
      log.bind(4, int64_t{30 + static_cast<int64_t>(rng() % 60)});
      log.bind(5, std::string_view(kind) == "consultation" ? consultation_note(rng)
                                                           : std::string("called the parent"));
      log.bind(6, std::to_string(past(kTwoYears)));
      must(log.exec(), "work_log_entries");
      log.reset();
    }

    auto entries = prepare(conn,
                           "INSERT INTO work_entries (entry_id, work_date, minutes_actual, "
                           "activity_kind, title, created_at, updated_at) "
                           "VALUES (?1, ?2, ?3, ?4, 'work', ?5, ?5)");
    for (int i = 0; i < kWorkEntries; ++i) {
      const int64_t at = past(kTwoYears);
      entries.bind(1, new_id()).bind(2, iso_date(at)).bind(3, int64_t{45});
      entries.bind(4, kKinds[rng() % 6]).bind(5, std::to_string(at));
      must(entries.exec(), "work_entries");
      entries.reset();
    }

    // Slots over two years around now, stored in no particular time order.
    auto slots = prepare(conn,
                         "INSERT INTO calendar_slots (slot_id, case_id, specialist_id, "
                         "start_time, end_time, buffer_minutes, recurrence_weeks, visit_status, "
                         "client_name, notes) VALUES (?1, ?2, 'term_1', ?3, ?4, 10, 0, "
                         "'scheduled', 'Client', 'Price: 1500')");
    for (int i = 0; i < kSlots; ++i) {
      const int64_t start = now - kTwoYears / 2 + static_cast<int64_t>(rng() % kTwoYears);
      slots.bind(1, "slot-" + std::to_string(i)).bind(2, "case-" + std::to_string(i % kCases));
      slots.bind(3, start).bind(4, start + 3600);
      must(slots.exec(), "calendar_slots");
      slots.reset();
    }

    auto sessions = prepare(conn,
                            "INSERT INTO group_sessions (session_id, title, session_date, "
                            "duration_minutes, created_at, updated_at, audience_json) VALUES "
                            "(?1, 'Group', ?2, 45, ?3, ?3, "
                            "'{\"groups\":[{\"enabled\":true,\"count\":24}]}')");
    for (int i = 0; i < kSessions; ++i) {
      const int64_t at = past(kTwoYears);
      sessions.bind(1, new_id()).bind(2, iso_date(at)).bind(3, std::to_string(at));
      must(sessions.exec(), "group_sessions");
      sessions.reset();
    }
    must(conn.exec("COMMIT"), "commit");

    // Monday 00:00 UTC of the current week.
    const int64_t days = now / kDay;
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
  auto st = prepare(seeded().db.conn(), "SELECT note FROM work_log_entries");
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
  return {{"periodStart", month + "-01"}, {"periodEnd", month + "-31"}};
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
  auto st = prepare(seeded().db.conn(),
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

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();

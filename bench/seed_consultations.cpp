// Fills an existing profile with consultation clients and their visits for
// the page benchmark bench/page/consultation_journal_page.mjs, in one
// transaction, and optionally times the specialist dashboard over them:
//
//   seed_consultations SLUG PASSWORD CLIENTS VISITS NOTES_FILE [--dashboard]
//
// NOTES_FILE holds one visit record per line as the page's note writer
// produces it; visits take the lines in turn. Each client is a pseudonym case
// ("consultation_lite"); each visit a "consultation" work-log entry. With
// --dashboard, `db_dashboard_l1` through the dispatcher and one full scan of
// `work_log_entries` reading every note alternate (a warm-up pair, then 7
// pairs) and the minimum and median of each are printed.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/seed_tool.h"

namespace {

using namespace kovrel;

std::expected<int, std::string> seed(Connection& c, int clients, int visits,
                                     const std::vector<std::string>& notes) {
  if (auto s = c.exec("BEGIN"); !s) return std::unexpected(s.error());
  auto rows = bench::CaseRows::prepare(c);
  if (!rows) return std::unexpected(rows.error());
  auto log = c.prepare(
      "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, created_at) "
      "VALUES (?1, ?2, 'consultation', ?3, ?4, ?5)");
  if (!log) return std::unexpected(log.error());
  size_t next_note = 0;
  for (int i = 0; i < clients; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "client-%06d", i);
    const std::string stamp = std::to_string(1700000000 + i * 60);
    const Json artifacts = {{"record_kind", "consultation_lite"},
                            {"situation_title", "Клиент " + std::to_string(i)},
                            {"situation_kind", "student_support"}};
    if (auto s = rows->insert(id, stamp, artifacts.dump()); !s) return std::unexpected(s.error());
    for (int v = 0; v < visits; ++v) {
      const std::string entry = std::string(id) + "-v" + std::to_string(v);
      log->reset();
      log->bind(1, entry)
          .bind(2, std::string(id))
          .bind(3, int64_t{30 + 5 * (v % 7)})
          .bind(4, notes[next_note++ % notes.size()])
          .bind(5, std::to_string(1710000000 + i * 60 + v * 86400));
      if (auto s = log->exec(); !s) return std::unexpected(s.error());
    }
  }
  if (auto s = c.exec("COMMIT"); !s) return std::unexpected(s.error());
  return clients * visits;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int time_dashboard(AppHandle& app) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  const Json none = Json::object();
  auto scan = [&] {
    return with_db(*app.db, [](Connection& c) -> std::expected<size_t, std::string> {
      auto st = c.prepare("SELECT note FROM work_log_entries");
      if (!st) return std::unexpected(st.error());
      size_t total = 0;
      while (true) {
        auto row = st->step();
        if (!row) return std::unexpected(row.error());
        if (!*row) break;
        total += st->text(0).size();
      }
      return total;
    });
  };
  auto dashboard = [&] {
    auto r = dispatch(Call{"db_dashboard_l1", &none, app});
    return r && r->ok;
  };
  std::vector<double> scan_ms, dash_ms;
  std::string answer;
  for (int k = 0; k < 8; ++k) {
    auto t0 = Clock::now();
    if (!scan()) return 1;
    auto t1 = Clock::now();
    if (!dashboard()) return 1;
    auto t2 = Clock::now();
    if (k == 0) continue;
    scan_ms.push_back(ms(t1 - t0));
    dash_ms.push_back(ms(t2 - t1));
  }
  auto r = dispatch(Call{"db_dashboard_l1", &none, app});
  std::cout << "scan_min_ms " << *std::min_element(scan_ms.begin(), scan_ms.end())
            << " scan_median_ms " << median(scan_ms) << "\n"
            << "dashboard_min_ms " << *std::min_element(dash_ms.begin(), dash_ms.end())
            << " dashboard_median_ms " << median(dash_ms) << "\n"
            << "ratio_of_minima "
            << *std::min_element(dash_ms.begin(), dash_ms.end()) /
                   *std::min_element(scan_ms.begin(), scan_ms.end())
            << " ratio_of_medians " << median(dash_ms) / median(scan_ms) << "\n"
            << "dashboard " << (r ? r->text : "") << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::cerr
        << "usage: seed_consultations SLUG PASSWORD CLIENTS VISITS NOTES_FILE [--dashboard]\n";
    return 2;
  }
  std::vector<std::string> notes;
  std::ifstream in(argv[5]);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) notes.push_back(line);
  if (notes.empty()) {
    std::cerr << "no notes in " << argv[5] << "\n";
    return 1;
  }
  AppHandle app;
  if (!bench::unlock_profile(app, argv[1], argv[2])) return 1;
  auto done = with_db(*app.db, [&](Connection& c) {
    return seed(c, std::atoi(argv[3]), std::atoi(argv[4]), notes);
  });
  if (!done) {
    std::cerr << "seeding failed: " << done.error() << "\n";
    return 1;
  }
  std::cout << "seeded " << *done << " visits\n";
  if (argc == 7 && std::string(argv[6]) == "--dashboard") return time_dashboard(app);
  return 0;
}

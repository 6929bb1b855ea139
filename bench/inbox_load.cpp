// Load and fault test of the inbox server, loopback only and bounded:
//
//   inbox_load [--posts N] [--fault-posts N] [--slow-clients N] [--dashboard-ms N]
//   (--slow-clients 0: none; --dashboard-ms 0: no dashboard)
//
// Unlocks a fresh profile through the dispatcher (which starts the server),
// seeds it with two years of one specialist's planning records and earlier
// leads, then, while a dashboard runs through the dispatcher every 100 ms:
//   1. load: 32 clients post N leads, each post from a loopback address of
//      its own turn (no address over the lead rate), while 400 slow clients
//      of one other address (127.0.0.2) drip headers or trickle bodies a
//      byte every 250 ms;
//   2. fault: more leads are posted while the database is locked and
//      unlocked again part-way;
// and checks that every lead answered 200 is stored exactly once, that no
// lead is stored twice, that no 5xx other than 503 (while locked) came, that
// the server dropped every slow client by its time limits, that the posts'
// p99 latency stays within 200 ms and that the server stores at least twice
// as many leads a second as the bare loop: before and after, a bare loop
// inserts N of the same rows into the same encrypted database through the
// SQLite interface, one commit each. Last, the viewer's list of 100 leads is
// fetched over HTTP by a client that accepts Brotli, interleaved with the
// same answer built in the process. Prints a Markdown report; the exit
// status is 1 when a check failed.
#include <brotli/encode.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "core/base64.h"
#include "core/file_limit.h"
#include "db/access.h"
#include "lead_clients.h"
#include "lib/dispatch.h"
#include "lib/inbox/inbox_body.h"
#include "lib/inbox/leads.h"
#include "local_api/inbox_router.h"
#include "local_api/inbox_wiring.h"
#include "slow_clients.h"
#include "support/planning_seed.h"
#include "support/temp_dir.h"

using namespace kovrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kConnections = 32;
constexpr int kSlowClients = 400;  // by default
const std::string kSlowSource = "127.0.0.2";
// Leads per client address: below the server's rate of 60 a minute.
constexpr int kLeadsPerAddress = 50;
constexpr auto kSlowGap = std::chrono::milliseconds(250);
// The server's limit for a whole request, and what the slow clients may take beyond it.
constexpr double kRequestLimitSeconds = 5.0, kDropSlackSeconds = 2.0;
constexpr double kTargetP99Ms = 200;
constexpr double kTargetRatio = 2;  // server throughput over the bare loop's
// Two years of one specialist's work (about ten work-log entries a school
// day), and the leads of earlier years.
constexpr bench::PlanningSeed kProfile{300, 4000, 2000, 1500, 80};
constexpr int kEarlierLeads = 1000;
const Json kUnlock = {{"profileSlug", "load"}, {"password", "load-password"}};
const std::string kViewerLogin = "inbox-load", kViewerPassword = "viewer-password-1";

struct Dispatcher {
  AppHandle app;
  Dispatcher() { install_inbox_server(app); }
  std::mutex mu;  // one command at a time, as on the event loop
  Reply call(std::string_view name, const Json& args = Json::object()) {
    std::lock_guard lock(mu);
    auto r = dispatch(Call{name, &args, app});
    return r ? *r : Reply::error(not_found(name));
  }
};

// The dashboard of the event loop, every `interval` (100 ms by default), timed.
struct DashboardLoop {
  Dispatcher& d;
  std::string command;
  std::chrono::milliseconds interval;
  std::atomic<bool> stop{false};
  std::vector<double> ms;
  int locked_answers = 0;
  std::vector<std::string> failures;
  std::thread thread;

  void start() {
    if (interval.count() <= 0) return;  // no dashboard
    thread = std::thread([this] {
      while (!stop) {
        auto t0 = Clock::now();
        Reply r = command == "db_dashboard_l1" ? d.call(command)
                                               : d.call("inbox_list_leads", {{"limit", 200}});
        if (command != "db_dashboard_l1" && r.ok) r = d.call("site_portal_get");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!r.ok && r.text == "DB is locked") {
          ++locked_answers;
        } else if (!r.ok) {
          failures.push_back(r.text);
        }
        std::this_thread::sleep_until(t0 + interval);
      }
    });
  }
  void finish() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
};

// Every id answered 200 is stored once; no name (unique per request) twice.
struct Stored {
  int64_t rows = 0, missing = 0, doubled_names = 0;
};
Stored check_stored(Dispatcher& d, const std::vector<std::string>& ok_ids) {
  Stored s;
  auto r = with_db(*d.app.db, [&](Connection& conn) -> std::expected<void, std::string> {
    std::set<std::string> ids;
    auto st = conn.prepare("SELECT id FROM leads WHERE center_id = 'bench'").value();
    while (st.step().value()) ids.insert(st.text(0));
    s.rows = static_cast<int64_t>(ids.size());
    for (const auto& id : ok_ids) s.missing += ids.count(id) ? 0 : 1;
    auto dup = conn.prepare(
                       "SELECT count(*) FROM (SELECT name FROM leads WHERE center_id = 'bench' "
                       "GROUP BY name HAVING count(*) > 1)")
                   .value();
    (void)dup.step();
    s.doubled_names = dup.int64(0);
    return {};
  });
  if (!r) {
    std::cerr << "check failed: " << r.error() << "\n";
    std::exit(2);
  }
  return s;
}

double bare_insert_rate(Dispatcher& d, int rows) {
  auto body = parse_inbox_body(
      R"({"name":"bare","contact":"+7 900 000-00-00","center_id":"bare","source":"load",)"
      R"("intake_summary":{"n":1,"topic":"nagruzka"},"history":"  bench  "})");
  AcceptedLead lead = validate_inbox_body(*body).value();
  double seconds = 0;
  auto r = with_db(*d.app.db, [&](Connection& conn) -> Status {
    auto t0 = Clock::now();
    for (int i = 0; i < rows; ++i) {
      lead.name = "bare-" + std::to_string(i);
      if (auto w = insert_lead(conn, new_uuid_v4(), lead); !w) return w;
    }
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return {};
  });
  if (!r) {
    std::cerr << "bare loop failed: " << r.error() << "\n";
    std::exit(2);
  }
  return rows / seconds;
}

void seed_profile(Dispatcher& d) {
  auto r = with_db(*d.app.db, [&](Connection& conn) -> Status {
    bench::seed_planning(conn, kProfile);
    bench::must(conn.exec("BEGIN"), "begin");
    auto st = bench::prepare_or_abort(
        conn,
        "INSERT INTO leads (id, center_id, name, contact, intake_json, source, status, "
        "created_at) VALUES (?1, 'site', ?2, '+7 900 000-00-00', "
        "'{\"history\":\"earlier\",\"topic\":\"school\"}', 'site', 'closed', ?3)");
    for (int i = 0; i < kEarlierLeads; ++i) {
      st.bind(1, new_uuid_v4()).bind(2, "earlier-" + std::to_string(i));
      st.bind(3, std::to_string(1600000000 + i * 3600));
      bench::must(st.exec(), "leads");
      st.reset();
    }
    auto creds = bench::prepare_or_abort(
        conn, "UPDATE site_portal SET inbox_login = ?1, inbox_password = ?2");
    creds.bind(1, kViewerLogin).bind(2, kViewerPassword);
    bench::must(creds.exec(), "credentials");
    return conn.exec("COMMIT");
  });
  if (!r) {
    std::cerr << "seeding failed: " << r.error() << "\n";
    std::exit(2);
  }
}

// The viewer's list of 100 leads: built in the process (the floor), fetched
// over HTTP by a client accepting Brotli, and compressed at Brotli's default
// quality (what the HTTP library did with such answers), interleaved.
struct ViewerList {
  std::vector<double> in_process_ms, http_ms, brotli_ms;
  size_t bytes = 0;
  bool ok = true;
};
ViewerList time_viewer_list(Dispatcher& d, int rounds) {
  ViewerList v;
  const std::string auth = "Basic " + base64_encode(kViewerLogin + ":" + kViewerPassword);
  InboxGuards guards;
  InboxRequest req{"GET", "/api/inbox/leads", auth, "", "127.0.0.1"};
  const std::string get =
      "GET /api/inbox/leads HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + auth +
      "\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n";
  auto ms_since = [](Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  for (int i = 0; i <= rounds; ++i) {
    auto t0 = Clock::now();
    InboxAnswer a = handle_inbox_request(req, *d.app.db, guards);
    double in_process = ms_since(t0);
    t0 = Clock::now();
    auto res = bench::exchange("127.0.0.1", get);
    double http = ms_since(t0);
    std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(a.body.size()));
    size_t out_size = out.size();
    t0 = Clock::now();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                          a.body.size(), reinterpret_cast<const uint8_t*>(a.body.data()), &out_size,
                          out.data());
    double brotli = ms_since(t0);
    v.ok = v.ok && a.status == 200 && res && res->status == 200 &&
           res->head.find("Content-Encoding") == std::string::npos && res->body == a.body;
    v.bytes = a.body.size();
    if (i == 0) continue;  // warm-up
    v.in_process_ms.push_back(in_process);
    v.http_ms.push_back(http);
    v.brotli_ms.push_back(brotli);
  }
  return v;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  raise_open_file_limit();  // it hosts the inbox server
  int posts = 10000, fault_posts = 4000, slow_clients = kSlowClients, dashboard_ms = 100;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--posts") posts = std::atoi(argv[i + 1]);
    if (a == "--fault-posts") fault_posts = std::atoi(argv[i + 1]);
    if (a == "--slow-clients") slow_clients = std::atoi(argv[i + 1]);
    if (a == "--dashboard-ms") dashboard_ms = std::atoi(argv[i + 1]);
  }

  testing::TempDir dir;
  Dispatcher d;
  d.app.data_dir_override = dir.path();
  // The unlock starts the server; while another process holds the port the
  // unlock still succeeds, and a later one tries again.
  for (int attempt = 0;; ++attempt) {
    if (Reply r = d.call("db_unlock_profile", kUnlock); !r.ok) {
      std::cerr << "unlock failed: " << r.text << "\n";
      return 2;
    }
    if (Json::parse(d.call("inbox_server_status").text)["running"] == true) break;
    if (attempt == 60) {
      std::cerr << "port 47831 stays taken\n";
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  seed_profile(d);
  DashboardLoop dash{d,
                     d.call("db_dashboard_l1").text.starts_with("Command ")
                         ? "inbox_list_leads + site_portal_get"
                         : "db_dashboard_l1",
                     std::chrono::milliseconds(dashboard_ms)};
  // The same dashboard with nothing else running, for comparison.
  std::vector<double> idle_dash_ms;
  for (int i = 0; i < 20; ++i) {
    auto t0 = Clock::now();
    (void)d.call(dash.command);
    idle_dash_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  bool ok = true;
  auto check = [&](bool cond, const std::string& what) {
    if (!cond) std::cout << "FAILED: " << what << "\n";
    ok = ok && cond;
  };

  // The bare loop runs before and after the load, so that a change in the
  // disk's speed during the run falls on both sides of the comparison.
  const double bare_before = bare_insert_rate(d, posts);

  // 1. Load, with slow clients holding connections open all along.
  bench::SlowClients slow(slow_clients, kSlowGap, kSlowSource);
  slow.start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // all of them connected
  dash.start();
  bench::LeadPosts load = bench::post_leads(posts, kConnections, "load", 1, kLeadsPerAddress);
  dash.finish();
  slow.finish();
  const auto& sf = slow.figures();
  const double slow_longest =
      sf.seconds.empty() ? 0 : *std::max_element(sf.seconds.begin(), sf.seconds.end());
  Stored after_load = check_stored(d, load.ok_ids);
  const int64_t answered_ok = load.statuses[200];
  check(load.socket_errors == 0, "every post was answered");
  check(answered_ok == load.requests, "every load answer was 200");
  check(after_load.missing == 0, "every lead answered 200 is stored");
  check(after_load.doubled_names == 0, "no lead is stored twice");
  check(after_load.rows >= answered_ok && after_load.rows - answered_ok <= load.socket_errors,
        "stored rows = answered + at most the posts whose answer was lost");
  check(dash.failures.empty(), "the dashboard never failed");
  if (slow_clients > 0) {
    check(sf.dropped > 0 && sf.completed == 0, "the server dropped slow clients before they ended");
    check(slow_longest <= kRequestLimitSeconds + kDropSlackSeconds,
          "every slow client was dropped by the time limits");
  }
  auto slow_stored =
      with_db(*d.app.db, [](Connection& conn) -> std::expected<int64_t, std::string> {
        auto st = conn.prepare("SELECT count(*) FROM leads WHERE center_id = 'slow'");
        if (!st) return std::unexpected(st.error());
        (void)st->step();
        return st->int64(0);
      });
  check(slow_stored && *slow_stored == 0, "no lead of a slow client was stored");
  const double stored_rate = static_cast<double>(answered_ok) / load.seconds;
  const double p50 = percentile(load.ms, 0.5), p90 = percentile(load.ms, 0.9),
               p99 = percentile(load.ms, 0.99), max_ms = percentile(load.ms, 1.0);
  check(p99 <= kTargetP99Ms, "lead p99 within the target");
  std::vector<double> dash_ms = dash.ms;

  // 2. Fault: the database is locked and unlocked while leads arrive.
  DashboardLoop fault_dash{d, dash.command, dash.interval};
  fault_dash.start();
  std::thread faults([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    (void)d.call("db_lock");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Reply r = d.call("db_unlock_profile", kUnlock);
    if (!r.ok) std::cerr << "re-unlock failed: " << r.text << "\n";
  });
  bench::LeadPosts fault =
      bench::post_leads(fault_posts, kConnections, "fault", 2, kLeadsPerAddress);
  faults.join();
  fault_dash.finish();
  std::vector<std::string> all_ok = load.ok_ids;
  all_ok.insert(all_ok.end(), fault.ok_ids.begin(), fault.ok_ids.end());
  Stored after_fault = check_stored(d, all_ok);
  int64_t other_5xx = 0, other = 0;
  for (auto [status, n] : fault.statuses) {
    if (status >= 500 && status != 503) other_5xx += n;
    if (status != 200 && status != 503) other += n;
  }
  check(fault.socket_errors == 0, "every post was answered (fault run)");
  check(fault.statuses[503] > 0, "leads posted while locked were answered 503");
  check(other_5xx == 0, "no 5xx other than 503");
  check(other == 0, "no answer other than 200 and 503");
  check(after_fault.missing == 0, "every lead answered 200 is stored (fault run)");
  check(after_fault.doubled_names == 0, "no lead is stored twice (fault run)");
  check(Json::parse(d.call("inbox_server_status").text)["running"] == true,
        "the server keeps running across lock and unlock");

  // 3. The bare insert loop on the same database, again.
  const double bare_after = bare_insert_rate(d, posts);

  // 4. The viewer's list over HTTP.
  ViewerList viewer = time_viewer_list(d, 50);
  check(viewer.ok, "the viewer's list came over HTTP uncompressed, as built");
  const double bare_rate = (bare_before + bare_after) / 2;
  const double ratio = stored_rate / bare_rate;
  check(ratio >= kTargetRatio, "the server stores at least twice the bare loop's rows a second");

  std::printf("| figure | value |\n|---|---|\n");
  std::printf("| lead POSTs (load run) | %lld over %d connections, %.2f s |\n",
              static_cast<long long>(load.requests), kConnections, load.seconds);
  std::printf("| throughput | %.0f stored leads/s |\n", stored_rate);
  std::printf(
      "| latency p50 / p90 / p99 / max | %.1f / %.1f / %.1f / %.1f ms (p99 target <= %.0f: %s) |\n",
      p50, p90, p99, max_ms, kTargetP99Ms, p99 <= kTargetP99Ms ? "met" : "NOT met");
  std::printf(
      "| slow clients (%d at a time from %s, a byte every %lld ms) | %lld connections, %lld "
      "dropped or refused by the server (%lld answered 408), %lld sent whole, %lld open at the "
      "end |\n",
      slow_clients, kSlowSource.c_str(), static_cast<long long>(kSlowGap.count()),
      static_cast<long long>(sf.opened), static_cast<long long>(sf.dropped),
      static_cast<long long>(sf.answered_408), static_cast<long long>(sf.completed),
      static_cast<long long>(sf.open_at_end));
  std::printf(
      "| slow client connected until dropped: min / median / max | %.2f / %.2f / %.2f s |\n",
      sf.seconds.empty() ? 0 : *std::min_element(sf.seconds.begin(), sf.seconds.end()),
      percentile(sf.seconds, 0.5), slow_longest);
  std::printf("| bare insert loop, same database (before / after) | %.0f / %.0f rows/s |\n",
              bare_before, bare_after);
  std::printf("| server / mean of the bare loops | %.2f (target >= %.0f: %s) |\n", ratio,
              kTargetRatio, ratio >= kTargetRatio ? "met" : "NOT met");
  std::printf("| dashboard (%s) alone, seeded profile | 20 runs, p50 %.1f ms, max %.1f ms |\n",
              dash.command.c_str(), percentile(idle_dash_ms, 0.5), percentile(idle_dash_ms, 1.0));
  std::printf(
      "| dashboard (%s) every %d ms during the load | %zu runs, p50 %.1f ms, p99 %.1f ms |\n",
      dash.command.c_str(), dashboard_ms, dash_ms.size(), percentile(dash_ms, 0.5),
      percentile(dash_ms, 0.99));
  auto min_of = [](const std::vector<double>& v) { return percentile(v, 0.0); };
  std::printf(
      "| viewer's list of 100 leads (%zu bytes), min / median | built in the process "
      "%.2f / %.2f ms; over HTTP, client accepting br, %.2f / %.2f ms; Brotli at its "
      "default quality alone %.1f / %.1f ms |\n",
      viewer.bytes, min_of(viewer.in_process_ms), percentile(viewer.in_process_ms, 0.5),
      min_of(viewer.http_ms), percentile(viewer.http_ms, 0.5), min_of(viewer.brotli_ms),
      percentile(viewer.brotli_ms, 0.5));
  std::printf("| stored without an answer read | %lld |\n",
              static_cast<long long>(after_load.rows - answered_ok));
  std::printf("| fault run: 200 / 503 answers | %lld / %lld (lead lost or doubled: %lld) |\n",
              static_cast<long long>(fault.statuses[200]),
              static_cast<long long>(fault.statuses[503]),
              static_cast<long long>(after_fault.missing + after_fault.doubled_names));
  for (const bench::LeadPosts* w : {&load, &fault}) {
    std::string counts;
    for (auto [status, n] : w->statuses)
      counts += " " + std::to_string(status) + ":" + std::to_string(n);
    std::printf("| answers by status (%s) |%s |\n", w == &load ? "load" : "fault", counts.c_str());
  }
  std::printf("| posts without an answer | %lld |\n",
              static_cast<long long>(load.socket_errors + fault.socket_errors));
  std::printf("\nchecks: %s\n", ok ? "all passed" : "FAILED");
  return ok ? 0 : 1;
}

// What a set of addresses can do to the inbox together, measured against
// the same work without them, loopback only and bounded:
//
//   inbox_attacks pool   [--pairs N] [--seconds S]
//   inbox_attacks budget [--pairs N]
//   inbox_attacks lists  [--pairs N] [--leads N]
//   inbox_attacks fair   [--seconds S]
//
// pool: 300 addresses x 16 connections each dripping a head byte a second
//   (a forked child) while a lead from a fresh address is posted every 50 ms;
//   S seconds with the attack, then S without (the floor), N pairs. Target:
//   at least 99 % of the leads during the attack answered 200 within 1 s.
// budget: 100 addresses, each within its 60 leads a minute, post leads of
//   the largest allowed size until the day's budget refuses them; then case
//   saves. And the first lead after an unlock of a profile whose last day
//   holds a full budget of the smallest leads (the day is read from the
//   index), against the first lead after an unlock of one without leads.
// lists: the unlock and the lead reads that follow it (the page's people of
//   the leads, the lead counts, the reception journal's list) on a profile
//   with N leads of the largest allowed size (12,000 by default), against
//   the same on one without leads, interleaved; meanwhile a lead is posted
//   every 50 ms. Targets: within 0.2 s of the floor, no list over 50 ms,
//   every lead posted meanwhile answered within 1 s. Also the first unlock
//   after the upgrade, which builds the lead indexes.
// fair: three ordinary enquiries, then 200 addresses post the largest leads
//   at their rate for S seconds (say 600); then five ordinary enquiries of
//   about 2 KB from addresses not seen. Targets: all five stored and on the
//   panel's first page, the three before the flood reached by paging on,
//   case saves unharmed.
//
// Prints Markdown tables; the exit status is 1 when a target is missed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/file_limit.h"
#include "core/ids.h"
#include "db/access.h"
#include "interleaved.h"
#include "lib/dispatch.h"
#include "lib/inbox/inbox_body.h"
#include "lib/inbox/leads.h"
#include "local_api/inbox_router.h"
#include "local_api/inbox_server.h"
#include "local_api/inbox_wiring.h"
#include "slow_addresses.h"
#include "support/planning_seed.h"
#include "support/temp_dir.h"

using namespace kovrel;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

const std::string kPassword = "attack-bench-password";

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one + " / " + five;
}

size_t open_handles() {
  std::error_code ec;
  size_t n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
       it.increment(ec)) {
    ++n;
  }
  return n;
}

struct Dispatcher {
  testing::TempDir dir;
  AppHandle app;
  std::mutex mu;  // one command at a time, as on the event loop
  Dispatcher() {
    app.data_dir_override = dir.path();
    install_inbox_server(app);
  }
  ~Dispatcher() { stop_inbox_server(*app.inbox); }
  Reply call(std::string_view name, const Json& args = Json::object()) {
    std::lock_guard lock(mu);
    auto r = dispatch(Call{name, &args, app});
    return r ? *r : Reply::error(not_found(name));
  }
  Reply must(std::string_view name, const Json& args = Json::object()) {
    Reply r = call(name, args);
    if (!r.ok) {
      std::cerr << name << " failed: " << r.text << "\n";
      std::exit(2);
    }
    return r;
  }
  // Unlocks (creating it the first time) and waits for the inbox server.
  void unlock(const std::string& slug) {
    for (int attempt = 0;; ++attempt) {
      must("db_unlock_profile", {{"profileSlug", slug}, {"password", kPassword}});
      if (Json::parse(call("inbox_server_status").text)["running"] == true) return;
      if (attempt == 60) {
        std::cerr << "port 47831 stays taken\n";
        std::exit(2);
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }
  std::filesystem::path database(const std::string& slug) {
    return dir.path() / "profiles" / slug / "cases.sqlite";
  }
};

// --- HTTP clients -----------------------------------------------------------

struct Answer {
  int status = 0;         // 0: no answer
  double ms = 0;          // from the connection to the answer's last byte
  double connect_ms = 0;  // of which connecting
};

// One request on a new connection from `source`, each step bounded by 10 s.
Answer exchange(uint32_t source, const std::string& request) {
  auto t0 = Clock::now();
  Answer a;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return a;
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  int one = 1;
  ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(source);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kInboxPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
                         ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  a.connect_ms = ms_since(t0);
  if (connected) {
    for (size_t sent = 0; sent < request.size();) {
      ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    std::string in;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
      in.append(buf, static_cast<size_t>(n));
    }
    if (in.size() >= 12 && in.starts_with("HTTP/1.1 ")) a.status = std::atoi(in.c_str() + 9);
  }
  ::close(fd);
  a.ms = ms_since(t0);
  return a;
}

uint32_t address(int block, int n) {
  return (127u << 24) | (static_cast<uint32_t>(block) << 16) |
         (static_cast<uint32_t>(n / 250 % 250) << 8) | static_cast<uint32_t>(n % 250 + 1);
}

std::string post_request(const std::string& body) {
  return "POST /api/inbox HTTP/1.1\r\nHost: 127.0.0.1:47831\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string typical_lead(const std::string& name) {
  return R"({"name":")" + name +
         R"(","contact":"+7 900 000-00-00","center_id":"bench","source":"site",)"
         R"("intake_summary":{"topic":"school","age":14},"history":"  came last year  "})";
}

// Every field at its cap.
std::string largest_lead(const std::string& name) {
  Json b = {{"name", name + std::string(kLeadNameMax - name.size(), 'n')},
            {"contact", std::string(kLeadContactMax, 'c')},
            {"center_id", std::string(kCenterIdMax, 'z')},
            {"matched_specialist_id", std::string(kLeadSpecialistIdMax, 's')},
            {"source", std::string(kLeadSourceMax, 'w')},
            {"user_id", std::string(kLeadUserIdMax, 'u')},
            {"history", std::string(kLeadHistoryMax, 'h')},
            {"intake_summary", {{"a", std::string(kLeadIntakeMax - kLeadHistoryMax - 21, 'a')}}}};
  return b.dump();
}

// A lead from a fresh address every `every`, for `seconds`, each on a
// thread of its own so that a slow answer delays no other post.
std::vector<Answer> lead_stream(double seconds, milliseconds every, int block,
                                std::atomic<int>& next_address, const std::string& tag) {
  std::mutex mu;
  std::vector<Answer> out;
  std::vector<std::thread> posts;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  for (auto tick = Clock::now(); tick < end; tick += every) {
    std::this_thread::sleep_until(tick);
    const int n = next_address.fetch_add(1);
    posts.emplace_back([&, n] {
      Answer a = exchange(address(block, n), post_request(typical_lead(tag + std::to_string(n))));
      std::lock_guard lock(mu);
      out.push_back(a);
    });
  }
  for (auto& t : posts) t.join();
  return out;
}

struct StreamFigures {
  size_t posts = 0, within = 0;
  double p50 = 0, p99 = 0, max = 0;
  size_t slow_connects = 0;  // connecting alone took over 900 ms (a connection request dropped)
  std::map<int, int> statuses;
};
StreamFigures figures(const std::vector<Answer>& answers) {
  StreamFigures f;
  std::vector<double> ms;
  for (const Answer& a : answers) {
    ++f.posts;
    ++f.statuses[a.status];
    if (a.status == 200 && a.ms <= 1000) ++f.within;
    if (a.connect_ms > 900) ++f.slow_connects;
    ms.push_back(a.ms);
  }
  f.p50 = percentile(ms, 0.5);
  f.p99 = percentile(ms, 0.99);
  f.max = percentile(ms, 1.0);
  return f;
}
std::string statuses_text(const StreamFigures& f) {
  std::string s =
      f.slow_connects ? std::to_string(f.slow_connects) + " waited over 900 ms to connect; " : "";
  for (auto [status, n] : f.statuses) {
    s += (s.empty() || s.ends_with("; ") ? "" : ", ") + (status ? std::to_string(status) : "none") +
         ": " + std::to_string(n);
  }
  return s;
}

// --- pool ---------------------------------------------------------------------

int run_pool(int pairs, double seconds) {
  // The attacker is forked before any thread starts.
  bench::SlowAddresses attack(3, 300, 16);
  Dispatcher d;
  d.unlock("pool");
  const size_t cap = inbox_connection_cap(open_file_limit());
  std::atomic<int> next{0};
  std::printf("Load average at the start: %s. Connection cap %zu (file limit %zu).\n\n",
              load_average().c_str(), cap, open_file_limit());
  (void)lead_stream(2, milliseconds(50), 4, next, "warm-");
  std::printf(
      "| pair | phase | leads | answered 200 within 1 s | p50 / p99 / max | answers | server's "
      "connections | attacker's open / closed by the server "
      "|\n|---|---|---|---|---|---|---|---|\n");
  size_t attack_posts = 0, attack_within = 0;
  std::vector<double> ratios, attack_p50, floor_p50;
  const size_t base = open_handles();
  for (int p = 1; p <= pairs; ++p) {
    attack.hold();
    const int opened = attack.open(300 * 16, milliseconds(15'000));
    // Until the server holds its cap (or 15 s).
    for (auto until = Clock::now() + milliseconds(15'000);
         open_handles() < base + cap && Clock::now() < until;) {
      std::this_thread::sleep_for(milliseconds(50));
    }
    const size_t held = open_handles() - base;
    StreamFigures a = figures(lead_stream(seconds, milliseconds(50), 4, next, "attack-"));
    const int still_open = attack.open(0, milliseconds(0));
    const long closed = attack.closed_by_server();
    attack.release();
    std::printf(
        "| %d | attack | %zu | %zu (%.1f %%) | %.0f / %.0f / %.0f ms | %s | %zu | %d (%d at the "
        "start) / %ld |\n",
        p, a.posts, a.within, 100.0 * a.within / a.posts, a.p50, a.p99, a.max,
        statuses_text(a).c_str(), held, still_open, opened, closed);
    // The attack's connections close; the server lets go of them.
    for (auto until = Clock::now() + milliseconds(10'000);
         open_handles() > base + 16 && Clock::now() < until;) {
      std::this_thread::sleep_for(milliseconds(50));
    }
    StreamFigures f = figures(lead_stream(seconds, milliseconds(50), 4, next, "floor-"));
    std::printf("| %d | floor | %zu | %zu (%.1f %%) | %.0f / %.0f / %.0f ms | %s | — | — |\n", p,
                f.posts, f.within, 100.0 * f.within / f.posts, f.p50, f.p99, f.max,
                statuses_text(f).c_str());
    attack_posts += a.posts;
    attack_within += a.within;
    attack_p50.push_back(a.p50);
    floor_p50.push_back(f.p50);
    ratios.push_back(a.p50 / f.p50);
  }
  const double share =
      100.0 * static_cast<double>(attack_within) / static_cast<double>(attack_posts);
  std::printf(
      "\nDuring the attack %zu of %zu leads (%.2f %%) answered 200 within 1 s (target >= 99 %%: "
      "%s). Median latency with the attack %.1f ms (%.1f–%.1f), without %.1f ms (%.1f–%.1f); "
      "per-pair ratio median %.2f (%.2f–%.2f). Load average at the end: %s.\n",
      attack_within, attack_posts, share, share >= 99 ? "met" : "NOT met",
      bench::median(attack_p50), bench::minimum(attack_p50),
      *std::max_element(attack_p50.begin(), attack_p50.end()), bench::median(floor_p50),
      bench::minimum(floor_p50), *std::max_element(floor_p50.begin(), floor_p50.end()),
      bench::median(ratios), bench::minimum(ratios),
      *std::max_element(ratios.begin(), ratios.end()), load_average().c_str());
  return share >= 99 ? 0 : 1;
}

// --- budget -------------------------------------------------------------------

Json case_args(const std::string& id) {
  return {{"caseId", id},
          {"taxonomyPassportJson",
           R"({"x_stage":"X2","y_level":"Y2_Risk","m_modality":["M3"],)"
           R"("executor_role":"psychologist","org_scale":"Individual","topic_tags":["t"]})"},
          {"notesSanitized", "n"},
          {"aliases", Json::array()}};
}

int run_budget(int pairs) {
  Dispatcher d;
  d.unlock("flood");
  bool ok = true;
  std::printf("Load average at the start: %s.\n\n", load_average().c_str());

  // 1. The flood: 100 addresses, 60 leads each, 32 at a time.
  const auto before = std::filesystem::file_size(d.database("flood"));
  std::atomic<int> next{0};
  std::mutex mu;
  std::map<int, int> statuses;
  std::vector<double> ms;
  std::optional<double> first_refusal_s;
  const auto t0 = Clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < 32; ++c) {
    clients.emplace_back([&] {
      for (int n; (n = next.fetch_add(1)) < 6000;) {
        Answer a = exchange(address(5, n % 100),
                            post_request(largest_lead("flood-" + std::to_string(n) + "-")));
        std::lock_guard lock(mu);
        ++statuses[a.status];
        ms.push_back(a.ms);
        if (a.status == kInboxFullStatus && !first_refusal_s) {
          first_refusal_s = ms_since(t0) / 1000;
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  const double flood_s = ms_since(t0) / 1000;
  const auto after = std::filesystem::file_size(d.database("flood"));
  int saved = 0;
  for (int i = 0; i < 20; ++i)
    saved += d.call("db_insert_case", case_args("c" + std::to_string(i))).ok;
  const int64_t stored =
      Json::parse(d.must("inbox_lead_counts", {{"centerId", nullptr}}).text)["total"]
          .get<int64_t>();
  std::string counts;
  for (auto [s, n] : statuses)
    counts += (counts.empty() ? "" : ", ") + std::to_string(s) + ": " + std::to_string(n);
  std::printf(
      "| flood figure | value |\n|---|---|\n"
      "| leads posted (largest allowed, %zu bytes of JSON each) | 6,000 from 100 addresses, 60 "
      "each, in %.1f s |\n"
      "| answers | %s |\n| first inbox_full after | %.1f s |\n| leads stored | %lld |\n"
      "| database file before / after | %.1f / %.1f MiB |\n| case saves after the flood | %d of 20 "
      "|\n"
      "| post latency p50 / p99 | %.0f / %.0f ms |\n\n",
      largest_lead("x").size(), flood_s, counts.c_str(), first_refusal_s.value_or(0),
      static_cast<long long>(stored), before / 1048576.0, after / 1048576.0, saved,
      percentile(ms, 0.5), percentile(ms, 0.99));
  ok = ok && saved == 20 && statuses[200] == stored && after - before < (48u << 20);

  // 2. The first lead after an unlock: the day's leads read from the index.
  // A day's budget of them, but for the room of the leads measured (which,
  // from addresses not seen, take the reserve for first leads).
  const int day_leads =
      ((32 << 20) - (64 << 10)) / (36 + 1 + 1 + 1 + 2 + static_cast<int>(kLeadRowOverhead));
  d.unlock("day-full");
  auto seeded = with_db(*d.app.db, [&](Connection& conn) -> Status {
    bench::must(conn.exec("BEGIN"), "begin");
    auto st = bench::prepare_or_abort(conn,
                                      "INSERT INTO leads (id, center_id, name, contact, "
                                      "created_at) VALUES (?1, 'x', 'n', 'c', ?2)");
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (int i = 0; i < day_leads; ++i) {
      st.bind(1, new_uuid_v4())
          .bind(2, std::to_string(now - 23 * 3600 + i * (23 * 3600 / day_leads)));
      bench::must(st.exec(), "lead");
      st.reset();
    }
    return conn.exec("COMMIT");
  });
  if (!seeded) return 2;
  d.unlock("day-empty");
  auto first_lead = [&](const std::string& slug, int n) {
    d.unlock(slug);
    return exchange(address(6, n), post_request(typical_lead("first-" + std::to_string(n))));
  };
  std::vector<double> full_ms, empty_ms, diff;
  std::map<int, int> first_statuses;
  int n = 0;
  (void)first_lead("day-empty", n++);
  (void)first_lead("day-full", n++);
  for (int p = 0; p < pairs; ++p) {
    // The order alternates, so that what follows a switch of profiles falls on both.
    Answer e, f;
    if (p % 2) {
      f = first_lead("day-full", n++);
      e = first_lead("day-empty", n++);
    } else {
      e = first_lead("day-empty", n++);
      f = first_lead("day-full", n++);
    }
    ++first_statuses[e.status];
    ++first_statuses[f.status];
    empty_ms.push_back(e.ms);
    full_ms.push_back(f.ms);
    diff.push_back(f.ms - e.ms);
  }
  std::printf(
      "| first lead after an unlock | median (min–max) |\n|---|---|\n"
      "| profile with no leads (floor) | %.1f ms (%.1f–%.1f) |\n"
      "| profile whose last 24 hours hold %d of the smallest leads (a full budget) | %.1f ms "
      "(%.1f–%.1f) |\n| difference per pair | %.1f ms (%.1f–%.1f); target <= 50 ms: %s |\n\n",
      bench::median(empty_ms), bench::minimum(empty_ms),
      *std::max_element(empty_ms.begin(), empty_ms.end()), day_leads, bench::median(full_ms),
      bench::minimum(full_ms), *std::max_element(full_ms.begin(), full_ms.end()),
      bench::median(diff), bench::minimum(diff), *std::max_element(diff.begin(), diff.end()),
      bench::median(diff) <= 50 ? "met" : "NOT met");
  std::string first_counts;
  for (auto [st, k] : first_statuses) {
    first_counts +=
        (first_counts.empty() ? "" : ", ") + std::to_string(k) + " x " + std::to_string(st);
  }
  std::printf("First leads measured: %s.\n\n", first_counts.c_str());
  ok = ok && bench::median(diff) <= 50 &&
       first_statuses[200] == static_cast<int>(2 * empty_ms.size());
  std::printf("Load average at the end: %s.\n", load_average().c_str());
  return ok ? 0 : 1;
}

// --- fair -----------------------------------------------------------------------

// An ordinary enquiry of about 2 KB.
std::string enquiry(const std::string& name) {
  return Json{{"name", name},
              {"contact", "+7 900 000-00-00"},
              {"center_id", "bench"},
              {"source", "site"},
              {"history", std::string(1900, 'h')}}
      .dump();
}

int run_fair(double seconds) {
  Dispatcher d;
  d.unlock("fair");
  bool ok = true;
  std::printf("Load average at the start: %s.\n\n", load_average().c_str());
  // Three genuine enquiries before the flood.
  for (int i = 0; i < 3; ++i) {
    ok = exchange(address(8, i), post_request(enquiry("before-" + std::to_string(i)))).status ==
             200 &&
         ok;
  }
  // 200 addresses post the largest leads, each one a second (its 60 a minute).
  std::mutex mu;
  std::map<int, int> statuses;
  std::vector<double> ms;
  const auto t0 = Clock::now();
  const auto end =
      t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> flood;
  for (int a = 0; a < 200; ++a) {
    flood.emplace_back([&, a] {
      auto next = t0 + milliseconds(a * 5);
      for (int n = 0; Clock::now() < end; ++n) {
        std::this_thread::sleep_until(next);
        next += milliseconds(1000);
        Answer r = exchange(address(9, a), post_request(largest_lead("f" + std::to_string(a) + "-" +
                                                                     std::to_string(n) + "-")));
        std::lock_guard lock(mu);
        ++statuses[r.status];
        ms.push_back(r.ms);
      }
    });
  }
  for (auto& t : flood) t.join();
  const double flood_s = ms_since(t0) / 1000;
  // Then five ordinary enquiries from addresses not seen today.
  int fresh_ok = 0;
  std::vector<double> fresh_ms;
  for (int i = 0; i < 5; ++i) {
    Answer r = exchange(address(8, 100 + i), post_request(enquiry("after-" + std::to_string(i))));
    fresh_ok += r.status == 200;
    fresh_ms.push_back(r.ms);
  }
  // What the panel shows: the first page, then page after page.
  int shown_after = 0, pages = 0;
  bool before_reached = false;
  Json page = Json::parse(d.must("inbox_list_leads", {{"centerId", nullptr}}).text);
  for (const auto& l : page) shown_after += l["name"].get<std::string>().starts_with("after-");
  while (!page.empty()) {
    ++pages;
    for (const auto& l : page) {
      before_reached = before_reached || l["name"].get<std::string>() == "before-0";
    }
    page = Json::parse(
        d.must("inbox_list_leads", {{"centerId", nullptr}, {"beforeLeadId", page.back()["id"]}})
            .text);
  }
  int saved = 0;
  for (int i = 0; i < 20; ++i) {
    saved += d.call("db_insert_case", case_args("c" + std::to_string(i))).ok;
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the refusals are written
  const Json refused = Json::parse(d.must("inbox_lead_refusals").text);
  const int64_t stored =
      Json::parse(d.must("inbox_lead_counts", {{"centerId", nullptr}}).text)["total"]
          .get<int64_t>();
  std::string counts;
  for (auto [st, n] : statuses) {
    counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " x " + std::to_string(st);
  }
  std::printf(
      "| figure | value |\n|---|---|\n"
      "| flood: largest leads from 200 addresses, one a second each | %zu posts in %.0f s |\n"
      "| flood answers | %s |\n| flood post latency p50 / p99 | %.0f / %.0f ms |\n"
      "| leads stored in all (3 before, flood, 5 after) | %lld |\n"
      "| enquiries of 2 KB from fresh addresses after the flood | %d of 5 answered 200 (%.0f ms "
      "slowest), %d of 5 on the first page |\n"
      "| the enquiries before the flood | %s, on page %d of the panel's pages |\n"
      "| refused today, as the page is told | budget %lld, disk %lld, rate %lld |\n"
      "| case saves after the flood | %d of 20 |\n\n",
      ms.size(), flood_s, counts.c_str(), percentile(ms, 0.5), percentile(ms, 0.99),
      static_cast<long long>(stored), fresh_ok, *std::max_element(fresh_ms.begin(), fresh_ms.end()),
      shown_after, before_reached ? "reached" : "NOT reached", pages,
      static_cast<long long>(refused["budget"].get<int64_t>()),
      static_cast<long long>(refused["disk"].get<int64_t>()),
      static_cast<long long>(refused["rate"].get<int64_t>()), saved);
  ok = ok && fresh_ok == 5 && shown_after == 5 && before_reached && saved == 20;
  std::printf("Load average at the end: %s.\n", load_average().c_str());
  return ok ? 0 : 1;
}

// --- lists ----------------------------------------------------------------------

struct ListTimes {
  double total = 0, unlock = 0, people = 0, counts = 0, reception = 0;
};

ListTimes unlock_and_read(Dispatcher& d, const std::string& slug) {
  ListTimes t;
  auto timed = [&](double& slot, std::string_view cmd, const Json& args) {
    auto t0 = Clock::now();
    d.must(cmd, args);
    slot = ms_since(t0);
  };
  auto t0 = Clock::now();
  timed(t.unlock, "db_unlock_profile", {{"profileSlug", slug}, {"password", kPassword}});
  timed(t.people, "inbox_list_leads", {{"centerId", nullptr}, {"limit", 200}});
  timed(t.counts, "inbox_lead_counts", {{"centerId", nullptr}});
  timed(t.reception, "inbox_list_leads", {{"centerId", nullptr}, {"limit", 20}});
  t.total = ms_since(t0);
  return t;
}

void seed_largest_leads(Dispatcher& d, int count) {
  const AcceptedLead lead =
      validate_inbox_body(parse_inbox_body(largest_lead("seeded-")).value()).value();
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto r = with_db(*d.app.db, [&](Connection& conn) -> Status {
    auto st = bench::prepare_or_abort(
        conn,
        "INSERT INTO leads (id, center_id, name, contact, specialist_id, intake_json, source, "
        "user_id, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    const char* statuses[] = {"new", "contacted", "converted", "closed"};
    for (int i = 0; i < count; ++i) {
      if (i % 1000 == 0) bench::must(conn.exec("BEGIN"), "begin");
      st.bind(1, new_uuid_v4()).bind(2, lead.center_id).bind(3, lead.name).bind(4, lead.contact);
      st.bind(5, lead.specialist_id).bind(6, lead.intake_json).bind(7, lead.source);
      st.bind(8, lead.user_id).bind(9, statuses[i % 4]);
      st.bind(10,
              std::to_string(now - 365 * 86400 + static_cast<int64_t>(i) * (365 * 86400 / count)));
      bench::must(st.exec(), "lead");
      st.reset();
      if (i % 1000 == 999 || i == count - 1) bench::must(conn.exec("COMMIT"), "commit");
    }
    return {};
  });
  if (!r) std::exit(2);
}

int run_lists(int pairs, int leads) {
  Dispatcher d;
  std::printf("Load average at the start: %s.\n\n", load_average().c_str());
  d.unlock("leads-none");
  d.unlock("leads-full");
  auto t0 = Clock::now();
  seed_largest_leads(d, leads);
  const double seed_s = ms_since(t0) / 1000;
  const double file_mib = std::filesystem::file_size(d.database("leads-full")) / 1048576.0;

  // The first unlock after the upgrade builds the lead indexes: undone
  // here, and timed once.
  auto undo = with_db(*d.app.db, [](Connection& conn) -> Status {
    return conn.exec(
        "DROP INDEX idx_leads_created; DROP INDEX idx_leads_center_created; "
        "DELETE FROM schema_migrations WHERE version = 40");
  });
  if (!undo) return 2;
  d.must("db_lock");
  t0 = Clock::now();
  d.must("db_unlock_profile", {{"profileSlug", "leads-full"}, {"password", kPassword}});
  const double upgrade_ms = ms_since(t0);

  // A lead every 50 ms while the full profile is read.
  std::atomic<bool> posting{false}, stop{false};
  std::mutex mu;
  std::vector<Answer> posted;
  std::thread poster([&] {
    int n = 0;
    for (auto tick = Clock::now(); !stop; tick += milliseconds(50)) {
      std::this_thread::sleep_until(tick);
      if (!posting) continue;
      Answer a =
          exchange(address(7, n), post_request(typical_lead("meanwhile-" + std::to_string(n))));
      ++n;
      std::lock_guard lock(mu);
      posted.push_back(a);
    }
  });
  // The leads posted meanwhile leave the profile after each run, so that
  // both stay as seeded.
  auto forget_posted = [&] {
    std::this_thread::sleep_for(milliseconds(100));  // the last post's answer
    auto r = with_db(*d.app.db, [](Connection& conn) -> Status {
      // Through the index: the seeded leads are older than a day.
      auto st =
          conn.prepare("DELETE FROM leads WHERE created_at >= ?1 AND name LIKE 'meanwhile-%'");
      if (!st) return std::unexpected(st.error());
      return st->bind(1, std::to_string(now_unix() - 86400)).exec();
    });
    if (!r) std::exit(2);
  };
  (void)unlock_and_read(d, "leads-none");
  (void)unlock_and_read(d, "leads-full");
  std::vector<double> none_ms, full_ms, diff, ratio;
  std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> parts;
  double longest_list = 0, longest_counts = 0;
  for (int p = 0; p < pairs; ++p) {
    // Leads are posted during both. The profiles take turns: an unlock of
    // the profile already open, while the server writes to it, can find its
    // file locked (see bench/README.md).
    posting = true;
    ListTimes none = unlock_and_read(d, "leads-none");
    posting = false;
    forget_posted();
    posting = true;
    ListTimes full = unlock_and_read(d, "leads-full");
    posting = false;
    forget_posted();
    for (auto [name, a, b] : {std::tuple{"unlock", none.unlock, full.unlock},
                              std::tuple{"people of the leads", none.people, full.people},
                              std::tuple{"lead counts", none.counts, full.counts},
                              std::tuple{"reception journal", none.reception, full.reception}}) {
      parts[name].first.push_back(a);
      parts[name].second.push_back(b);
    }
    none_ms.push_back(none.total);
    full_ms.push_back(full.total);
    diff.push_back(full.total - none.total);
    ratio.push_back(full.total / none.total);
    longest_list = std::max({longest_list, full.people, full.reception});
    longest_counts = std::max(longest_counts, full.counts);
  }
  stop = true;
  poster.join();
  StreamFigures f = figures(posted);

  // How long each read holds the database: timed inside the lock, right
  // after an unlock (pages not yet in the connection's cache) and again,
  // wall clock and the thread's CPU time.
  struct Hold {
    std::vector<double> wall, cpu;
  };
  auto thread_cpu_ms = [] {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  };
  std::map<std::string, Hold> holds;
  auto held = [&](const std::string& what, auto&& read) {
    auto r = with_db(*d.app.db, [&](Connection& conn) -> std::expected<void, std::string> {
      const double c0 = thread_cpu_ms();
      const auto t0 = Clock::now();
      if (!read(conn)) return std::unexpected(std::string("read failed"));
      holds[what].wall.push_back(ms_since(t0));
      holds[what].cpu.push_back(thread_cpu_ms() - c0);
      return {};
    });
    if (!r) std::exit(2);
  };
  auto people = [](Connection& conn) { return query_leads(conn, "", 200).has_value(); };
  auto journal = [](Connection& conn) { return query_leads(conn, "", 20).has_value(); };
  auto counts = [](Connection& conn) {
    auto st = conn.prepare(
        "SELECT count(*), count(*) FILTER (WHERE status NOT IN ('converted', 'closed')) FROM "
        "leads INDEXED BY idx_leads_center_status");
    return st && st->step().has_value();
  };
  for (int p = 0; p < pairs; ++p) {
    d.must("db_unlock_profile", {{"profileSlug", "leads-full"}, {"password", kPassword}});
    held("a: 200 leads (the people of the leads), first after the unlock", people);
    held("b: 200 leads, again", people);
    held("c: the counts", counts);
    held("d: 20 leads (the reception journal)", journal);
    d.must("db_unlock_profile", {{"profileSlug", "leads-full"}, {"password", kPassword}});
    held("e: 20 leads, first after the unlock", journal);
  }
  std::printf(
      "| read of the profile with %d leads | database held, median (max) | thread CPU, median "
      "|\n|---|---|---|\n",
      leads);
  double longest_hold = 0;
  for (const auto& [what, h] : holds) {
    longest_hold = std::max(longest_hold, bench::median(h.wall));
    std::printf("| %s | %.1f ms (%.1f) | %.1f ms |\n", what.substr(3).c_str(),
                bench::median(h.wall), *std::max_element(h.wall.begin(), h.wall.end()),
                bench::median(h.cpu));
  }
  std::printf("\n| step of the pairs | no leads, median | %d leads, median |\n|---|---|---|\n",
              leads);
  for (const auto& [name, v] : parts) {
    std::printf("| %s | %.1f ms | %.1f ms |\n", name.c_str(), bench::median(v.first),
                bench::median(v.second));
  }
  std::printf("\n");
  const bool met =
      bench::median(diff) <= 200 && longest_hold <= 50 && f.within == f.posts && f.posts > 0;
  std::printf(
      "| figure | value |\n|---|---|\n"
      "| profile | %d leads of the largest allowed size, %.0f MiB (seeded in %.0f s) |\n"
      "| first unlock after the upgrade (builds the two lead indexes) | %.0f ms |\n"
      "| unlock and lead reads, no leads (floor), median (min–max) | %.0f ms (%.0f–%.0f) |\n"
      "| the same, %d leads | %.0f ms (%.0f–%.0f) |\n"
      "| difference per pair, median (min–max) | %.1f ms (%.1f–%.1f); target <= 200 ms |\n"
      "| ratio per pair, median | %.2f |\n"
      "| longest command of the pairs: lead list, counts (waits for the lock included) | %.1f "
      "ms, %.1f ms |\n"
      "| leads posted meanwhile (both profiles) | %zu, %zu answered 200 within 1 s, p50 / p99 / "
      "max "
      "%.0f / %.0f / %.0f ms; %s |\n"
      "| targets | %s |\n\nLoad average at the end: %s.\n",
      leads, file_mib, seed_s, upgrade_ms, bench::median(none_ms), bench::minimum(none_ms),
      *std::max_element(none_ms.begin(), none_ms.end()), leads, bench::median(full_ms),
      bench::minimum(full_ms), *std::max_element(full_ms.begin(), full_ms.end()),
      bench::median(diff), bench::minimum(diff), *std::max_element(diff.begin(), diff.end()),
      bench::median(ratio), longest_list, longest_counts, f.posts, f.within, f.p50, f.p99, f.max,
      statuses_text(f).c_str(), met ? "met" : "NOT met", load_average().c_str());
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  raise_open_file_limit();  // it hosts the inbox server
  if (argc < 2) {
    std::cerr << "usage: inbox_attacks pool|budget|lists|fair [--pairs N] [--seconds S] [--leads "
                 "N]\n";
    return 2;
  }
  const std::string what = argv[1];
  int pairs = 3, leads = 12000;
  double seconds = 10;
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--pairs") pairs = std::atoi(argv[i + 1]);
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    if (a == "--leads") leads = std::atoi(argv[i + 1]);
  }
  if (what == "pool") return run_pool(pairs, seconds);
  if (what == "budget") return run_budget(std::max(pairs, 5));
  if (what == "lists") return run_lists(std::max(pairs, 25), leads);
  if (what == "fair") return run_fair(seconds);
  std::cerr << "unknown: " << what << "\n";
  return 2;
}

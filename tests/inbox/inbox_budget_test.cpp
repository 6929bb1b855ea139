// The inbox server against one client address that tries to stall it,
// exhaust it or flood it: the address's connections beyond its budget are
// closed at once, the server's connections in all stay well below the file
// limit, its leads beyond the rate get 429, and meanwhile other addresses'
// leads, case saves and unlocks go through. Leads that arrive together are
// stored in one transaction, a savepoint each.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "cases/case_fixtures.h"
#include "inbox_fixture.h"
#include "local_api/inbox_router.h"
#include "local_api/inbox_server.h"
#include "local_api/lead_rate.h"

namespace kovrel::testing {
namespace {

using namespace std::chrono;
using InboxBudgets = InboxServerTest;

TEST_F(InboxBudgets, DribblersOfOneAddressDelayNoOtherAddress) {
  const std::string body = lead("slow");
  std::vector<std::unique_ptr<DrippingClient>> slow;
  for (int i = 0; i < 40; ++i) {
    if (i % 2) {
      slow.push_back(std::make_unique<DrippingClient>(
          "", post_head(body.size(), "X-Pad: " + std::string(300, 'a') + "\r\n"), milliseconds(100),
          "127.0.0.2"));
    } else {
      slow.push_back(std::make_unique<DrippingClient>(
          post_head(body.size()), body + std::string(300, ' '), milliseconds(100), "127.0.0.2"));
    }
  }
  std::this_thread::sleep_for(milliseconds(300));
  int connected = 0;
  for (const auto& c : slow) connected += c->still_connected() ? 1 : 0;
  EXPECT_EQ(connected, static_cast<int>(kConnectionsPerAddress));

  for (int i = 0; i < 3; ++i) {
    HttpReply r;
    EXPECT_LT(time_of([&] { r = post("/api/inbox", lead("quick")); }), milliseconds(1000));
    EXPECT_EQ(r.status, 200);
    EXPECT_LT(time_of([&] {
                r = send_raw_from("127.0.0.3",
                                  "GET /api/inbox/health HTTP/1.1\r\n"
                                  "Host: x\r\nConnection: close\r\n\r\n");
              }),
              milliseconds(1000));
    EXPECT_EQ(r.status, 200);
  }
  EXPECT_EQ(db->count("SELECT count(*) FROM leads"), 3);
}

TEST_F(InboxBudgets, FloodOfOneAddressIsRefusedWithoutLosingALead) {
  std::mutex mu;
  std::vector<std::string> stored_ids;
  int limited = 0;
  std::vector<std::string> other;
  std::vector<std::thread> flood;
  for (int t = 0; t < 4; ++t) {
    flood.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        HttpReply r = post_from("127.0.0.2", "/api/inbox",
                                lead("flood-" + std::to_string(t) + "-" + std::to_string(i)));
        std::lock_guard lock(mu);
        if (r.status == 200) {
          stored_ids.push_back(r.json()["lead_id"]);
        } else if (r.status == 429 && r.body == error_body("rate_limited")) {
          ++limited;
          int wait = std::stoi(r.header("retry-after"));
          EXPECT_GE(wait, 1);
          EXPECT_LE(wait, 60);
          EXPECT_EQ(r.header("access-control-allow-origin"), "*");
        } else {
          other.push_back(std::to_string(r.status) + " " + r.body);
        }
      }
    });
  }
  for (int i = 0; i < 5; ++i) {
    HttpReply r;
    EXPECT_LT(time_of([&] { r = post_from("127.0.0.3", "/api/inbox", lead("other")); }),
              milliseconds(1000));
    EXPECT_EQ(r.status, 200) << r.body;
  }
  for (auto& t : flood) t.join();
  EXPECT_TRUE(other.empty()) << other.front();
  EXPECT_EQ(stored_ids.size(), static_cast<size_t>(kLeadsPerMinute));
  EXPECT_EQ(limited, 80 - kLeadsPerMinute);

  // Every lead answered 200 is stored, once; nothing else of the flood is.
  std::set<std::string> ids;
  auto st = db->conn().prepare("SELECT id FROM leads WHERE name LIKE 'flood-%'").value();
  while (st.step().value()) ids.insert(st.text(0));
  EXPECT_EQ(ids, std::set<std::string>(stored_ids.begin(), stored_ids.end()));
  EXPECT_EQ(db->count("SELECT count(DISTINCT name) FROM leads"),
            db->count("SELECT count(*) FROM leads WHERE name LIKE 'flood-%'") + 1);

  EXPECT_EQ(post_from("127.0.0.2", "/api/inbox", lead("again")).status, 429);
  EXPECT_EQ(post_from("127.0.0.4", "/api/inbox", lead("fourth")).status, 200);
  // Only leads count: the address may still read the health check.
  EXPECT_EQ(send_raw_from("127.0.0.2",
                          "GET /api/inbox/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                .status,
            200);
  // The day's counts tell the specialist of the refused leads, once the
  // server has had a quiet second to write them.
  Json today = Json::object();
  for (int i = 0; i < 40 && today.value("rate", 0) != 80 - kLeadsPerMinute + 1; ++i) {
    std::this_thread::sleep_for(milliseconds(100));
    today = db->ok("inbox_lead_refusals");
  }
  EXPECT_EQ(today["rate"], 80 - kLeadsPerMinute + 1);
  EXPECT_EQ(today["budget"], 0);
}

// Holds `addresses` x `per_address` stalling connections to the server, from
// 127.0.<block>.1 on, re-opening each one the server closes, until killed.
// Each sends a byte of a request line every half second, so that the server
// holds it until its whole-request deadline rather than its idle one.
// It runs in a child process (forked before any thread starts), so that its
// sockets count against a file limit of their own; it starts when a byte
// arrives on `go`. After its first round it writes to `report` how many
// connections the server could admit of those it managed to open (a machine
// with a low hard file limit opens fewer than asked).
pid_t start_attacker(int block, int addresses, int per_address, int go, int report) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  rlimit lim{};
  ::getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &lim);
  char byte;
  if (::read(go, &byte, 1) != 1) ::_exit(0);
  std::vector<int> fds(static_cast<size_t>(addresses * per_address), -1);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(kInboxPort);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  auto last_byte = steady_clock::now();
  for (bool reported = false;; reported = true) {
    const bool send_byte = steady_clock::now() - last_byte >= milliseconds(500);
    if (send_byte) last_byte = steady_clock::now();
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i] >= 0) {
        pollfd p{fds[i], POLLIN | POLLRDHUP, 0};
        if (::poll(&p, 1, 0) == 0) {
          if (send_byte) (void)::send(fds[i], "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          continue;
        }
        ::close(fds[i]);
      }
      fds[i] = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (fds[i] < 0) continue;
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl((127u << 24) | (static_cast<uint32_t>(block) << 8) |
                                   static_cast<uint32_t>(1 + static_cast<int>(i) / per_address));
      int one = 1;
      ::setsockopt(fds[i], IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
      ::bind(fds[i], reinterpret_cast<sockaddr*>(&from), sizeof from);
      if (::connect(fds[i], reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
          errno != EINPROGRESS) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
    if (!reported) {
      uint32_t admissible = 0;
      for (int a = 0; a < addresses; ++a) {
        unsigned held = 0;
        for (int k = 0; k < per_address; ++k)
          held += fds[static_cast<size_t>(a * per_address + k)] >= 0;
        admissible += std::min(held, kConnectionsPerAddress);
      }
      (void)!::write(report, &admissible, sizeof admissible);
    }
    ::usleep(20'000);
  }
}

// What an attacker reported after its first round; 0 when it said nothing.
uint32_t attacker_report(int report) {
  pollfd p{report, POLLIN, 0};
  uint32_t n = 0;
  if (::poll(&p, 1, 10'000) <= 0 || ::read(report, &n, sizeof n) != sizeof n) return 0;
  return n;
}

// Handles open in this process; the largest number when none is left to look.
size_t open_handles() {
  std::error_code ec;
  std::filesystem::directory_iterator it("/proc/self/fd", ec);
  if (ec) return SIZE_MAX;
  size_t n = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

// A lead from 127.0.0.1 gets an answer, or its connection is closed, within
// a second: nothing waits on the attackers.
bool answered_or_closed_within_a_second(const std::string& body) {
  int fd = connect_inbox("127.0.0.1");
  if (fd < 0) return true;  // refused outright
  std::string raw = post_head(body.size()) + body;
  (void)::send(fd, raw.data(), raw.size(), MSG_NOSIGNAL);
  pollfd p{fd, POLLIN | POLLRDHUP, 0};
  bool seen = ::poll(&p, 1, 1000) > 0;
  ::close(fd);
  return seen;
}

TEST(InboxFileBudget, ThousandsOfStallingConnectionsUnderALowFileLimit) {
  int go_one[2], go_many[2], report_one[2], report_many[2];
  for (int* p : {go_one, go_many, report_one, report_many}) ASSERT_EQ(::pipe(p), 0);
  // One address with 2,000 connections; then 80 addresses with 20 each,
  // more than the whole file limit.
  pid_t one_address = start_attacker(1, 1, 2000, go_one[0], report_one[1]);
  pid_t many = start_attacker(2, 80, 20, go_many[0], report_many[1]);
  ASSERT_GT(one_address, 0);
  ASSERT_GT(many, 0);
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low{1024, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  {
    TestDb t;
    ASSERT_TRUE(start_inbox_server_when_free(t.app));
    const Json unlock = {{"profileSlug", "school"}, {"password", "master-password"}};
    ASSERT_EQ(t.call("db_unlock_profile", unlock).text, "null");

    ASSERT_EQ(::write(go_one[1], "1", 1), 1);
    EXPECT_GT(attacker_report(report_one[0]), 0u);
    std::this_thread::sleep_for(milliseconds(500));
    // Answered at once on a quiet machine; the bound leaves room for a
    // loaded one sharing its cores with 2,000 connections' churn, and stays
    // below the 2 s idle cut a shut inbox would have to wait for.
    for (int i = 0; i < 3; ++i) {
      HttpReply r;
      EXPECT_LT(time_of([&] { r = post("/api/inbox", lead("during")); }), milliseconds(1800));
      EXPECT_EQ(r.status, 200);
    }
    insert_case(t, "case-1");

    const size_t before = open_handles();
    ASSERT_EQ(::write(go_many[1], "1", 1), 1);
    // The server fills its budget and holds there, far from the limit. On a
    // busy machine the listen backlog, shared with the first attacker's
    // churn, drops connection attempts, and their retries back off for
    // seconds: the wait may be long, and ends soon after the budget is full.
    const size_t full_at =
        std::min<size_t>(inbox_connection_cap(1024), before + attacker_report(report_many[0]));
    size_t most = 0;
    auto until = steady_clock::now() + seconds(20);
    for (bool full = false; steady_clock::now() < until;) {
      most = std::max(most, open_handles());
      if (!full && most >= full_at) {
        full = true;
        until = std::min(until, steady_clock::now() + milliseconds(500));
      }
      std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_GE(most, full_at);
    EXPECT_LT(most, inbox_connection_cap(1024) + 64);
    insert_case(t, "case-2");
    t.lock();
    EXPECT_EQ(t.call("db_unlock_profile", unlock).text, "null");
    EXPECT_EQ(t.ok("db_list_case_summaries").size(), 2u);
    EXPECT_TRUE(answered_or_closed_within_a_second(lead("refused-or-served")));
    EXPECT_LT(open_handles(), inbox_connection_cap(1024) + 64);

    ::kill(one_address, SIGKILL);
    ::kill(many, SIGKILL);
    ::waitpid(one_address, nullptr, 0);
    ::waitpid(many, nullptr, 0);
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(post("/api/inbox", lead("after")).status, 200);
    EXPECT_EQ(t.count("SELECT count(*) FROM leads WHERE name = 'during'"), 3);
    EXPECT_EQ(t.count("SELECT count(*) FROM leads WHERE name = 'after'"), 1);
    stop_inbox_server(*t.app.inbox);
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  for (int* p : {go_one, go_many, report_one, report_many}) {
    ::close(p[0]);
    ::close(p[1]);
  }
}

// Addresses together cannot shut the inbox: 40 addresses with 16
// connections each, more than a file limit of 1,024 lets the server hold,
// drip their request line, and leads from fresh addresses are answered all
// the same, each taking the place of a dripping connection.
TEST(InboxPool, AddressesTogetherCannotShutTheInbox) {
  int go[2], report[2];
  for (int* p : {go, report}) ASSERT_EQ(::pipe(p), 0);
  pid_t attacker = start_attacker(4, 40, 16, go[0], report[1]);
  ASSERT_GT(attacker, 0);
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit low{1024, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  const size_t cap = inbox_connection_cap(1024);
  {
    TestDb t;
    ASSERT_TRUE(start_inbox_server_when_free(t.app));
    const size_t before = open_handles();
    ASSERT_EQ(::write(go[1], "1", 1), 1);
    ASSERT_GT(attacker_report(report[0]), cap) << "the attacker could not open enough connections";
    // The server fills up with the dripping connections (and holds about
    // that many while they are replaced).
    size_t most = 0;
    for (auto until = steady_clock::now() + seconds(20);
         most < before + cap && steady_clock::now() < until;) {
      size_t now_open = open_handles();
      if (now_open != SIZE_MAX) most = std::max(most, now_open);
      std::this_thread::sleep_for(milliseconds(20));
    }
    ASSERT_GE(most, before + cap) << "the attacker never filled the server";

    std::vector<int> statuses;
    milliseconds slowest{0};
    for (int i = 0; i < 20; ++i) {
      HttpReply r;
      slowest = std::max(slowest, time_of([&] {
                           r = post_from("127.0.5." + std::to_string(i + 1), "/api/inbox",
                                         lead("fresh-" + std::to_string(i)));
                         }));
      statuses.push_back(r.status);
    }
    EXPECT_EQ(statuses, std::vector<int>(20, 200));
    EXPECT_LT(slowest, milliseconds(5000));  // generous: answered at once when unloaded
    EXPECT_EQ(t.count("SELECT count(*) FROM leads WHERE name LIKE 'fresh-%'"), 20);
    const size_t after = open_handles();
    EXPECT_LT(after, before + cap + 2 * inbox_connection_slack(cap) + 8);

    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    stop_inbox_server(*t.app.inbox);
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  for (int* p : {go, report}) {
    ::close(p[0]);
    ::close(p[1]);
  }
}

TEST(LeadRuns, OneTransactionAndASavepointEach) {
  TestDb t;
  t.exec(
      "CREATE TRIGGER refuse_lead BEFORE INSERT ON leads WHEN NEW.name = 'refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  int commits = 0;
  sqlite3_commit_hook(
      t.conn().raw(),
      [](void* n) {
        ++*static_cast<int*>(n);
        return 0;
      },
      &commits);
  const std::vector<std::string> bodies = {lead("a"), lead("b"), lead("refused"), "{", lead("c")};
  std::vector<InboxRequest> reqs;
  for (const auto& b : bodies) reqs.push_back({"POST", "/api/inbox", std::nullopt, b, "10.0.0.1"});
  reqs.push_back({"GET", "/api/inbox/health", std::nullopt, "", "10.0.0.1"});
  const std::string last = lead("d");
  reqs.push_back({"POST", "/api/inbox/leads", std::nullopt, last, "10.0.0.1"});
  InboxGuards guards;

  auto run = handle_inbox_requests(reqs, *t.app.db, guards);
  ASSERT_EQ(run.size(), 5u);  // the run ends before the health check
  std::vector<int> statuses;
  for (const auto& a : run) statuses.push_back(a.status);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 500, 400, 200}));
  EXPECT_TRUE(run[2].body.starts_with(R"({"error":"insert lead: )")) << run[2].body;
  EXPECT_NE(run[2].body.find("refused by the test"), std::string::npos) << run[2].body;
  EXPECT_EQ(run[3].body, error_body("invalid_json"));
  EXPECT_EQ(commits, 1);
  // Stored in arrival order, each under the id it was answered with.
  auto st = t.conn().prepare("SELECT id, name FROM leads ORDER BY rowid").value();
  std::vector<std::string> names;
  for (size_t i : {0u, 1u, 4u}) {
    ASSERT_TRUE(st.step().value());
    EXPECT_EQ(run[i].body, R"({"lead_id":")" + st.text(0) + R"(","ok":true})");
    names.push_back(st.text(1));
  }
  EXPECT_FALSE(st.step().value());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

  std::span<const InboxRequest> rest(reqs.begin() + 5, reqs.end());
  auto health = handle_inbox_requests(rest, *t.app.db, guards);
  ASSERT_EQ(health.size(), 1u);
  EXPECT_EQ(health[0].status, 200);
  EXPECT_EQ(handle_inbox_requests(rest.subspan(1), *t.app.db, guards).at(0).status, 200);
  EXPECT_EQ(commits, 2);

  // No database: every lead that passed its checks answers "db_locked".
  t.lock();
  auto locked = handle_inbox_requests(std::span(reqs).first(4), *t.app.db, guards);
  std::vector<std::string> locked_bodies;
  for (const auto& a : locked) locked_bodies.push_back(a.body);
  EXPECT_EQ(locked_bodies,
            (std::vector<std::string>{error_body("db_locked"), error_body("db_locked"),
                                      error_body("db_locked"), error_body("invalid_json")}));
}

TEST(LeadRate, SlidingMinutePerAddress) {
  LeadRate::Clock::time_point now{};
  LeadRate rate(3, [&] { return now; });
  EXPECT_FALSE(rate.take("10.0.0.1"));
  now += seconds(20);
  EXPECT_FALSE(rate.take("10.0.0.1"));
  EXPECT_FALSE(rate.take("10.0.0.1"));
  EXPECT_EQ(rate.take("10.0.0.1"), 40);  // the first leaves the window at 60 s
  EXPECT_EQ(rate.blocked_for("10.0.0.1"), 40);
  EXPECT_FALSE(rate.take("10.0.0.2"));  // another address is not affected
  now += seconds(40);
  EXPECT_FALSE(rate.blocked_for("10.0.0.1"));
  EXPECT_FALSE(rate.take("10.0.0.1"));
  EXPECT_EQ(rate.take("10.0.0.1"), 20);  // refusals were not counted
}

}  // namespace
}  // namespace kovrel::testing

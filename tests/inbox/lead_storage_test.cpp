// What leads may take: every field within what a website form needs, the
// day's leads within a byte budget and the disk's free space above a
// reserve, so that a flood of leads never leaves case work without room;
// and lead lists and counts that read only what they answer, however many
// and however large the stored leads are.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "cases/case_fixtures.h"
#include "core/ids.h"
#include "db/access.h"
#include "db/migrations.h"
#include "inbox_fixture.h"
#include "lib/cases/schema_functions.h"
#include "lib/inbox/lead_refusals.h"
#include "lib/inbox/leads.h"
#include "local_api/inbox_router.h"
#include "local_api/lead_budget.h"

namespace kovrel::testing {
namespace {

using std::chrono::milliseconds;

struct FixedClock {
  explicit FixedClock(int64_t t) { set_fixed_now(t); }
  ~FixedClock() { set_fixed_now(std::nullopt); }
  void set(int64_t t) { set_fixed_now(t); }
};

// A body with every field at its cap.
std::string largest_lead(const std::string& name) {
  Json b = {{"name", name + std::string(kLeadNameMax - name.size(), 'n')},
            {"contact", std::string(kLeadContactMax, 'c')},
            {"center_id", std::string(kCenterIdMax, 'z')},
            {"matched_specialist_id", std::string(kLeadSpecialistIdMax, 's')},
            {"source", std::string(kLeadSourceMax, 'w')},
            {"user_id", std::string(kLeadUserIdMax, 'u')},
            {"history", std::string(kLeadHistoryMax, 'h')},
            // {"a":"…","history":"…"} is then exactly kLeadIntakeMax bytes.
            {"intake_summary", {{"a", std::string(kLeadIntakeMax - kLeadHistoryMax - 21, 'a')}}}};
  return b.dump();
}

AcceptedLead accepted(const std::string& body) {
  return validate_inbox_body(parse_inbox_body(body).value()).value();
}

// The largest lead takes what the stated caps add up to, with its row's share.
constexpr std::string_view kPeer = "192.0.2.1";

constexpr int64_t kLargestLeadBytes = 36 + kCenterIdMax + kLeadNameMax + kLeadContactMax +
                                      kLeadIntakeMax + kLeadSpecialistIdMax + kLeadSourceMax +
                                      kLeadUserIdMax + kLeadRowOverhead;

TEST(LeadBudget, DayFreeSpaceAndReserve) {
  static_assert(kLargestLeadBytes == 17556);
  const int64_t t0 = 1'800'000'000;
  TestDb t;
  FixedClock clock(t0 - 25 * 3600);
  const AcceptedLead big = accepted(largest_lead("old"));
  ASSERT_EQ(big.intake_json.size(), kLeadIntakeMax);
  ASSERT_TRUE(insert_lead(t.conn(), new_uuid_v4(), big));  // a day and an hour ago
  clock.set(t0 - 3600);
  const AcceptedLead small = accepted(lead("Ирина"));
  const AcceptedLead mid = accepted(
      R"({"name":"a","contact":"c","center_id":"x","source":"web","intake_summary":{"k":[1,2]}})");
  int64_t recent = 0;
  for (const AcceptedLead* l : {&small, &mid, &big}) {
    const std::string id = new_uuid_v4();
    ASSERT_TRUE(insert_lead(t.conn(), id, *l));
    recent += stored_lead_bytes(id, *l);
  }
  EXPECT_EQ(stored_lead_bytes(new_uuid_v4(), big), kLargestLeadBytes);

  int64_t now = t0;
  std::optional<uint64_t> free_space = 1'000'000;
  // No sender's share nor reserve for the first leads here: the day and the disk alone.
  LeadBudget budget(
      {.day_bytes = recent + 1000,
       .sender_bytes = recent + 1000,
       .fresh_reserve = 0,
       .disk_reserve = 500'000},
      [&] { return now; }, [&](const std::filesystem::path&) { return free_space; });
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  // The stored minutes count what the server counts; yesterday's lead is out
  // of the window, and its minute is dropped.
  EXPECT_EQ(budget.day_bytes(), recent);
  EXPECT_EQ(t.count("SELECT count(*) FROM lead_minutes"), 1);
  EXPECT_TRUE(budget.take(kPeer, 600));
  EXPECT_FALSE(budget.take(kPeer, 401));  // over the day's budget: nothing counted
  EXPECT_TRUE(budget.take(kPeer, 400));
  EXPECT_FALSE(budget.take(kPeer, 1));
  budget.give_back(400);  // its insert failed
  EXPECT_EQ(budget.day_bytes(), recent + 600);
  // Each run reads the day afresh: what was taken and not stored is gone.
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  EXPECT_EQ(budget.day_bytes(), recent);

  // The hour-old leads leave the window.
  now = t0 + 23 * 3600 + 120;
  free_space = 500'000 + 700;
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  EXPECT_EQ(budget.day_bytes(), 0);
  // The disk: the free space read at the run's start, less what the run
  // takes, stays at the reserve.
  EXPECT_TRUE(budget.take(kPeer, 300));
  EXPECT_TRUE(budget.take(kPeer, 400));
  EXPECT_FALSE(budget.take(kPeer, 1));
  free_space = 100;
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  EXPECT_FALSE(budget.take(kPeer, 1));
  free_space = std::nullopt;  // cannot be read: leads are not refused for it
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  EXPECT_TRUE(budget.take(kPeer, 1));

  // A lead stored now counts at the next run.
  clock.set(now);
  const std::string id = new_uuid_v4();
  ASSERT_TRUE(insert_lead(t.conn(), id, mid));
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  EXPECT_EQ(budget.day_bytes(), stored_lead_bytes(id, mid));
}

// The day's budget shared: a sender (an IPv6 address by its /64) takes at
// most its share, and once the general part is used the reserve takes only
// the first leads of senders not yet seen, each refusal counted.
TEST(LeadBudget, SenderShareAndReserveForFirstLeads) {
  TestDb t;
  int64_t now = 1'800'000'000;
  LeadBudget budget(
      {.day_bytes = 100'000,
       .sender_bytes = 10'000,
       .fresh_reserve = 20'000,
       .fresh_sender_bytes = 3'000,
       .disk_reserve = 0},
      [&] { return now; }, [](const std::filesystem::path&) { return std::nullopt; });
  ASSERT_TRUE(budget.begin_run(*t.app.db->db));
  struct Step {
    std::string peer;
    int64_t bytes;
    bool taken;
    std::string why;
  } steps[] = {
      {"192.0.2.1", 6'000, true, "within its share"},
      {"192.0.2.1", 4'000, true, "up to its share"},
      {"192.0.2.1", 1, false, "over its share"},
      {"192.0.2.2", 10'000, true, "another address has its own share"},
      {"2001:db8:1:2::5", 9'000, true, "an IPv6 sender"},
      {"2001:db8:1:2:ffff::9", 1'001, false, "the same /64 shares it"},
      {"2001:db8:1:3::5", 10'000, true, "the next /64 is another sender"},
      {"192.0.2.3", 10'000, true, "the general part"},
      {"192.0.2.4", 10'000, true, "the general part"},
      {"192.0.2.5", 10'000, true, "the general part, used up to 69,000"},
      {"192.0.2.6", 9'000, true, "the general part"},
      {"192.0.2.8", 2'000, true, "the general part, full at 80,000"},
      {"192.0.2.6", 1, false, "a sender seen with more than a first lead's bytes"},
      {"192.0.2.2", 1, false, "a sender at its share"},
      {"192.0.2.7", 3'001, false, "a first lead larger than the reserve takes"},
      {"192.0.2.7", 2'000, true, "a first lead, from the reserve"},
      {"192.0.2.7", 1'000, true, "a first lead's bytes"},
      {"192.0.2.7", 1, false, "past a first lead's bytes"},
  };
  int64_t refused = 0;
  for (const auto& s : steps) {
    EXPECT_EQ(budget.take(s.peer, s.bytes), s.taken) << s.why;
    refused += s.taken ? 0 : 1;
  }
  for (int i = 0; budget.day_bytes() + 3'000 <= 100'000; ++i) {
    ASSERT_TRUE(budget.take("198.51.100." + std::to_string(i), 3'000)) << i;
  }
  EXPECT_FALSE(budget.take("203.0.113.1", 3'000)) << "the reserve ends at the day's budget";
  ++refused;
  EXPECT_EQ(budget.refusals().take().budget, refused);

  // A sender's share starts again a day after its first lead; the day's
  // leads are still counted.
  now += 86'400;
  EXPECT_TRUE(budget.take("192.0.2.1", 2'000));
  EXPECT_FALSE(budget.take("192.0.2.2", 1));
}

// The refused leads of each local day, as the command gives today's: added
// up, zero on a day without any, and the days more than a month old dropped.
TEST(LeadRefusals, CountedPerDay) {
  TestDb t;
  const int64_t t0 = 1'800'000'000;
  FixedClock clock(t0);
  Connection& conn = t.conn();
  // As the inbox writes them: inside a transaction of its own.
  auto add_lead_refusals = [&conn](const LeadRefusalCounts& counts) {
    return kovrel::in_transaction(conn, [&] { return kovrel::add_lead_refusals(conn, counts); });
  };
  ASSERT_TRUE(add_lead_refusals({.budget = 2, .disk = 1}));
  ASSERT_TRUE(add_lead_refusals({.budget = 1, .rate = 3}));
  ASSERT_TRUE(add_lead_refusals({}));
  Json today = t.ok("inbox_lead_refusals");
  auto day = conn.prepare("SELECT date(?1, 'unixepoch', 'localtime')").value();
  day.bind(1, t0);
  ASSERT_TRUE(day.step().value());
  EXPECT_EQ(today, (Json{{"day", day.text(0)}, {"budget", 3}, {"disk", 1}, {"rate", 3}}));

  clock.set(t0 + 86'400);
  today = t.ok("inbox_lead_refusals");
  EXPECT_EQ(today["budget"], 0);
  EXPECT_EQ(today["rate"], 0);
  clock.set(t0 + 40 * 86'400);
  ASSERT_TRUE(add_lead_refusals({.disk = 1}));
  EXPECT_EQ(t.count("SELECT count(*) FROM lead_refusal_days"), 1);
  EXPECT_EQ(t.ok("inbox_lead_refusals")["disk"], 1);
}

// A profile that had leads before the upgrade has its minutes counted.
TEST(LeadBudget, MinutesOfLeadsStoredBeforeTheUpgrade) {
  TempDir dir;
  Connection conn = open_keyed_test_database(dir / "cases.sqlite");
  ASSERT_TRUE(db::migrate_to(conn, schema_functions(), 38));
  FixedClock clock(1'800'000'000);
  std::vector<int64_t> bytes;
  for (const std::string& body : {lead("a"), largest_lead("b"), lead("c")}) {
    const std::string id = new_uuid_v4();
    ASSERT_TRUE(insert_lead(conn, id, accepted(body)));
    bytes.push_back(stored_lead_bytes(id, accepted(body)));
    clock.set(1'800'000'000 + 61);  // the next minute
  }
  ASSERT_TRUE(db::migrate(conn, schema_functions()));
  EXPECT_EQ(lead_bytes_since(conn, 1'800'000'000), bytes[0] + bytes[1] + bytes[2]);
  EXPECT_EQ(lead_bytes_since(conn, 1'800'000'061), bytes[1] + bytes[2]);
}

// The issue's flood, at a small budget: addresses that each stay within
// their rate post the largest leads; the server stores them up to the
// budget and refuses the rest with "inbox_full", every lead it answered 200
// is stored, and case work goes on.
TEST(InboxStorage, AFloodOfLeadsStopsAtTheBudget) {
  TestDb t;
  InboxServerOptions options;
  options.leads.day_bytes = 40 * kLargestLeadBytes;
  options.leads.fresh_reserve = 0;
  options.leads.disk_reserve = 0;
  ASSERT_TRUE(start_inbox_server_when_free(t.app, options));
  std::mutex mu;
  std::vector<std::string> stored_ids;
  std::map<int, int> statuses;
  std::vector<std::string> other;
  std::vector<std::thread> senders;
  for (int a = 0; a < 10; ++a) {
    senders.emplace_back([&, a] {
      for (int i = 0; i < 10; ++i) {  // ten leads an address, within its 60 a minute
        HttpReply r = post_from("127.0.6." + std::to_string(a + 1), "/api/inbox",
                                largest_lead("f" + std::to_string(a * 10 + i) + "-"));
        std::lock_guard lock(mu);
        ++statuses[r.status];
        if (r.status == 200) {
          stored_ids.push_back(r.json()["lead_id"]);
        } else if (r.status != kInboxFullStatus || r.body != error_body("inbox_full") ||
                   r.header("access-control-allow-origin") != "*") {
          other.push_back(std::to_string(r.status) + " " + r.body);
        }
      }
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_TRUE(other.empty()) << other.front();
  EXPECT_EQ(statuses[200], 40);
  EXPECT_EQ(statuses[kInboxFullStatus], 60);
  std::set<std::string> ids;
  auto st = t.conn().prepare("SELECT id FROM leads").value();
  while (st.step().value()) ids.insert(st.text(0));
  EXPECT_EQ(ids, std::set<std::string>(stored_ids.begin(), stored_ids.end()));
  insert_case(t, "after-the-flood");
  EXPECT_EQ(t.ok("db_list_case_summaries").size(), 1u);
  stop_inbox_server(*t.app.inbox);
}

// A flood from 200 addresses, each posting the largest leads until it is
// refused, filling the day's general part; then five ordinary enquiries of
// about 2 KB from addresses not seen today are all stored, from the
// reserve, a flooding address is still refused, and the day's counts say
// how many were refused.
TEST(InboxStorage, FirstEnquiriesPassAFloodOf200Addresses) {
  TestDb t;
  InboxServerOptions options;
  options.leads = {.day_bytes = 4 << 20,
                   .sender_bytes = 64 << 10,
                   .fresh_reserve = 512 << 10,
                   .fresh_sender_bytes = 8 << 10,
                   .disk_reserve = 0};
  ASSERT_TRUE(start_inbox_server_when_free(t.app, options));
  std::mutex mu;
  std::map<int, int> statuses;
  std::map<std::string, int> stored_of;
  std::vector<std::thread> senders;
  for (int th = 0; th < 20; ++th) {
    senders.emplace_back([&, th] {
      for (int a = th * 10; a < th * 10 + 10; ++a) {
        const std::string from =
            "127.7." + std::to_string(a / 100) + "." + std::to_string(a % 100 + 1);
        for (int i = 0; i < 6; ++i) {  // within the 60 a minute
          HttpReply r = post_from(from, "/api/inbox", largest_lead("f" + std::to_string(i) + "-"));
          std::lock_guard lock(mu);
          ++statuses[r.status];
          if (r.status == 200) ++stored_of[from];
        }
      }
    });
  }
  for (auto& s : senders) s.join();
  EXPECT_EQ(statuses[200] + statuses[kInboxFullStatus], 1200) << "only 200 and 507 answers";
  const int64_t general = (4 << 20) - (512 << 10);
  EXPECT_EQ(statuses[200], general / kLargestLeadBytes);
  for (const auto& [from, n] : stored_of) EXPECT_LE(n, (64 << 10) / kLargestLeadBytes) << from;

  const std::string enquiry = Json{
      {"name", "Мария"},
      {"contact", "+7 900 000-00-00"},
      {"center_id", "school-12"},
      {"history",
       std::string(1900, 'h')}}.dump();
  ASSERT_LE(enquiry.size(), 2048u);
  for (int i = 1; i <= 5; ++i) {
    HttpReply r = post_from("127.8.0." + std::to_string(i), "/api/inbox", enquiry);
    EXPECT_EQ(r.status, 200) << i << ": " << r.body;
  }
  EXPECT_EQ(t.count("SELECT count(*) FROM leads WHERE name = 'Мария'"), 5);
  EXPECT_EQ(post_from("127.7.0.1", "/api/inbox", lead("again")).status, kInboxFullStatus);

  // The refusals reach the day counts within a second or two of the last.
  const int64_t refused = statuses[kInboxFullStatus] + 1;
  Json today;
  for (int i = 0; i < 40; ++i) {
    today = t.ok("inbox_lead_refusals");
    if (today["budget"] == refused) break;
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(today["budget"], refused);
  EXPECT_EQ(today["disk"], 0);
  EXPECT_EQ(today["rate"], 0);
  stop_inbox_server(*t.app.inbox);
}

TEST(InboxStorage, LowDiskRefusesLeadsAndLeavesCaseWork) {
  TestDb t;
  InboxServerOptions options;
  options.leads.disk_reserve = uint64_t{1} << 62;  // more than any disk has free
  ASSERT_TRUE(start_inbox_server_when_free(t.app, options));
  HttpReply r = post("/api/inbox", lead("Anna"));
  EXPECT_EQ(r.status, kInboxFullStatus);
  EXPECT_EQ(r.body, error_body("inbox_full"));
  // A bad body is still told what is wrong with it.
  EXPECT_EQ(post("/api/inbox", R"({"name":"a"})").body, error_body("contact_required"));
  EXPECT_EQ(t.count("SELECT count(*) FROM leads"), 0);
  insert_case(t, "case-1");
  EXPECT_EQ(t.ok("db_list_case_summaries").size(), 1u);
  stop_inbox_server(*t.app.inbox);
}

// Pages the engine reads from the file for `work`, its cache emptied first.
int64_t pages_read(TestDb& t, const std::function<void()>& work) {
  sqlite3* raw = t.conn().raw();
  sqlite3_db_release_memory(raw);
  int cur = 0, high = 0;
  sqlite3_db_status(raw, SQLITE_DBSTATUS_CACHE_MISS, &cur, &high, 1);
  work();
  sqlite3_db_status(raw, SQLITE_DBSTATUS_CACHE_MISS, &cur, &high, 0);
  return cur;
}

// With hundreds of large leads every list and count reads a small part of
// the file: the newest rows through an index, the counts from an index
// alone. A scan would read every page of every lead.
TEST(LeadLists, ReadOnlyWhatTheyAnswer) {
  TestDb t;
  t.exec("BEGIN");
  auto ins = t.conn()
                 .prepare(
                     "INSERT INTO leads (id, center_id, name, contact, intake_json, status, "
                     "created_at) VALUES (?1, ?2, 'n', 'c', ?3, ?4, ?5)")
                 .value();
  const std::string intake = Json{{"a", std::string(kLeadIntakeMax - 8, 'a')}}.dump();
  const char* statuses[] = {"new", "contacted", "converted", "closed"};
  for (int i = 0; i < 600; ++i) {
    ins.bind(1, "l" + std::to_string(i)).bind(2, i % 3 ? "school-1" : "school-2");
    ins.bind(3, intake).bind(4, statuses[i % 4]).bind(5, std::to_string(1'700'000'000 + i));
    ASSERT_TRUE(ins.exec());
    ins.reset();
  }
  t.exec("COMMIT");
  const int64_t pages = t.count("PRAGMA page_count");
  ASSERT_GT(pages, 2000);
  struct Case {
    std::string what, command;
    Json args;
    size_t rows;        // of a list; 0: the counts
    std::string first;  // the created_at of a list's first row
  } cases[] = {
      {"reception journal",
       "inbox_list_leads",
       {{"centerId", nullptr}, {"limit", 20}},
       20,
       "1700000599"},
      {"the people of the leads", "inbox_list_leads", {{"limit", 200}}, 200, "1700000599"},
      {"one centre",
       "inbox_list_leads",
       {{"centerId", "school-2"}, {"limit", 50}},
       50,
       "1700000597"},
      {"a page deep in the list",
       "inbox_list_leads",
       {{"limit", 50}, {"beforeLeadId", "l100"}},
       50,
       "1700000099"},
      {"a page deep in one centre's list",
       "inbox_list_leads",
       {{"centerId", "school-1"}, {"limit", 50}, {"beforeLeadId", "l100"}},
       50,
       "1700000098"},
      {"counts of every centre", "inbox_lead_counts", {{"centerId", nullptr}}, 0, ""},
      {"counts of one centre", "inbox_lead_counts", {{"centerId", "school-1"}}, 0, ""},
  };
  for (const auto& c : cases) {
    Json answer;
    int64_t read = pages_read(t, [&] { answer = t.ok(c.command, c.args); });
    if (c.rows) {
      ASSERT_EQ(answer.size(), c.rows) << c.what;
      EXPECT_EQ(answer[0]["created_at"], c.first) << c.what;
    } else {
      EXPECT_EQ(answer["total"], c.args["centerId"].is_null() ? 600 : 400) << c.what;
    }
    // Each large lead is about five pages of its own.
    const int64_t bound = static_cast<int64_t>(c.rows) * 6 + 40;
    EXPECT_LT(read, bound) << c.what << ": " << read << " of " << pages << " pages";
  }
}

}  // namespace
}  // namespace kovrel::testing

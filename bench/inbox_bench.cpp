// CPU cost of the inbox server's own work, without the network and the
// disk: reading and checking a lead body, and answering the viewer's list of
// 100 leads (credentials, query, JSON) on a real encrypted database.
#include <benchmark/benchmark.h>

#include <string>

#include "core/base64.h"
#include "lib/inbox/inbox_body.h"
#include "local_api/basic_auth.h"
#include "local_api/inbox_router.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

const std::string kTypicalBody =
    R"({"name":"Мария Петрова","contact":"+7 900 123-45-67","center_id":"school-12",)"
    R"("matched_specialist_id":"sp-7","source":"site","user_id":"u-1",)"
    R"("intake_summary":{"topic":"тревожность","age":14,"answers":[1,3,2,4]},)"
    R"("history":"  Обращались в прошлом году.  "})";

// A body just under the 64 KiB cap: a long intake summary.
std::string largest_body() {
  std::string items;
  while (items.size() < 60 * 1024) items += R"("ответ на вопрос анкеты",)";
  items.pop_back();
  return R"({"name":"n","contact":"c","center_id":"x","intake_summary":{"answers":[)" + items +
         "]}}";
}

void read_and_check(benchmark::State& state, const std::string& body) {
  for (auto _ : state) {
    auto lead = validate_inbox_body(parse_inbox_body(body).value());
    benchmark::DoNotOptimize(lead);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

void BM_ReadTypicalBody(benchmark::State& state) { read_and_check(state, kTypicalBody); }
BENCHMARK(BM_ReadTypicalBody);

void BM_ReadLargestBody(benchmark::State& state) { read_and_check(state, largest_body()); }
BENCHMARK(BM_ReadLargestBody);

void BM_ListHundredLeads(benchmark::State& state) {
  testing::TestDb db{testing::DbSettings::application};
  db.exec("UPDATE site_portal SET inbox_login = 'inbox-bench', inbox_password = 'password-1'");
  std::string rows;
  for (int i = 0; i < 150; ++i) {
    rows += std::string(i ? "," : "") + "('l" + std::to_string(i) +
            "', 'school-12', 'Мария Петрова', '+7 900 123-45-67', '{\"topic\":\"t\"}', 'site', '" +
            std::to_string(1700000000 + i) + "')";
  }
  db.exec(
      "INSERT INTO leads (id, center_id, name, contact, intake_json, source, created_at) "
      "VALUES " +
      rows);
  const std::string auth = "Basic " + base64_encode("inbox-bench:password-1");
  InboxGuards guards;
  InboxRequest req{"GET", "/api/inbox/leads", auth, "", "127.0.0.1"};
  for (auto _ : state) {
    InboxAnswer a = handle_inbox_request(req, *db.app.db, guards);
    if (a.status != 200) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_ListHundredLeads)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();

// One command round trip as the bridge makes it (parse the call, match the
// name, run, serialise the answer) and serving the page from the embedded
// table (lookup, Brotli decompression, policy header).
#include <benchmark/benchmark.h>

#include <string>

#include "interleaved.h"
#include "lib/dispatch.h"
#include "shell/assets.h"

namespace {

using namespace kovrel;

// The app handle and the call text are made once, before the loop, so the timing covers the parse,
// the dispatch and the building of the answer.
void BM_AppVersionRoundTrip(benchmark::State& state) {
  AppHandle app;
  const std::string line = R"({"cmd":"app_version","args":{}})";
  for (auto _ : state) {
    Json req = Json::parse(line);
    // A reference into `req`, not a copy: `req` has to outlive the dispatch, which is also given a
    // pointer to its `args`. `get_ref` throws if `cmd` is not a string.
    const std::string& name = req["cmd"].get_ref<const std::string&>();
    auto reply = dispatch(Call{name, &req["args"], app});
    std::string out = reply && reply->ok ? "{\"ok\":" + reply->text + "}" : "";
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AppVersionRoundTrip);

// The round trip against its floor, the JSON library's parse of the same call
// text and the same answer text built, interleaved in batches of 100 calls.
void BM_RoundTripOverParse(benchmark::State& state) {
  AppHandle app;
  const std::string line = R"({"cmd":"app_version","args":{}})";
  constexpr int kBatch = 100;
  bench::interleaved(
      state,
      [&] {
        for (int i = 0; i < kBatch; ++i) {
          Json req = Json::parse(line);
          // The floor does not dispatch: it writes the parsed `args` back, so this call gives
          // {"ok":{}}.
          std::string out = "{\"ok\":" + req["args"].dump() + "}";
          benchmark::DoNotOptimize(out);
        }
        return true;
      },
      [&] {
        for (int i = 0; i < kBatch; ++i) {
          Json req = Json::parse(line);
          const std::string& name = req["cmd"].get_ref<const std::string&>();
          auto reply = dispatch(Call{name, &req["args"], app});
          // A failed command ends its batch early and returns false, so that a short batch is not
          // passed off as 100 calls.
          if (!reply || !reply->ok) return false;
          std::string out = "{\"ok\":" + reply->text + "}";
          benchmark::DoNotOptimize(out);
        }
        return true;
      });
}
BENCHMARK(BM_RoundTripOverParse)->UseManualTime()->Unit(benchmark::kMicrosecond);

std::string entry_script(const shell::AssetTable& table) {
  for (const shell::AssetEntry& e : table.entries) {
    if (e.path.starts_with("/assets/index-") && e.path.ends_with(".js")) return std::string(e.path);
  }
  return {};
}

void serve(benchmark::State& state, const shell::AssetTable& table, const std::string& path) {
  // Checked before the timed loop, which dereferences the result of `serve_asset` without a test
  // of its own.
  if (path.empty() || !table.find(path)) return state.SkipWithError("asset not in the table");
  size_t bytes = 0;
  for (auto _ : state) {
    auto served = shell::serve_asset(table, path);
    bytes = served->body.size();
    benchmark::DoNotOptimize(served);
  }
  // The body size is that of the last pass, taken for each pass: 1,000 iterations of 2,000 bytes
  // count as 2,000,000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_ServeIndexHtml(benchmark::State& state) {
  // Static because the library may call this function several times while it settles the iteration
  // count; the table is built once, outside the timed loop.
  static const shell::AssetTable table = shell::embedded_asset_table();
  serve(state, table, "/index.html");
}
BENCHMARK(BM_ServeIndexHtml);

void BM_ServeEntryScript(benchmark::State& state) {
  static const shell::AssetTable table = shell::embedded_asset_table();
  serve(state, table, entry_script(table));
}
BENCHMARK(BM_ServeEntryScript);

void BM_AssetLookup(benchmark::State& state) {
  static const shell::AssetTable table = shell::embedded_asset_table();
  // Resolved before the loop, so the scan over the entries stays out of the lookup's time.
  const std::string path = entry_script(table);
  for (auto _ : state) benchmark::DoNotOptimize(table.find(path));
}
BENCHMARK(BM_AssetLookup);

}  // namespace

BENCHMARK_MAIN();

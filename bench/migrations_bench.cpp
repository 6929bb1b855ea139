// Cost of the schema runner on a keyed SQLCipher file: a fresh database (all
// 34 migrations) and the up-to-date check that every unlock pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "db/migrations.h"
#include "lib/cases/schema_functions.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

void BM_MigrateFreshDatabase(benchmark::State& state) {
  testing::TempDir dir;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto conn = testing::open_keyed_test_database(dir / ("db" + std::to_string(n++)));
    state.ResumeTiming();
    if (!db::migrate(conn, schema_functions())) std::abort();
  }
}
BENCHMARK(BM_MigrateFreshDatabase)->Unit(benchmark::kMillisecond);

void BM_MigrateUpToDateDatabase(benchmark::State& state) {
  testing::TempDir dir;
  auto conn = testing::open_test_database(dir / "cases.sqlite");
  for (auto _ : state) {
    if (!db::migrate(conn, schema_functions())) std::abort();
  }
}
BENCHMARK(BM_MigrateUpToDateDatabase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();

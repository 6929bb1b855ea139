// Cost of the schema runner on a keyed SQLCipher file: a fresh database (all
// migrations), the up-to-date check that every unlock pays, and the first
// unlock after an upgrade of a large profile, where migration 37 enters the
// label rows of every case stored before (10,000 cases with 20 KB artifacts),
// and where migration 44 makes the people table's triggers anew and rewrites
// the rows of 10,000 registry subjects with their addresses.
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
    auto conn = testing::open_application_test_database(dir / ("db" + std::to_string(n++)), false);
    state.ResumeTiming();
    if (!db::migrate(conn, schema_functions())) std::abort();
  }
}
BENCHMARK(BM_MigrateFreshDatabase)->Unit(benchmark::kMillisecond);

void BM_MigrateUpToDateDatabase(benchmark::State& state) {
  testing::TempDir dir;
  auto conn = testing::open_application_test_database(dir / "cases.sqlite");
  for (auto _ : state) {
    if (!db::migrate(conn, schema_functions())) std::abort();
  }
}
BENCHMARK(BM_MigrateUpToDateDatabase)->Unit(benchmark::kMicrosecond);

// Each iteration: a new file migrated up to `version`, 10,000 cases stored
// with the artifacts `artifacts_of(i)` gives, then (timed) the migrations
// after it.
template <typename Artifacts>
void migrate_over_10k_cases(benchmark::State& state, int version, Artifacts artifacts_of) {
  testing::TempDir dir;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto conn = testing::open_application_test_database(dir / ("db" + std::to_string(n++)), false);
    if (!db::migrate_to(conn, schema_functions(), version)) std::abort();
    if (!conn.exec("BEGIN")) std::abort();
    auto ins = conn.prepare(
                       "INSERT INTO cases (case_id, shadow_id, x_stage, y_level, m_modality, "
                       "executor_role, org_scale, created_at, updated_at, case_artifacts_json) "
                       "VALUES (?1, ?1, 'X1', 'Y1', '[]', 'psychologist', 'Individual', '1', '1', "
                       "?2)")
                   .value();
    for (int i = 0; i < 10000; ++i) {
      ins.reset();
      ins.bind(1, "case-" + std::to_string(i)).bind(2, artifacts_of(i));
      if (!ins.exec()) std::abort();
    }
    if (!conn.exec("COMMIT")) std::abort();
    state.ResumeTiming();
    if (!db::migrate(conn, schema_functions())) std::abort();
  }
}

void BM_Migration37Over10kCases(benchmark::State& state) {
  std::string artifacts =
      "{\"record_kind\":\"situation\",\"situation_title\":\"Ссора\",\"text\":\"";
  while (artifacts.size() < 20000) artifacts += "Ученик избегает групповой работы. ";
  artifacts += "\"}";
  migrate_over_10k_cases(state, 36, [&](int) { return artifacts; });
}
BENCHMARK(BM_Migration37Over10kCases)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Migration44Over10kRegistrySubjects(benchmark::State& state) {
  migrate_over_10k_cases(state, 43, [](int i) {
    const std::string no = std::to_string(i);
    return "{\"record_kind\":\"registry_subject\",\"registry_profile\":{\"full_name\":"
           "\"Сафина Айгуль " +
           no + "\",\"birth_date\":\"29.02.2012\",\"phone\":\"8 843 555-" + no +
           "\",\"contact_person\":\"Сафин Ринат, отец\",\"address\":"
           "\"ул. Кленовая, д. " +
           no + ", кв. 52\"}}";
  });
}
BENCHMARK(BM_Migration44Over10kRegistrySubjects)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kovrel

BENCHMARK_MAIN();

// The unlock of a profile against its floor, one bare Argon2id derivation
// with the same parameters: the ratio (counter "ratio" of
// BM_UnlockOverArgon2) should stay at or below 1.15. Also a fresh unlock (salt,
// new database, all migrations) and the peak memory of each, measured in a
// forked child so that one measurement does not inherit another's peak.
#include <argon2.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <functional>

#include "interleaved.h"
#include "lib/dispatch.h"
#include "local_api/inbox_server.h"
#include "local_api/inbox_wiring.h"
#include "support/temp_dir.h"

namespace {

using namespace kovrel;

const std::string kPassword = "correct horse battery staple";

void bare_derivation() {
  static const std::array<unsigned char, 16> salt{1, 2,  3,  4,  5,  6,  7,  8,
                                                  9, 10, 11, 12, 13, 14, 15, 16};
  std::array<unsigned char, 32> key{};
  if (argon2id_hash_raw(3, 64 * 1024, 4, kPassword.data(), kPassword.size(), salt.data(),
                        salt.size(), key.data(), key.size()) != ARGON2_OK) {
    std::abort();
  }
  benchmark::DoNotOptimize(key);
}

// An application whose data folder is a temporary folder.
struct App {
  testing::TempDir dir;
  AppHandle app;
  App() {
    app.data_dir_override = dir.path();
    install_inbox_server(app);
  }
  ~App() { stop_inbox_server(*app.inbox); }
  bool unlock(const std::string& slug) {
    Json args = {{"profileSlug", slug}, {"password", kPassword}};
    auto r = dispatch(Call{"db_unlock_profile", &args, app});
    return r && r->ok;
  }
};

void BM_Argon2idBare(benchmark::State& state) {
  for (auto _ : state) bare_derivation();
}

void BM_UnlockExistingProfile(benchmark::State& state) {
  App a;
  if (!a.unlock("bench")) return state.SkipWithError("first unlock failed");
  for (auto _ : state) {
    if (!a.unlock("bench")) return state.SkipWithError("unlock failed");
  }
}

void BM_UnlockFreshProfile(benchmark::State& state) {
  App a;
  int n = 0;
  for (auto _ : state) {
    if (!a.unlock("fresh-" + std::to_string(n++))) return state.SkipWithError("unlock failed");
  }
}

// Unlock against its floor, one bare derivation, interleaved (see
// interleaved.h): the ratio is what the unlock costs beyond its key.
void BM_UnlockOverArgon2(benchmark::State& state) {
  App a;
  if (!a.unlock("ratio")) return state.SkipWithError("first unlock failed");
  bench::interleaved(
      state,
      [] {
        bare_derivation();
        return true;
      },
      [&] { return a.unlock("ratio"); });
}

// Peak resident memory of a child that runs `work` once, in MiB.
double child_peak_mib(const std::function<void()>& work) {
  pid_t pid = fork();
  if (pid == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Each child unlocks in a process of its own, inbox server start included:
// first a fresh profile, then the same profile again.
void BM_PeakMemory(benchmark::State& state) {
  App a;
  double base = 0, argon = 0, fresh = 0, unlock = 0;
  for (auto _ : state) {
    base = child_peak_mib([] {});
    argon = child_peak_mib(bare_derivation);
    fresh = child_peak_mib([&] { (void)a.unlock("mem"); });
    unlock = child_peak_mib([&] { (void)a.unlock("mem"); });
  }
  state.counters["baseline_MiB"] = base;
  state.counters["argon2_over_MiB"] = argon - base;
  state.counters["fresh_unlock_over_MiB"] = fresh - base;
  state.counters["unlock_over_MiB"] = unlock - base;
}

// Memory first, before any thread of the other runs exists.
BENCHMARK(BM_PeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Argon2idBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnlockExistingProfile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnlockFreshProfile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnlockOverArgon2)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();

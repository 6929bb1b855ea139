// The guard's read of the list of people after an unlock
// (db_list_people_changes by ranges of 2,500 ids, as the page asks them)
// against its floor: the same rows read by a bare statement stepped to its
// end, every column read as text. The profile is the one the window's
// benchmark reads (bench/page/people_in_window.mjs): 10,000 cases seeded by
// `seed_cases … people` (build/bench/seed_cases, run on a fresh profile in a
// temporary data folder, removed at the end), unlocked through the real
// command, so the connection and its page cache are the application's.
//
// Each figure alternates floor and command (interleaved.h); the command is
// called through the dispatcher and its answer handed back as the bridge
// does. BM_OneRange reads the range of ids 25,001–27,500; BM_WholeList the
// 21 ranges in turn.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bare_read.h"
#include "core/json_writer.h"
#include "db/access.h"
#include "interleaved.h"
#include "lib/dispatch.h"
#include "support/temp_dir.h"

namespace {

using namespace kovrel;

const std::string kPassword = "people-bench-password";
constexpr int kCases = 10000;
constexpr int64_t kRange = 2500;

// The rows of a range as the command reads them, in the table's order.
constexpr const char* kFloorSql =
    "SELECT id, change_no, source, role, role_no, names, phones, emails, birth_dates, addresses "
    "FROM people WHERE id > ?1 AND id <= ?2 AND source IS NOT NULL";

struct Profile {
  testing::TempDir dir;
  AppHandle app;
  int64_t last_id = 0;
  bool ready = false;

  Profile() {
    // seed_cases finds the profile as the application does, by XDG_DATA_HOME.
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    if (!unlock("bench") || !lock() || !seed() || !unlock("bench")) return;
    const Json args = {{"throughId", kRange}};
    auto head = dispatch(Call{"db_list_people_changes", &args, app});
    if (!head || !head->ok) return;
    last_id = Json::parse(head->text)["last_id"].get<int64_t>();
    ready = last_id > 0;
  }

  bool unlock(const std::string& slug) {
    const Json args = {{"profileSlug", slug}, {"password", kPassword}};
    auto r = dispatch(Call{"db_unlock_profile", &args, app});
    return r && r->ok;
  }
  bool lock() {
    const Json args = Json::object();
    auto r = dispatch(Call{"db_lock", &args, app});
    return r && r->ok;
  }
  // build/bench/seed_cases beside this benchmark.
  static bool seed() {
    const std::string tool =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "seed_cases").string();
    const std::string count = std::to_string(kCases);
    pid_t pid = fork();
    if (pid == 0) {
      execl(tool.c_str(), tool.c_str(), "bench", kPassword.c_str(), count.c_str(), "people",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The range of ids above `after`, as the page asks it; the answer handed
  // back for the next long one.
  bool command(int64_t after) {
    const Json args = {
        {"afterChange", 0}, {"limit", kRange}, {"afterId", after}, {"throughId", after + kRange}};
    auto r = dispatch(Call{"db_list_people_changes", &args, app});
    if (!r || !r->ok) return false;
    benchmark::DoNotOptimize(r->text.data());
    json_writer::recycle_answer(std::move(r->text));
    return true;
  }
  // The same rows by the bare statement: prepare, bind, step to the end
  // reading every column as text, finalize.
  bool floor(int64_t after) {
    auto read = with_db(*app.db, [&](Connection& conn) -> std::expected<size_t, std::string> {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(conn.raw(), kFloorSql, -1, &st, nullptr) != SQLITE_OK) {
        return std::unexpected(std::string("prepare failed"));
      }
      sqlite3_bind_int64(st, 1, after);
      sqlite3_bind_int64(st, 2, after + kRange);
      const size_t bytes = bench::read_all(st);
      sqlite3_finalize(st);
      return bytes;
    });
    if (!read) return false;
    benchmark::DoNotOptimize(*read);
    return *read > 0;
  }
};

// Built on first use; removed, with its folder, when the run ends.
std::unique_ptr<Profile> g_profile;
Profile* profile(benchmark::State& state) {
  if (!g_profile) g_profile = std::make_unique<Profile>();
  if (g_profile->ready) return g_profile.get();
  state.SkipWithError("seeding the profile failed (is build/bench/seed_cases built?)");
  return nullptr;
}

void BM_OneRange(benchmark::State& state) {
  Profile* p = profile(state);
  if (!p) return;
  constexpr int64_t kAfter = 10 * kRange;
  bench::interleaved(
      state, [&] { return p->floor(kAfter); }, [&] { return p->command(kAfter); });
}

void BM_WholeList(benchmark::State& state) {
  Profile* p = profile(state);
  if (!p) return;
  auto each = [&](auto&& read) {
    for (int64_t after = 0; after < p->last_id; after += kRange)
      if (!read(after)) return false;
    return true;
  };
  bench::interleaved(
      state, [&] { return each([&](int64_t a) { return p->floor(a); }); },
      [&] { return each([&](int64_t a) { return p->command(a); }); });
  state.counters["ranges"] = static_cast<double>((p->last_id + kRange - 1) / kRange);
}

BENCHMARK(BM_OneRange)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_WholeList)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();

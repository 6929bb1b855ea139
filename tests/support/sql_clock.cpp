/*
 * Copies SQLite's default VFS, swaps in two clock methods that read now_unix(), and registers the
 * copy as the default, which FixedNow does before it sets the instant that its destructor clears.
 */
#include "support/sql_clock.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

#include "core/ids.h"

namespace kovrel::testing {
namespace {

// SQLite counts milliseconds from the Julian day epoch; 1970-01-01 is day 2440587.5, times
// 86400000.
constexpr sqlite3_int64 kUnixEpochJulianMs = 210866760000000;

// Static, because SQLite keeps the pointer after registration.
sqlite3_vfs g_clock_vfs;

int current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  *out = kUnixEpochJulianMs + static_cast<sqlite3_int64>(now_unix()) * 1000;
  return SQLITE_OK;
}

int current_time(sqlite3_vfs* vfs, double* out) {
  sqlite3_int64 ms;
  current_time_int64(vfs, &ms);
  *out = static_cast<double>(ms) / 86400000.0;
  return SQLITE_OK;
}

}  // namespace

void install_sql_clock() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64 exists only from structure version 2.
    if (!base || base->iVersion < 2) throw std::runtime_error("no default VFS to wrap");
    g_clock_vfs = *base;
    g_clock_vfs.zName = "kovrel-test-clock";
    g_clock_vfs.xCurrentTime = current_time;
    g_clock_vfs.xCurrentTimeInt64 = current_time_int64;
    if (sqlite3_vfs_register(&g_clock_vfs, 1) != SQLITE_OK) {
      throw std::runtime_error("cannot register the test clock VFS");
    }
  });
}

FixedNow::FixedNow(int64_t unix_seconds) {
  install_sql_clock();
  set(unix_seconds);
}

FixedNow::~FixedNow() { set_fixed_now(std::nullopt); }

void FixedNow::set(int64_t unix_seconds) { set_fixed_now(unix_seconds); }

}  // namespace kovrel::testing

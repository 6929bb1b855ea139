// A real, migrated SQLCipher profile database in a temporary folder, keyed
// with a random raw key and stored in `app.db` as an unlock would store it.
// Commands are called through the real dispatcher.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"
#include "lib/dispatch.h"
#include "support/temp_dir.h"

namespace kovrel::testing {

// How a TestDb's connection is set up.
enum class DbSettings {
  test,         // keyed, foreign keys on
  application,  // as an unlock sets it up (db::open_keyed_connection: the busy
                // timeout, foreign keys, the page cache): for the benchmarks
};

class TestDb {
 public:
  explicit TestDb(DbSettings settings = DbSettings::test);
  TempDir dir;    // also the application data folder (app.data_dir_override)
  AppHandle app;  // app.db holds the open database

  Connection& conn();                     // the stored connection
  void exec(const std::string& sql);      // seeding; fails the test on error
  int64_t count(const std::string& sql);  // first column of the first row
  void lock();                            // empties app.db (as db_lock does)
  // The registry vault set up with `key` as the page sets it up (its hash
  // saved with the open profile).
  bool store_recovery_key(const std::string& key);

  // The page's call: the reply, or "Command X not found" as an error.
  Reply call(std::string_view name, const Json& args = Json::object());
  // Expects success and returns the decoded result.
  Json ok(std::string_view name, const Json& args = Json::object());
  // Expects failure and returns the error text.
  std::string err(std::string_view name, const Json& args = Json::object());
};

// Opens `path` keyed with a random raw key, foreign keys on, migrated.
Connection open_test_database(const std::filesystem::path& path);
// The same, without migrations: an empty keyed database to migrate step by step.
Connection open_keyed_test_database(const std::filesystem::path& path);
// Opened with the application's own connection settings (db::open_keyed_connection,
// which an unlock runs), keyed with a random raw key; migrated unless `migrated` is false.
Connection open_application_test_database(const std::filesystem::path& path, bool migrated = true);

}  // namespace kovrel::testing

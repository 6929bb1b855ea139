/*
 * Builds the encrypted databases the tests run on and passes commands to the real dispatcher.
 * TestDb points the application at its temporary folder, wires the inbox server and stores an open
 * connection in `app.db`, where the commands look for it. Seeding and counting use that same
 * connection, so they stop working after lock(). Setup problems throw, while a command's
 * unexpected result is reported as a test failure.
 */
#include "support/test_db.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <stdexcept>

#include "core/ids.h"
#include "db/keyed_open.h"
#include "db/migrations.h"
#include "lib/cases/schema_functions.h"
#include "local_api/inbox_wiring.h"

namespace kovrel::testing {

Connection open_keyed_test_database(const std::filesystem::path& path) {
  auto conn = Connection::open(path.string(),
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!conn) throw std::runtime_error("open: " + conn.error());
  // The x'...' form hands SQLCipher a raw key and skips the password derivation. It must come
  // before any statement that reads the file. The key is not kept, so the database cannot be
  // opened again later.
  std::string key = "PRAGMA key = \"x'" + new_id().append(new_id()) + "'\"";
  if (auto r = conn->exec(key.c_str()); !r) throw std::runtime_error("key: " + r.error());
  // SQLite sets this per connection and does not store it in the file.
  if (auto r = conn->exec("PRAGMA foreign_keys = ON"); !r) throw std::runtime_error(r.error());
  return std::move(*conn);
}

Connection open_test_database(const std::filesystem::path& path) {
  auto conn = open_keyed_test_database(path);
  if (auto r = db::migrate(conn, schema_functions()); !r)
    throw std::runtime_error("migrate: " + r.error());
  return conn;
}

Connection open_application_test_database(const std::filesystem::path& path, bool migrated) {
  db::KeyScratch scratch;
  if (RAND_bytes(scratch.key.data(), static_cast<int>(scratch.key.size())) != 1) {
    throw std::runtime_error("no random key");
  }
  auto conn = db::open_keyed_connection(path, scratch);
  // Wiped before the result is checked, so the key is cleared on the failure path too.
  OPENSSL_cleanse(&scratch, sizeof scratch);
  if (!conn) throw std::runtime_error("open: " + db::display(conn.error()));
  if (migrated) {
    if (auto r = db::migrate(*conn, schema_functions()); !r)
      throw std::runtime_error("migrate: " + r.error());
  }
  return std::move(*conn);
}

TestDb::TestDb(DbSettings settings) {
  app.data_dir_override = dir.path();
  install_inbox_server(app);
  auto path = dir / "cases.sqlite";
  // Both open functions throw on failure, so a constructed TestDb starts with a database in place.
  app.db->db.emplace(DbHandle{path, settings == DbSettings::application
                                        ? open_application_test_database(path)
                                        : open_test_database(path)});
}

Connection& TestDb::conn() {
  if (!app.db->db) throw std::runtime_error("test database is locked");
  return app.db->db->conn;
}

void TestDb::exec(const std::string& sql) {
  auto r = conn().exec(sql.c_str());
  // ASSERT leaves only this function: the test is marked failed, but its next lines still run.
  ASSERT_TRUE(r) << r.error() << "\n" << sql;
}

int64_t TestDb::count(const std::string& sql) {
  auto st = conn().prepare(sql);
  if (!st) throw std::runtime_error(st.error());
  auto row = st->step();
  // Two different failures: step() itself went wrong, or it worked and there was no row.
  if (!row || !*row) throw std::runtime_error("no row: " + sql);
  return st->int64(0);
}

void TestDb::lock() { app.db->db.reset(); }

bool TestDb::store_recovery_key(const std::string& key) {
  // As the page sets it up: the key's hash saved with the open profile.
  Reply hash = call("registry_recovery_key_hash", {{"recoveryKey", key}});
  // A failed reply holds an error text and not JSON, so it must not reach the parse below.
  if (!hash.ok) return false;
  const Json input = {{"edition", "ru"},
                      {"mode", "specialist"},
                      {"job_title", "психолог"},
                      {"child_invite_code", "CHILD-1"},
                      {"enabled_modules", Json::object()},
                      {"registry_enabled", true},
                      {"registry_vault_initialized", true},
                      {"registry_recovery_key_hash", Json::parse(hash.text)}};
  return call("terminal_save_config", {{"input", input}}).ok;
}

Reply TestDb::call(std::string_view name, const Json& args) {
  auto r = dispatch(Call{name, &args, app});
  // An empty result means that no command has this name; it becomes an ordinary error reply.
  if (!r) return Reply::error(not_found(name));
  return *r;
}

Json TestDb::ok(std::string_view name, const Json& args) {
  Reply r = call(name, args);
  EXPECT_TRUE(r.ok) << name << " failed: " << r.text;
  // After a failed expectation the caller gets a null value, because parsing the error text would
  // throw.
  return r.ok ? Json::parse(r.text) : Json();
}

std::string TestDb::err(std::string_view name, const Json& args) {
  Reply r = call(name, args);
  EXPECT_FALSE(r.ok) << name << " unexpectedly answered " << r.text;
  return r.ok ? std::string() : r.text;
}

}  // namespace kovrel::testing

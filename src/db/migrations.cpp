/*
 * Runs the SQL of each migration that schema_migrations does not list, up to a chosen version.
 * migrate_to installs the SQL functions, lets schema_is_newer decide on a refusal, then opens the
 * transaction in which apply_pending does its work. apply_pending ends that transaction itself
 * with COMMIT on success, while a failure is passed up and rolled back by migrate_to. The
 * migration SQL therefore must not begin or end a transaction of its own.
 */
#include "db/migrations.h"

#include <algorithm>
#include <vector>

#include "core/ids.h"
#include "db/schema_migrations.h"

namespace kovrel::db {
namespace {

// Executed on every run before the first lookup, so query_migration_applied can rely on the table
// being there even in an empty database.
constexpr const char* kCreateBookkeeping =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)";

// Gives 1 or 0, since version is the primary key and cannot repeat.
std::expected<int64_t, std::string> query_migration_applied(Connection& conn, int64_t version) {
  auto st = conn.prepare("SELECT count(*) FROM schema_migrations WHERE version = ?1");
  if (!st) return std::unexpected(st.error());
  st->bind(1, version);
  auto row = st->step();
  if (!row) return std::unexpected(row.error());
  return *row ? st->int64(0) : 0;
}

Status record_applied(Connection& conn, int64_t version) {
  auto st = conn.prepare("INSERT INTO schema_migrations (version, applied_at) VALUES (?1, ?2)");
  if (!st) return std::unexpected(st.error());
  st->bind(1, version).bind(2, now_unix_text());
  return st->exec();
}

// What the migrations of a run can read in temp.schema_run: whether the
// database recorded any migration before the run.
constexpr const char* kNoteRunStart =
    "DROP TABLE IF EXISTS temp.schema_run; "
    "CREATE TEMP TABLE schema_run (new_database INTEGER NOT NULL); "
    "INSERT INTO temp.schema_run (new_database) "
    "SELECT NOT EXISTS (SELECT 1 FROM schema_migrations)";

// Everything after BEGIN, up to and including COMMIT. A database with
// nothing to apply is left as it is.
Status apply_pending(Connection& conn, int last_version) {
  if (auto r = conn.exec(kCreateBookkeeping); !r) return r;
  std::vector<const Migration*> pending;
  for (const Migration& m : migration_list()) {
    // Stopping here relies on migration_list being in ascending order: a lower version listed
    // after a higher one would be passed over.
    if (m.version > last_version) break;
    auto applied = query_migration_applied(conn, m.version);
    if (!applied) return std::unexpected(applied.error());
    // Each version is looked up by itself rather than against the highest one recorded, so with 1,
    // 2 and 4 recorded, 3 is still applied.
    if (*applied == 0) pending.push_back(&m);
  }
  if (pending.empty()) return conn.exec("COMMIT");
  // Must come before the first record_applied, or new_database would read 0 for a database this
  // run creates.
  if (auto r = conn.exec(kNoteRunStart); !r) return r;
  for (const Migration* m : pending) {
    if (auto r = conn.exec(m->sql); !r) return r;
    if (auto r = record_applied(conn, m->version); !r) return r;
  }
  if (auto r = conn.exec("DROP TABLE temp.schema_run"); !r) return r;
  return conn.exec("COMMIT");
}

}  // namespace

std::expected<bool, std::string> schema_is_newer(Connection& conn) {
  // Asking sqlite_master first matters because preparing a SELECT on a table that does not exist
  // is an error, not an empty answer.
  auto st = conn.prepare(
      "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = "
      "'schema_migrations')");
  if (!st) return std::unexpected(st.error());
  auto row = st->step();
  if (!row) return std::unexpected(row.error());
  if (!*row || st->int64(0) == 0) return false;
  auto newest = conn.prepare("SELECT EXISTS (SELECT 1 FROM schema_migrations WHERE version > ?1)");
  if (!newest) return std::unexpected(newest.error());
  newest->bind(1, static_cast<int64_t>(kSchemaVersion));
  auto found = newest->step();
  if (!found) return std::unexpected(found.error());
  return *found && newest->int64(0) != 0;
}

Status migrate_to(Connection& conn, std::span<const SqlFunction> functions, int last_version) {
  for (const SqlFunction& f : functions) {
    if (auto r = conn.install(f); !r) return r;
  }
  auto newer = schema_is_newer(conn);
  if (!newer) return std::unexpected(newer.error());
  if (*newer) return std::unexpected(std::string(kNewerSchema));
  if (auto r = conn.exec("BEGIN DEFERRED"); !r) return r;
  // A request above the build's own version is capped: 60 becomes 48.
  Status result = apply_pending(conn, std::min(last_version, kSchemaVersion));
  // SQLite ends the transaction by itself on some errors, and a ROLLBACK would then fail. Its
  // result is dropped so that the caller gets the message of the step that failed first.
  if (!result && conn.in_transaction()) (void)conn.exec("ROLLBACK");
  return result;
}

Status migrate(Connection& conn, std::span<const SqlFunction> functions) {
  return migrate_to(conn, functions, kSchemaVersion);
}

}  // namespace kovrel::db

#include "db/migrations.h"

#include <algorithm>

#include "core/ids.h"
#include "db/schema_migrations.h"
#include "lib/cases/registry_list.h"

namespace kovrel::db {
namespace {

constexpr const char* kCreateBookkeeping =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)";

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

// Everything after BEGIN, up to and including COMMIT.
Status apply_pending(Connection& conn, int last_version) {
  if (auto r = conn.exec(kCreateBookkeeping); !r) return r;
  for (const Migration& m : migration_list()) {
    if (m.version > last_version) break;
    auto applied = query_migration_applied(conn, m.version);
    if (!applied) return std::unexpected(applied.error());
    if (*applied > 0) continue;
    if (auto r = conn.exec(m.sql); !r) return r;
    if (auto r = record_applied(conn, m.version); !r) return r;
  }
  return conn.exec("COMMIT");
}

}  // namespace

Status migrate_to(Connection& conn, int last_version) {
  if (auto r = install_registry_list_function(conn); !r) return r;
  if (auto r = conn.exec("BEGIN DEFERRED"); !r) return r;
  Status result = apply_pending(conn, std::min(last_version, kSchemaVersion));
  if (!result && conn.in_transaction()) (void)conn.exec("ROLLBACK");
  return result;
}

Status migrate(Connection& conn) { return migrate_to(conn, kSchemaVersion); }

}  // namespace kovrel::db

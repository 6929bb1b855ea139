// The schema runner: applies the numbered migrations a database has not yet
// recorded in schema_migrations, all in one deferred transaction, so a run
// either brings the database fully up to date or leaves it as it was.
#pragma once

#include "core/sqlite.h"

namespace kovrel::db {

inline constexpr int kSchemaVersion = 36;

// Brings the database up to the newest schema version in one transaction.
// Takes a connection in autocommit mode; returns the engine's message of the
// first failing statement unchanged. Also installs on the connection the SQL
// functions that the schema's triggers call, so every migrated connection can
// write every table.
Status migrate(Connection& conn);

// As migrate, but applies only the migrations numbered up to `last_version`
// (used to build databases of an earlier release).
Status migrate_to(Connection& conn, int last_version);

}  // namespace kovrel::db

// The schema runner: applies the numbered migrations a database has not yet
// recorded in schema_migrations, all in one deferred transaction, so a run
// either brings the database fully up to date or leaves it as it was.
#pragma once

#include <span>
#include <string_view>

#include "core/error_texts.h"
#include "core/sqlite.h"

namespace kovrel::db {

inline constexpr int kSchemaVersion = 48;

// The answer for a database that records a migration this build does not
// know (kovrel::kNewerSchema): a later version of the program wrote it, and
// this one could not keep its tables in step (their triggers may call
// functions this build lacks).
using kovrel::kNewerSchema;

// Brings the database up to the newest schema version in one transaction.
// Takes a connection in autocommit mode; returns the engine's message of the
// first failing statement unchanged. First installs on the connection the
// SQL functions that the schema's triggers call (`functions`, given by the
// caller: lib/cases/schema_functions.h), so every migrated connection can
// write every table. During the run the migrations can read
// temp.schema_run: one row, new_database 1 when the database recorded no
// migration before (this run creates it), else 0. A database whose schema_migrations holds a
// version above kSchemaVersion is refused with kNewerSchema before anything is written.
Status migrate(Connection& conn, std::span<const SqlFunction> functions);

// As migrate, but applies only the migrations numbered up to `last_version`
// (used to build databases of an earlier release).
Status migrate_to(Connection& conn, std::span<const SqlFunction> functions, int last_version);

// Whether the database records a migration above kSchemaVersion (false for
// a database without schema_migrations). Reads only.
std::expected<bool, std::string> schema_is_newer(Connection& conn);

}  // namespace kovrel::db

// The schema: the ordered list of numbered migrations and their runner.
#pragma once

#include "db/sqlite.h"

namespace kovrel::db {

// Brings the database up to the newest schema version in one transaction.
Status migrate(Connection& conn);

}  // namespace kovrel::db

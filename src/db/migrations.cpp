#include "db/migrations.h"

namespace kovrel::db {

// Placeholder until the schema is built.
Status migrate(Connection&) { return {}; }

}  // namespace kovrel::db

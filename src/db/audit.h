// The audit writer: one row of audit_log per audited change. Run it on the
// caller's connection inside the caller's transaction (in_transaction), so a
// failing audit row rolls the change back.
#pragma once

#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "lib/json.h"

namespace kovrel {

// action: "insert", "update", "delete" or "status_change".
db::Status write_audit_log(db::Connection& conn, std::string_view action,
                           std::string_view table_name, std::string_view record_id,
                           const Json& changed_fields);

}  // namespace kovrel

// The audit log: one row of audit_log per audited change, and its listing.
//
// An audited write goes through with_audit, which runs the write and its
// audit row in one deferred transaction, so a failing audit row rolls the
// write back and an error always means nothing changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/sqlite.h"
#include "db/access.h"
#include "payloads/profile_records.h"

namespace kovrel {

// action: "insert", "update", "delete" or "status_change". Runs on the
// caller's connection, inside the caller's transaction when there is one.
Status write_audit_log(Connection& conn, std::string_view action, std::string_view table_name,
                       std::string_view record_id, const Json& changed_fields);

struct AuditRow {
  std::string_view action;
  std::string_view table_name;
  std::string record_id;
  Json changed_fields = Json::object();
};

// Runs `write` (returning std::expected) and then the audit row in one
// transaction; the first error rolls both back.
template <class F>
auto with_audit(Connection& conn, const AuditRow& row, F&& write) -> std::invoke_result_t<F> {
  return in_transaction(conn, [&]() -> std::invoke_result_t<F> {
    auto result = write();
    if (!result) return result;
    // The audit row commits with the write or not at all.
    if (auto open = transaction_still_open(conn); !open) return std::unexpected(open.error());
    if (auto a =
            write_audit_log(conn, row.action, row.table_name, row.record_id, row.changed_fields);
        !a) {
      return std::unexpected(a.error());
    }
    return result;
  });
}

struct AuditLogEntry {
  std::string id;
  std::string occurred_at;
  int64_t actor_id = 1;
  std::string action;
  std::string table_name;
  std::string record_id;
  std::string changed_fields;  // the stored JSON text, not parsed
  std::optional<std::string> ip_hash;
};
void to_json(OJson& j, const AuditLogEntry& e);

// Newest first; at most `limit` rows (1 to 500, 100 when not given).
std::expected<std::vector<AuditLogEntry>, std::string> db_list_audit_log(
    const std::optional<payloads::AuditLogListFilter>& filter, DbState& state);

}  // namespace kovrel

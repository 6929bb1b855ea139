#include "db/audit.h"

#include "db/ids.h"

namespace kovrel {

db::Status write_audit_log(db::Connection& conn, std::string_view action,
                           std::string_view table_name, std::string_view record_id,
                           const Json& changed_fields) {
  if (action != "insert" && action != "update" && action != "delete" && action != "status_change") {
    return std::unexpected("unknown audit action: " + std::string(action));
  }
  std::string fields;
  try {
    fields = changed_fields.dump();  // Json keeps keys in ascending byte order
  } catch (const std::exception& e) {
    return std::unexpected(std::string("audit changed_fields serialize: ") + e.what());
  }
  static constexpr std::string_view kSql =
      "INSERT INTO audit_log (id, occurred_at, actor_id, action, table_name, record_id, "
      "changed_fields) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6)";
  auto st = conn.prepare(kSql);
  if (!st) return std::unexpected("sqlite insert audit_log failed: " + st.error());
  st->bind(1, new_id()).bind(2, now_unix_text()).bind(3, action).bind(4, table_name);
  st->bind(5, record_id).bind(6, fields);
  if (auto r = st->exec(); !r)
    return std::unexpected("sqlite insert audit_log failed: " + r.error());
  return {};
}

}  // namespace kovrel

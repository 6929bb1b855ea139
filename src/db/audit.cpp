/*
 * Inserts audit rows and lists them by table and record. The writer opens no transaction, so its
 * row stands or falls with the one the caller has open; the listing goes through with_db and holds
 * the lock until the rows are copied out. Values reach SQL as bound parameters, and only fixed
 * column names, placeholder numbers and the clamped limit are put into the listing's text.
 */
#include "db/audit.h"

#include <algorithm>

#include "core/ids.h"
#include "core/text_rules.h"

namespace kovrel {

Status write_audit_log(Connection& conn, std::string_view action, std::string_view table_name,
                       std::string_view record_id, const Json& changed_fields) {
  if (action != "insert" && action != "update" && action != "delete" && action != "status_change") {
    return std::unexpected("unknown audit action: " + std::string(action));
  }
  std::string fields;
  // A throw from dump() becomes an ordinary error here; let through, it would poison the lock of a
  // caller running under with_db.
  try {
    fields = changed_fields.dump();  // Json keeps keys in ascending byte order
  } catch (const std::exception& e) {
    return std::unexpected(std::string("audit changed_fields serialize: ") + e.what());
  }
  // The actor is the constant 1, and ip_hash is not named, so it takes the column's default.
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

void to_json(OJson& j, const AuditLogEntry& e) {
  j = OJson{{"id", e.id},
            {"occurred_at", e.occurred_at},
            {"actor_id", e.actor_id},
            {"action", e.action},
            {"table_name", e.table_name},
            {"record_id", e.record_id},
            {"changed_fields", e.changed_fields},
            {"ip_hash", e.ip_hash}};
}

std::expected<std::vector<AuditLogEntry>, std::string> db_list_audit_log(
    const std::optional<payloads::AuditLogListFilter>& filter, DbState& state) {
  // A request for 0 or -5 gives 1, and 9000 gives 500. The lower bound matters because SQLite
  // reads a negative LIMIT as no limit.
  const int64_t limit = filter && filter->limit ? std::clamp<int64_t>(*filter->limit, 1, 500) : 100;
  std::optional<std::string> table = filter ? trimmed_or_none(filter->table_name) : std::nullopt;
  std::optional<std::string> record = filter ? trimmed_or_none(filter->record_id) : std::nullopt;

  std::vector<std::string> params;
  std::string where;
  // The value is pushed before its placeholder is numbered, so ?N matches its place in params: a
  // record alone gives "WHERE record_id = ?1", both give "WHERE table_name = ?1 AND record_id =
  // ?2".
  for (auto [column, value] : {std::pair{"table_name", &table}, std::pair{"record_id", &record}}) {
    if (!*value) continue;
    params.push_back(**value);
    where += (where.empty() ? "WHERE " : " AND ") + std::string(column) + " = ?" +
             std::to_string(params.size());
  }
  // The id breaks ties between rows of the same time, which keeps the order stable. The column
  // order here is what the indexes 0 to 7 below rely on.
  const std::string sql =
      "SELECT id, occurred_at, actor_id, action, table_name, record_id, changed_fields, ip_hash "
      "FROM audit_log " +
      where + (where.empty() ? "" : " ") + "ORDER BY occurred_at DESC, id LIMIT " +
      std::to_string(limit);

  return with_db(
      state, [&](Connection& conn) -> std::expected<std::vector<AuditLogEntry>, std::string> {
        auto st = conn.prepare(sql);
        if (!st) return std::unexpected("sqlite prepare list_audit_log failed: " + st.error());
        for (size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
        std::vector<AuditLogEntry> out;
        // SQLite starts running a query at its first step, so an error there is reported as the
        // query's and a later one as a row's. Rows already read are dropped with either.
        for (bool first = true;; first = false) {
          auto row = st->step();
          if (!row) {
            return std::unexpected(std::string(first ? "sqlite list_audit_log query failed: "
                                                     : "sqlite list_audit_log row failed: ") +
                                   row.error());
          }
          if (!*row) return out;
          out.push_back({st->text(0), st->text(1), st->int64(2), st->text(3), st->text(4),
                         st->text(5), st->text(6), st->opt_text(7)});
        }
      });
}

}  // namespace kovrel

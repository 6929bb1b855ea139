#include "lib/planning/work_log.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "lib/planning/planning_enums.h"
#include "lib/planning/planning_fields.h"

namespace kovrel {
void to_json(OJson& j, const WorkLogEntry& e) {
  j = OJson{{"entry_id", e.entry_id}, {"case_id", e.case_id}, {"action_kind", e.action_kind},
            {"minutes", e.minutes},   {"note", e.note},       {"created_at", e.created_at}};
}

std::expected<void, std::string> db_add_work_log_entry(const std::string& entry_id,
                                                       const std::string& case_id,
                                                       const std::string& action_kind,
                                                       int64_t minutes, const std::string& note,
                                                       DbState& state) {
  // Trimmed as the update trims it, so every stored entry can be changed.
  auto id = required_id(entry_id, "entry_id");
  if (!id) return std::unexpected(id.error());
  if (!is_one_of(action_kind, kWorkLogActionKinds)) {
    return std::unexpected("unknown work log action: " + action_kind);
  }
  if (minutes <= 0) return std::unexpected(std::string("minutes must be positive"));
  return with_db(state, [&](db::Connection& conn) -> std::expected<void, std::string> {
    const std::string now = now_unix_text();
    auto st = conn.prepare(
        "INSERT INTO work_log_entries (entry_id, case_id, action_kind, minutes, note, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!st) return std::unexpected("sqlite insert work log failed: " + st.error());
    bind_all(*st, *id, case_id, action_kind, minutes, trim_ws(note), now);
    if (auto r = st->exec(); !r)
      return std::unexpected("sqlite insert work log failed: " + r.error());
    return {};
  });
}

std::expected<std::vector<WorkLogEntry>, std::string> db_list_work_log_entries(
    const std::string& case_id, DbState& state) {
  return with_db(state, [&](db::Connection& conn) {
    static constexpr ListTexts kTexts{
        "sqlite prepare work log list failed: ", "sqlite query work log list failed: ",
        "sqlite read work log row failed: "};
    return query_list<WorkLogEntry>(
        conn,
        "SELECT entry_id, case_id, action_kind, minutes, note, created_at FROM work_log_entries "
        "WHERE case_id = ?1 ORDER BY created_at DESC, entry_id DESC",
        kTexts,
        [](RowReader& r) {
          return WorkLogEntry{r.text(0), r.text(1), r.text(2), r.integer(3), r.text(4), r.text(5)};
        },
        case_id);
  });
}

std::expected<void, std::string> db_update_work_log_entry(const std::string& entry_id,
                                                          const payloads::WorkLogUpdateInput& p,
                                                          DbState& state) {
  auto id = required_id(entry_id, "entry_id");
  if (!id) return std::unexpected(id.error());
  if (p.minutes && *p.minutes <= 0) return std::unexpected(std::string("minutes must be positive"));
  if (!p.minutes && !p.note) return {};
  return with_db(state, [&](db::Connection& conn) -> std::expected<void, std::string> {
    std::optional<std::string> note;
    if (p.note) note = std::string(trim_ws(*p.note));
    auto st = conn.prepare(
        "UPDATE work_log_entries SET minutes = COALESCE(?1, minutes), note = COALESCE(?2, note) "
        "WHERE entry_id = ?3");
    if (!st) return std::unexpected("sqlite update work log failed: " + st.error());
    bind_all(*st, p.minutes, note, *id);
    if (auto r = st->exec(); !r)
      return std::unexpected("sqlite update work log failed: " + r.error());
    if (conn.changes() == 0) return std::unexpected(std::string("work log entry not found"));
    return {};
  });
}

}  // namespace kovrel

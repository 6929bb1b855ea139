/*
 * Adds, lists and updates the entries of `work_log_entries`. Both writing functions check their
 * input before entering with_db and then run one statement; the list reads a single case, newest
 * first. created_at is set on insert and the update leaves it, so a later correction of minutes
 * still counts in the period of the original entry in the research figures.
 */
#include "lib/planning/work_log.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/planning/planning_enums.h"
#include "lib/planning/planning_fields.h"

namespace kovrel {
std::expected<void, std::string> db_add_work_log_entry(const std::string& entry_id,
                                                       const std::string& case_id,
                                                       const std::string& action_kind,
                                                       int64_t minutes, const std::string& note,
                                                       DbState& state) {
  // Trimmed as the update trims it, so every stored entry can be changed.
  auto id = required_id(entry_id, "entry_id");
  if (!id) return std::unexpected(id.error());
  // The stored text matters beyond this table: research_metrics.cpp counts consultations by
  // comparing action_kind with 'consultation'.
  if (!is_one_of(action_kind, kWorkLogActionKinds)) {
    return std::unexpected("unknown work log action: " + action_kind);
  }
  if (minutes <= 0) return std::unexpected(std::string("minutes must be positive"));
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    const std::string now = now_unix_text();
    // case_id is stored as given, while the id and note are trimmed; the list compares it as given
    // too, so both calls need the same text.
    if (auto w = run_write_with(conn,
                                "INSERT INTO work_log_entries (entry_id, case_id, action_kind, "
                                "minutes, note, created_at) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                failed_as("insert work log"), *id, case_id, action_kind, minutes,
                                trim_ws(note), now);
        !w)
      return std::unexpected(w.error());
    return {};
  });
}

std::expected<std::vector<WorkLogEntry>, std::string> db_list_work_log_entries(
    const std::string& case_id, DbState& state) {
  return with_db(state, [&](Connection& conn) {
    static constexpr ListTexts kTexts{
        "sqlite prepare work log list failed: ", "sqlite query work log list failed: ",
        "sqlite read work log row failed: "};
    // entry_id breaks ties between entries with equal created_at, so their order is the same on
    // each read.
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
  // With nothing to change the call succeeds without touching the database, so an unknown id is
  // not noticed in this case.
  if (!p.minutes && !p.note) return {};
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // Left empty, the note binds null and COALESCE keeps the stored text. A note of blanks becomes
    // an empty string, which is not null, so it clears the stored one.
    std::optional<std::string> note;
    if (p.note) note = std::string(trim_ws(*p.note));
    return found_or(run_write_with(conn,
                                   "UPDATE work_log_entries SET minutes = COALESCE(?1, "
                                   "minutes), note = COALESCE(?2, note) "
                                   "WHERE entry_id = ?3",
                                   failed_as("update work log"), p.minutes, note, *id),
                    "work log entry not found");
  });
}

}  // namespace kovrel

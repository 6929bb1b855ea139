/*
 * Stores, lists and deletes calendar slots, each operation being one statement run inside with_db.
 * Values pass straight between the payload struct and the table columns, with no check in between.
 * The column order in the insert, the select and the row reader follows the same sequence, so a
 * new column has to be added to all of them.
 */
#include "lib/planning/calendar_slots.h"

#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"

namespace kovrel {

std::expected<payloads::CalendarSlot, std::string> db_save_calendar_slot(
    const payloads::CalendarSlot& slot, DbState& state) {
  return with_db(
      state, [&](Connection& conn) -> std::expected<payloads::CalendarSlot, std::string> {
        // OR REPLACE removes a row that conflicts on a unique key and inserts the new one whole,
        // rather than merging the two. Every stored column must therefore be in this list, or its
        // old value would be lost on a save.
        if (auto w = run_write_with(
                conn,
                "INSERT OR REPLACE INTO calendar_slots (slot_id, case_id, specialist_id, "
                "start_time, end_time, buffer_minutes, recurrence_weeks, visit_status, "
                "client_name, notes) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                failed_as("save calendar slot"), slot.slot_id, slot.case_id, slot.specialist_id,
                slot.start_time, slot.end_time, slot.buffer_minutes, slot.recurrence_weeks,
                slot.visit_status, slot.client_name, slot.notes);
            !w)
          return std::unexpected(w.error());
        // Echoes the caller's slot once the write has succeeded; the row is not read back.
        return slot;
      });
}

std::expected<std::vector<payloads::CalendarSlot>, std::string> db_list_calendar_slots(
    const std::optional<std::string>& case_id, const std::optional<int64_t>& start_epoch,
    const std::optional<int64_t>& end_epoch, DbState& state) {
  return with_db(state, [&](Connection& conn) {
    // The window is tested in the statement and found through the start-time
    // index, so rows outside it are never read; the rows are not sorted.
    static constexpr std::string_view kSql =
        "SELECT slot_id, case_id, specialist_id, start_time, end_time, buffer_minutes, "
        "recurrence_weeks, visit_status, client_name, notes FROM calendar_slots "
        "WHERE start_time BETWEEN ?2 AND coalesce(?3, 9223372036854775807) "
        "AND (?1 IS NULL OR case_id = ?1)";
    static constexpr ListTexts kTexts{
        "sqlite prepare calendar slots list failed: ", "sqlite query calendar slots list failed: ",
        "sqlite read calendar slot row failed: "};
    // An absent case_id makes the ?1 IS NULL test true, so slots of all cases match. An absent end
    // becomes the largest 64-bit integer through coalesce. With start 1000 and end 2000, slots
    // starting at exactly 1000 or 2000 are both returned, and one that began at 999 is not, even
    // if it is still running at 1000.
    return query_list<payloads::CalendarSlot>(
        conn, kSql, kTexts,
        [](RowReader& r) {
          return payloads::CalendarSlot{r.text(0),    r.text(1),    r.text(2),    r.integer(3),
                                        r.integer(4), r.integer(5), r.integer(6), r.text(7),
                                        r.text(8),    r.text(9)};
        },
        case_id, start_epoch.value_or(0), end_epoch);
  });
}

std::expected<void, std::string> db_delete_calendar_slot(const std::string& slot_id,
                                                         DbState& state) {
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // An id with no row simply matches nothing, which SQLite itself does not treat as an error.
    if (auto w = run_write_with(conn, "DELETE FROM calendar_slots WHERE slot_id = ?1",
                                failed_as("delete calendar slot"), slot_id);
        !w)
      return std::unexpected(w.error());
    return {};
  });
}

}  // namespace kovrel

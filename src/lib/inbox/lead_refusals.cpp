/*
 * Counts refused leads in one row per local day and answers today's counts. The writer adds to the
 * day's row and then drops old rows, both in one savepoint, so the caller's transaction sees both
 * steps or neither. The reader takes the DbState lock itself and turns a day without a row into
 * zeros.
 */
#include "lib/inbox/lead_refusals.h"

#include "core/ids.h"
#include "db/access.h"
#include "db/sql_rows.h"

namespace kovrel {

// The days are the local calendar days of now_unix(), as the engine reads
// the time zone.

Status add_lead_refusals(Connection& conn, const LeadRefusalCounts& counts) {
  // With all three counts zero the database is not touched: no row appears for the day and nothing
  // is pruned.
  if (!counts.any()) return {};
  return in_savepoint(conn, [&]() -> Status {
    // A row holding budget 2, disk 0, rate 5 met by counts 1, 0, 3 becomes 3, 0, 8.
    auto added = run_write_with(
        conn,
        "INSERT INTO lead_refusal_days (day, budget, disk, rate) "
        "VALUES (date(?1, 'unixepoch', 'localtime'), ?2, ?3, ?4) "
        "ON CONFLICT (day) DO UPDATE SET budget = budget + excluded.budget, "
        "disk = disk + excluded.disk, rate = rate + excluded.rate",
        [](const std::string& cause) { return "count refused leads: " + cause; }, now_unix(),
        counts.budget, counts.disk, counts.rate);
    if (!added) return std::unexpected(added.error());
    // The comparison is strict, so the row exactly 31 days old stays.
    auto pruned = run_write_with(
        conn,
        "DELETE FROM lead_refusal_days WHERE day < date(?1, 'unixepoch', 'localtime', '-31 days')",
        [](const std::string& cause) { return "count refused leads: " + cause; }, now_unix());
    if (!pruned) return std::unexpected(pruned.error());
    return {};
  });
}

std::expected<LeadRefusalsToday, std::string> inbox_lead_refusals(DbState& state) {
  return with_db(state, [&](Connection& conn) -> std::expected<LeadRefusalsToday, std::string> {
    // An aggregate without GROUP BY gives one row even when no day matches; max() is then NULL and
    // ifnull makes it 0.
    auto st = conn.prepare(
        "SELECT date(?1, 'unixepoch', 'localtime'), ifnull(max(budget), 0), ifnull(max(disk), 0), "
        "ifnull(max(rate), 0) FROM lead_refusal_days WHERE day = date(?1, 'unixepoch', "
        "'localtime')");
    if (!st) return std::unexpected("sqlite refused leads failed: " + st.error());
    st->bind(1, now_unix());
    auto row = st->step();
    if (!row) return std::unexpected("sqlite refused leads failed: " + row.error());
    RowReader r{*st};
    LeadRefusalsToday today{r.text(0), r.integer(1), r.integer(2), r.integer(3)};
    if (r.error) return std::unexpected("sqlite refused leads failed: " + *r.error);
    return today;
  });
}

}  // namespace kovrel

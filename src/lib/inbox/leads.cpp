/*
 * Stores enquiries, lists them page by page, counts them by status and changes their status, and
 * measures the bytes they take against the storage budget. The functions on a Connection do the
 * SQL; the commands check or clamp their arguments, take the database through with_db and call
 * them or run their own statement. Paging rests on one order, created_at and then rowid, both
 * descending, which the list query and its page condition share.
 */
#include "lib/inbox/leads.h"

#include <algorithm>
#include <array>
#include <functional>

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/sql_rows.h"
#include "db/typed_columns.h"

namespace kovrel {
namespace {

constexpr int64_t kDefaultLimit = 50;
constexpr int64_t kMaxLimit = 200;
// The count query names the two finished states itself and takes any other status as open, so a
// new finished state has to be added there too.
constexpr std::array<std::string_view, 4> kStatuses = {"new", "contacted", "converted", "closed"};

// Both read an index in its order (migration 40), so a list reads only the
// rows it answers, however many leads are stored. Leads of the same second
// come newest row first, as the index holds them; a page after a lead
// (?3, ?4: its created_at and rowid) starts right below it in that order.
constexpr const char* kLeadColumns =
    "SELECT id, center_id, name, contact, specialist_id, intake_json, source, user_id, status, "
    "created_at FROM leads ";
// The parameters are numbered, not positional, because the pieces are joined in varying
// combinations: ?1 is the limit, though it stands last in the text.
constexpr const char* kOrder = " ORDER BY created_at DESC, rowid DESC LIMIT ?1";
// INDEXED BY makes SQLite refuse to prepare the statement when the index is missing or unusable,
// instead of quietly scanning and sorting the table.
constexpr const char* kAll = "INDEXED BY idx_leads_created";
constexpr const char* kCenter = "INDEXED BY idx_leads_center_created WHERE center_id = ?2";
// A row-value comparison: after (100, 7) come rows with created_at below 100, and those at 100
// with a rowid below 7. Comparing created_at alone would skip or repeat leads of the same second
// at a page's edge.
constexpr const char* kAfter = "(created_at, rowid) < (?3, ?4)";

// The counts read the index on (center_id, status, ...) alone.
constexpr const char* kCountColumns =
    "SELECT count(*), count(*) FILTER (WHERE status NOT IN ('converted', 'closed')), "
    "count(*) FILTER (WHERE status = 'converted'), count(*) FILTER (WHERE status = 'closed') "
    "FROM leads INDEXED BY idx_leads_center_status";

// The positions follow the column order of kLeadColumns and the field order of Lead, so the three
// change together. The reader keeps a column's error until the single check after all ten reads.
std::expected<Lead, std::string> lead_from_row(const Statement& st) {
  RowReader r{st};
  Lead l{r.text(0), r.text(1),     r.text(2),     r.text(3), r.opt_text(4),
         r.text(5), r.opt_text(6), r.opt_text(7), r.text(8), r.text(9)};
  if (r.error) return std::unexpected(*r.error);
  return l;
}

}  // namespace

Json lead_sorted_json(const Lead& l) {
  return Json{{"center_id", l.center_id},     {"contact", l.contact},
              {"created_at", l.created_at},   {"id", l.id},
              {"intake_json", l.intake_json}, {"name", l.name},
              {"source", l.source},           {"specialist_id", l.specialist_id},
              {"status", l.status},           {"user_id", l.user_id}};
}

std::expected<std::vector<Lead>, std::string> query_leads(Connection& conn, std::string_view center,
                                                          int64_t limit,
                                                          const std::optional<std::string>& after) {
  // Blankness only picks the query. A centre with stray spaces around it is bound with them, so it
  // does not match the bare id.
  const bool all = is_blank(center);
  std::optional<std::pair<std::string, int64_t>> below;
  // The page's start is looked up by id on each call, so the caller needs to remember just the
  // last lead it showed. The position is kept in `below` because the statement ends with this
  // block.
  if (after) {
    auto at = conn.prepare("SELECT created_at, rowid FROM leads WHERE id = ?1");
    if (!at) return std::unexpected(at.error());
    at->bind(1, *after);
    auto row = at->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::unexpected(std::string("lead_not_found"));
    below.emplace(at->text(0), at->int64(1));
  }
  std::string sql = std::string(kLeadColumns) + (all ? kAll : kCenter);
  // kCenter already opens a WHERE, so the page condition joins it with AND; the list of all
  // centres has none yet.
  if (below) sql += std::string(all ? " WHERE " : " AND ") + kAfter;
  sql += kOrder;
  auto st = conn.prepare(sql);
  if (!st) return std::unexpected(st.error());
  st->bind(1, limit);
  if (!all) st->bind(2, center);
  if (below) st->bind(3, below->first).bind(4, below->second);
  std::vector<Lead> out;
  // Ends when the rows run out. An error halfway drops the leads already read, so a caller never
  // takes part of a page for a whole one.
  for (;;) {
    auto row = st->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return out;
    auto lead = lead_from_row(*st);
    if (!lead) return std::unexpected(lead.error());
    out.push_back(std::move(*lead));
  }
}

// Status and created_at are not among the eight texts. For example, an id of 36 bytes, centre 8,
// name 10, contact 20 and intake 200, with the optional texts absent, give 274 + 256 = 530.
int64_t stored_lead_bytes(std::string_view id, const AcceptedLead& lead) {
  auto len = [](const std::optional<std::string>& v) -> int64_t { return v ? v->size() : 0; };
  return static_cast<int64_t>(id.size() + lead.center_id.size() + lead.name.size() +
                              lead.contact.size() + lead.intake_json.size()) +
         len(lead.specialist_id) + len(lead.source) + len(lead.user_id) + kLeadRowOverhead;
}

// Whole minutes are summed: since = 125 gives minute 2, so leads from second 120 on count too. The
// sum over no rows is NULL, hence the ifnull.
std::expected<int64_t, std::string> lead_bytes_since(Connection& conn, int64_t since) {
  auto st = conn.prepare("SELECT ifnull(sum(bytes), 0) FROM lead_minutes WHERE minute >= ?1");
  if (!st) return std::unexpected(st.error());
  st->bind(1, since / 60);
  auto row = st->step();
  if (!row) return std::unexpected(row.error());
  return st->int64(0);
}

// Divides as lead_bytes_since does, so the minute holding `since`, which that sum still needs, is
// kept.
void forget_lead_minutes_before(Connection& conn, int64_t since) {
  auto st = conn.prepare("DELETE FROM lead_minutes WHERE minute < ?1");
  if (st) (void)st->bind(1, since / 60).exec();
}

Status insert_lead(Connection& conn, const std::string& id, const AcceptedLead& lead) {
  auto added = run_write_with(
      conn,
      "INSERT INTO leads (id, center_id, name, contact, specialist_id, intake_json, source, "
      "user_id, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'new', ?9)",
      [](const std::string& cause) { return "insert lead: " + cause; }, id, lead.center_id,
      lead.name, lead.contact, lead.specialist_id, lead.intake_json, lead.source, lead.user_id,
      now_unix_text());
  if (!added) return std::unexpected(added.error());
  return {};
}

std::expected<std::vector<Lead>, std::string> inbox_list_leads(
    DbState& state, const std::optional<std::string>& center_id,
    const std::optional<int64_t>& limit, const std::optional<std::string>& before_lead_id) {
  // No limit gives 50, 0 or a negative gives 1, and 500 gives 200. A negative LIMIT would mean no
  // limit at all to SQLite.
  const int64_t rows = limit ? std::clamp<int64_t>(*limit, 1, kMaxLimit) : kDefaultLimit;
  return with_db(state, [&](Connection& conn) {
    return query_leads(conn, center_id.value_or(""), rows, before_lead_id);
  });
}

std::expected<LeadCounts, std::string> inbox_lead_counts(
    DbState& state, const std::optional<std::string>& center_id) {
  const bool all = is_blank(center_id.value_or(""));
  return with_db(state, [&](Connection& conn) -> std::expected<LeadCounts, std::string> {
    auto st = conn.prepare(all ? std::string(kCountColumns)
                               : std::string(kCountColumns) + " WHERE center_id = ?1");
    if (!st) return std::unexpected("sqlite lead counts failed: " + st.error());
    // A missing centre counts as blank above, so center_id holds a value whenever this line runs.
    if (!all) st->bind(1, *center_id);
    auto row = st->step();
    if (!row) return std::unexpected("sqlite lead counts failed: " + row.error());
    RowReader r{*st};
    LeadCounts c{r.integer(0), r.integer(1), r.integer(2), r.integer(3)};
    if (r.error) return std::unexpected("sqlite lead counts failed: " + *r.error);
    return c;
  });
}

std::expected<void, std::string> inbox_update_lead_status(const std::string& lead_id,
                                                          const std::string& status,
                                                          DbState& state) {
  // Checked before the database is taken. The match is exact, so "New" is refused.
  if (std::find(kStatuses.begin(), kStatuses.end(), status) == kStatuses.end()) {
    return std::unexpected(std::string("invalid_status"));
  }
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // The engine's own message is the answer of a failed update.
    return found_or(run_write_with(conn, "UPDATE leads SET status = ?1 WHERE id = ?2",
                                   std::identity{}, status, lead_id),
                    "lead_not_found");
  });
}

}  // namespace kovrel

/*
 * Keeps the steps of a plan: appends, lists, changes and deletes them. Texts, dates and status are
 * checked first, so input refused there never reaches the database. Each write then runs as one
 * unit on one connection: the step row changes, the owning plan's updated_at follows, and an audit
 * entry names the step. An error at any of these stages is returned at once and ends the unit.
 * Listing only reads and touches neither the plan nor the audit log.
 */
#include "lib/cases/ipr_steps.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/cases/value_sets.h"

namespace kovrel {

namespace {

// A step naming an unknown plan breaks the foreign key, and the caller then reads that reason in
// place of the database's own text.
const auto map_ipr_step_insert_error =
    failed_unless("FOREIGN KEY", "ipr_id does not exist", "insert ipr_steps");
// Only an update lets the caller choose order_no, so a clash of positions gets its own message
// here and not for inserts.
const auto map_ipr_step_update_error = failed_unless(
    "UNIQUE", "order_no conflicts with another step in the same ipr", "update ipr_steps");

// Moves the plan's updated_at to `now`; the statement names the plan by ?2.
Status bump_ipr(Connection& conn, std::string_view sql, const std::string& now,
                const std::string& key) {
  // The number of changed rows is not looked at: a key that matches no plan is no error here.
  // Callers learn that a step is missing from their own statement's count.
  auto n = run_write(
      conn, sql, [&](Statement& st) { st.bind(1, now).bind(2, key); },
      failed_as("bump ipr updated_at"));
  if (!n) return std::unexpected(n.error());
  return {};
}
constexpr std::string_view kBumpById = "UPDATE iprs SET updated_at = ?1 WHERE id = ?2";
// Finds the plan through the step's row, so it works only while that row exists. A delete has to
// use kBumpById with an id read beforehand.
constexpr std::string_view kBumpByStep =
    "UPDATE iprs SET updated_at = ?1 WHERE id = (SELECT ipr_id FROM ipr_steps WHERE id = ?2)";

// One past the highest position in use; 0 for a plan without steps.
std::expected<int64_t, std::string> next_order_no(Connection& conn, const std::string& ipr_id) {
  // MAX over no rows is NULL, which COALESCE turns into -1, so the first step gets 0. Gaps are not
  // filled: positions 0, 1 and 4 give 5. Deleting the last step frees its number for the next one.
  auto n = query_int(
      conn, "SELECT COALESCE(MAX(order_no), -1) + 1 FROM ipr_steps WHERE ipr_id = ?1", ipr_id);
  if (!n) return std::unexpected(sql_failed("next order", n.error()));
  return n;
}

}  // namespace

// Appends a step to the end of a plan and returns its new id. The caller has no say in the
// position or the first status.
std::expected<std::string, std::string> db_add_ipr_step(const payloads::IprStepCreateInput& payload,
                                                        DbState& state) {
  // From here on the checked values are used, not the payload's own, so what is stored is what
  // passed the check.
  auto ipr_id = require_text(payload.ipr_id, "ipr_id", 128);
  if (!ipr_id) return std::unexpected(ipr_id.error());
  auto title = require_text(payload.title, "title", 200);
  if (!title) return std::unexpected(title.error());
  auto description = optional_text(payload.description, "description", 4000);
  if (!description) return std::unexpected(description.error());
  auto target_date = check_optional_date(payload.target_date);
  if (!target_date) return std::unexpected(target_date.error());

  return with_db(state, [&](Connection& conn) {
    // Made before the audited work starts, because the audit entry has to name the new row.
    std::string id = new_id();
    std::string now = now_unix_text();
    return with_audit(
        conn, {"insert", "ipr_steps", id}, [&]() -> std::expected<std::string, std::string> {
          // Read in the same unit of work as the insert, so the position belongs to the plan's
          // state at that moment.
          auto order_no = next_order_no(conn, *ipr_id);
          if (!order_no) return std::unexpected(order_no.error());
          // ?7 is used twice, so a new step has equal created_at and updated_at.
          static constexpr std::string_view kSql =
              "INSERT INTO ipr_steps (id, ipr_id, order_no, title, description, target_date, "
              "status, "
              "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'planned', ?7, ?7)";
          auto n = run_write(
              conn, kSql,
              [&](Statement& st) {
                st.bind(1, id).bind(2, *ipr_id).bind(3, *order_no).bind(4, *title);
                st.bind(5, *description).bind(6, *target_date).bind(7, now);
              },
              map_ipr_step_insert_error);
          if (!n) return std::unexpected(n.error());
          // The insert has succeeded by now. Should this fail, the error is returned in place of
          // the id.
          if (auto b = bump_ipr(conn, kBumpById, now, *ipr_id); !b)
            return std::unexpected(b.error());
          return id;
        });
  });
}

std::expected<std::vector<IprStep>, std::string> db_list_ipr_steps(const std::string& ipr_id,
                                                                   DbState& state) {
  // The id settles the order of equal positions, so repeated reads list the steps alike.
  static constexpr std::string_view kSql =
      "SELECT id, ipr_id, order_no, title, description, target_date, status, notes, created_at, "
      "updated_at FROM ipr_steps WHERE ipr_id = ?1 ORDER BY order_no, id";
  static constexpr ListTexts kTexts{
      "sqlite prepare list_ipr_steps failed: ", "sqlite list_ipr_steps query failed: ",
      "sqlite list_ipr_steps row failed: "};
  return with_db(state, [&](Connection& conn) {
    return query_list<IprStep>(
        conn, kSql, kTexts,
        [](RowReader& st) {
          // Columns are read by number into members by position: the SELECT list, these indexes
          // and the member order of IprStep must change together. Only target_date may be NULL.
          return IprStep{st.text(0),     st.text(1), st.integer(2), st.text(3), st.text(4),
                         st.opt_text(5), st.text(6), st.text(7),    st.text(8), st.text(9)};
        },
        ipr_id);
  });
}

// Changes the given fields of a step and keeps the rest. A field left out stays an empty optional,
// is bound as NULL, and COALESCE then falls back to the stored value.
std::expected<void, std::string> db_update_ipr_step(const std::string& step_id,
                                                    const payloads::IprStepUpdateInput& payload,
                                                    DbState& state) {
  std::optional<std::string> title, description, notes;
  if (payload.title) {
    auto t = require_text(*payload.title, "title", 200);
    if (!t) return std::unexpected(t.error());
    title = std::move(*t);
  }
  if (payload.description) {
    auto d = optional_text(payload.description, "description", 4000);
    if (!d) return std::unexpected(d.error());
    description = std::move(*d);
  }
  if (payload.status) {
    if (auto s = check_one_of(*payload.status, kIprStepStatuses, "ipr step status"); !s) return s;
  }
  // Given: the date, or none for a blank text (which clears the stored date).
  std::optional<std::optional<std::string>> target_date;
  if (payload.target_date) {
    auto d = check_optional_date(payload.target_date);
    if (!d) return std::unexpected(d.error());
    target_date = std::move(*d);
  }
  if (payload.notes) {
    auto n = optional_text(payload.notes, "notes", 10000);
    if (!n) return std::unexpected(n.error());
    notes = std::move(*n);
  }
  // Nothing to change: succeeds without looking the step up, so updated_at stays and no audit
  // entry is written.
  if (!payload.title && !payload.description && !payload.target_date && !payload.status &&
      !payload.notes && !payload.order_no) {
    return {};
  }
  if (payload.order_no && *payload.order_no < 0) {
    return std::unexpected(std::string("order_no must be >= 0"));
  }

  return with_db(state, [&](Connection& conn) {
    std::string now = now_unix_text();
    return in_transaction(conn, [&]() -> Status {
      // Two statements, because COALESCE reads NULL as "keep" and so could not clear a date. This
      // one leaves target_date out; kSetDate assigns it directly, NULL included.
      static constexpr std::string_view kKeepDate =
          "UPDATE ipr_steps SET title = COALESCE(?1, title), "
          "description = COALESCE(?2, description), status = COALESCE(?3, status), "
          "notes = COALESCE(?4, notes), order_no = COALESCE(?5, order_no), updated_at = ?6 "
          "WHERE id = ?7";
      static constexpr std::string_view kSetDate =
          "UPDATE ipr_steps SET title = COALESCE(?1, title), "
          "description = COALESCE(?2, description), status = COALESCE(?3, status), "
          "target_date = ?4, notes = COALESCE(?5, notes), order_no = COALESCE(?6, order_no), "
          "updated_at = ?7 WHERE id = ?8";
      auto n = run_write(
          conn, target_date ? kSetDate : kKeepDate,
          [&](Statement& st) {
            st.bind(1, title).bind(2, description).bind(3, payload.status);
            // The date shifts the later parameters by one. With it, notes, order_no, now and id
            // are ?5 to ?8; without it, ?4 to ?7.
            int next = 4;
            if (target_date) st.bind(next++, *target_date);
            st.bind(next, notes).bind(next + 1, payload.order_no).bind(next + 2, now);
            st.bind(next + 3, step_id);
          },
          map_ipr_step_update_error);
      if (!n) return std::unexpected(n.error());
      // SQLite counts matched rows even when their values stay the same, so zero means there is no
      // such step.
      if (*n == 0) return std::unexpected(std::string("ipr_step not found"));
      if (auto b = bump_ipr(conn, kBumpByStep, now, step_id); !b) return b;
      // A given status decides the action name, even when other fields change along with it or the
      // status equals the stored one.
      return write_audit_log(conn, payload.status ? "status_change" : "update", "ipr_steps",
                             step_id, Json::object());
    });
  });
}

// Deletes a step and moves its plan's updated_at. The other steps keep their positions: removing 1
// from 0, 1, 2 leaves 0 and 2.
std::expected<void, std::string> db_delete_ipr_step(const std::string& step_id, DbState& state) {
  return with_db(state, [&](Connection& conn) {
    std::string now = now_unix_text();
    return in_transaction(conn, [&]() -> Status {
      // The plan to touch (none when the step is not there).
      std::optional<std::string> ipr_id;
      // Must come before the DELETE, since afterwards nothing links the step's id to its plan.
      auto st = conn.prepare("SELECT ipr_id FROM ipr_steps WHERE id = ?1");
      if (!st) return std::unexpected(sql_failed("read ipr_steps", st.error()));
      st->bind(1, step_id);
      auto row = st->step();
      if (!row) return std::unexpected(sql_failed("read ipr_steps", row.error()));
      if (*row) ipr_id = st->text(0);
      auto n = run_write(
          conn, "DELETE FROM ipr_steps WHERE id = ?1", [&](Statement& st) { st.bind(1, step_id); },
          failed_as("delete ipr_steps"));
      if (!n) return std::unexpected(n.error());
      // The error leaves the transaction before the plan is touched or an audit entry written.
      if (*n == 0) return std::unexpected(std::string("ipr_step not found"));
      if (ipr_id) {
        if (auto b = bump_ipr(conn, kBumpById, now, *ipr_id); !b) return b;
      }
      return write_audit_log(conn, "delete", "ipr_steps", step_id, Json::object());
    });
  });
}

}  // namespace kovrel

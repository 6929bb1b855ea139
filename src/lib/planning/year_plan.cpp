/*
 * Validates, stores and reads the rows of year_plan_tasks. Create, list and update check their
 * inputs first and return the first error text, so a refused value never reaches the database;
 * only then do they enter with_db. The three writes also run inside with_audit, with a row built
 * by audit_row, while the list goes straight to query_list. The check_ helpers return the accepted
 * value, perhaps normalised, and the SQL binds that value rather than the raw payload. if_given
 * adapts the same checks to the optional fields of an update.
 */
#include "lib/planning/year_plan.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/audit.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/planning/planning_enums.h"

namespace kovrel {
namespace {

// Create and update share these limits, so a text that one accepts is not refused for its length
// by the other.
constexpr size_t kTitleMax = 200;
constexpr size_t kSchoolYearMax = 16;
constexpr size_t kDescriptionMax = 4000;
constexpr size_t kTargetGroupsMax = 8000;
// Inclusive: 1000000 passes and 1000001 is refused.
constexpr int64_t kPlannedMinutesMax = 1000000;
// Used for the audit rows only; the SQL below spells the table name out, so a rename has to touch
// both.
constexpr const char* kYearPlanTable = "year_plan_tasks";

using Checked = std::expected<std::string, std::string>;

Checked check_task_kind(const std::string& kind) {
  if (!is_one_of(kind, kYearPlanTaskKinds))
    return std::unexpected(unknown_value("task_kind", kind));
  return kind;
}

Checked check_status(const std::string& status) {
  if (!is_one_of(status, kYearPlanStatuses)) {
    return std::unexpected(unknown_value("year_plan status", status));
  }
  return status;
}

// Trimmed; empty becomes "[]"; otherwise exactly one JSON value, an array.
Checked check_target_groups(const std::optional<std::string>& value) {
  auto text = optional_text(value, "target_groups", kTargetGroupsMax);
  if (!text) return text;
  if (text->empty()) return std::string("[]");
  // Json::accept alone would also pass an object or a bare number, so the first character narrows
  // it to an array. Text after the array, as in "[1] x", fails the accept. The elements are not
  // examined: [1, "a"] passes.
  if (text->front() != '[' || !Json::accept(*text)) {
    return std::unexpected(std::string("target_groups must be JSON array"));
  }
  // The text itself is stored, not a rewritten form, so spacing inside the array survives.
  return text;
}

std::expected<int64_t, std::string> check_planned_minutes(int64_t minutes) {
  if (minutes < 0 || minutes > kPlannedMinutesMax) {
    return std::unexpected(std::string("planned_minutes is out of range"));
  }
  return minutes;
}

// Applies `check` to a present field; none stays none.
template <class T, class Check>
auto if_given(const std::optional<T>& v, Check check)
    -> std::expected<std::optional<typename std::invoke_result_t<Check, const T&>::value_type>,
                     std::string> {
  using V = typename std::invoke_result_t<Check, const T&>::value_type;
  // Returns before the check runs, so an absent field can't fail. Callers then find two layers:
  // the outer one holds the error, the inner one says whether the field was given.
  if (!v) return std::optional<V>{};
  auto r = check(*v);
  if (!r) return std::unexpected(r.error());
  return std::optional<V>(std::move(*r));
}

// The details object stays empty: the audit row names the action, the table and the id, not the
// values written.
AuditRow audit_row(std::string_view action, const std::string& id) {
  return {action, kYearPlanTable, id, Json::object()};
}

}  // namespace

std::expected<std::string, std::string> db_create_year_plan_task(
    const payloads::YearPlanTaskCreateInput& p, DbState& state) {
  auto title = require_text(p.title, "title", kTitleMax);
  if (!title) return std::unexpected(title.error());
  auto kind = check_task_kind(p.task_kind);
  if (!kind) return std::unexpected(kind.error());
  auto year = require_text(p.school_year, "school_year", kSchoolYearMax);
  if (!year) return std::unexpected(year.error());
  auto description = optional_text(p.description, "description", kDescriptionMax);
  if (!description) return std::unexpected(description.error());
  auto groups = check_target_groups(p.target_groups);
  if (!groups) return std::unexpected(groups.error());
  // Absent minutes become 0, the lowest value in range.
  auto minutes = check_planned_minutes(p.planned_minutes.value_or(0));
  if (!minutes) return std::unexpected(minutes.error());
  // The default goes through the check as well, so "planned" must stay in kYearPlanStatuses or
  // each create without a status would fail.
  auto status = check_status(p.status.value_or("planned"));
  if (!status) return std::unexpected(status.error());

  return with_db(state, [&](Connection& conn) {
    // Made before with_audit because the audit row, the INSERT and the returned value all need the
    // same id.
    const std::string id = new_id();
    return with_audit(
        conn, audit_row("insert", id), [&]() -> std::expected<std::string, std::string> {
          const std::string now = now_unix_text();
          // The arguments bind in the order of ?1 to ?9, which puts minutes (?6) before the school
          // year (?7). ?9 is used twice, so a new row has equal created_at and updated_at.
          if (auto w = run_write_with(
                  conn,
                  "INSERT INTO year_plan_tasks (id, title, task_kind, description, target_groups, "
                  "planned_minutes, school_year, status, created_at, updated_at) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)",
                  failed_as("insert year_plan_tasks"), id, *title, *kind, *description, *groups,
                  *minutes, *year, *status, now);
              !w)
            return std::unexpected(w.error());
          return id;
        });
  });
}

std::expected<std::vector<YearPlanTask>, std::string> db_list_year_plan_tasks(
    const std::string& school_year, const std::optional<std::string>& status_filter,
    DbState& state) {
  auto year = require_text(school_year, "school_year", kSchoolYearMax);
  if (!year) return std::unexpected(year.error());
  std::optional<std::string> status;
  // A blank filter counts as no filter, while an unknown status is an error rather than an empty
  // list.
  if (status_filter && !is_blank(*status_filter)) {
    auto s = check_status(*status_filter);
    if (!s) return std::unexpected(s.error());
    status = *s;
  }
  return with_db(state, [&](Connection& conn) {
    static constexpr ListTexts kTexts{
        "sqlite prepare list_year_plan_tasks failed: ",
        "sqlite list_year_plan_tasks query failed: ", "sqlite list_year_plan_tasks row failed: "};
    // With no status, ?2 is NULL and the first half of the OR lets all rows of the year through.
    // Ordering by id after updated_at keeps the order stable for rows changed at the same time.
    return query_list<YearPlanTask>(
        conn,
        "SELECT id, title, task_kind, description, target_groups, planned_minutes, school_year, "
        "status, created_at, updated_at FROM year_plan_tasks "
        "WHERE school_year = ?1 AND (?2 IS NULL OR status = ?2) "
        "ORDER BY updated_at DESC, id ASC",
        kTexts,
        [](RowReader& r) {
          // Filled by position: the SELECT columns, these indexes and the member order of
          // YearPlanTask must agree. Two swapped text columns would still compile.
          return YearPlanTask{r.text(0),    r.text(1), r.text(2), r.text(3), r.text(4),
                              r.integer(5), r.text(6), r.text(7), r.text(8), r.text(9)};
        },
        *year, status);
  });
}

std::expected<void, std::string> db_update_year_plan_task(
    const std::string& task_id, const payloads::YearPlanTaskUpdateInput& p, DbState& state) {
  auto title =
      if_given(p.title, [](const std::string& v) { return require_text(v, "title", kTitleMax); });
  if (!title) return std::unexpected(title.error());
  auto kind = if_given(p.task_kind, check_task_kind);
  if (!kind) return std::unexpected(kind.error());
  // A description that is given but empty is still present after the check, so the UPDATE clears
  // the stored text instead of keeping it.
  auto description = if_given(p.description, [](const std::string& v) {
    return optional_text(v, "description", kDescriptionMax);
  });
  if (!description) return std::unexpected(description.error());
  auto groups =
      if_given(p.target_groups, [](const std::string& v) { return check_target_groups(v); });
  if (!groups) return std::unexpected(groups.error());
  auto year = if_given(p.school_year, [](const std::string& v) {
    return require_text(v, "school_year", kSchoolYearMax);
  });
  if (!year) return std::unexpected(year.error());
  auto status = if_given(p.status, check_status);
  if (!status) return std::unexpected(status.error());
  auto minutes = if_given(p.planned_minutes, check_planned_minutes);
  if (!minutes) return std::unexpected(minutes.error());

  // An update with no fields succeeds without opening the database: no audit row is written,
  // updated_at does not move and an unknown task_id goes unreported.
  if (!p.title && !p.task_kind && !p.description && !p.target_groups && !p.planned_minutes &&
      !p.school_year && !p.status) {
    return {};
  }
  return with_db(state, [&](Connection& conn) {
    return with_audit(
        conn, audit_row("update", task_id), [&]() -> std::expected<void, std::string> {
          const std::string now = now_unix_text();
          // An absent field binds NULL and COALESCE keeps the stored column: with only a title
          // given, just title and updated_at change. SQLite counts a matched row as changed even
          // when its values stay equal, so a count of zero means that no row has this id.
          return found_or(
              run_write_with(
                  conn,
                  "UPDATE year_plan_tasks SET title = COALESCE(?1, title), "
                  "task_kind = COALESCE(?2, task_kind), description = COALESCE(?3, description), "
                  "target_groups = COALESCE(?4, target_groups), "
                  "planned_minutes = COALESCE(?5, planned_minutes), "
                  "school_year = COALESCE(?6, school_year), status = COALESCE(?7, status), "
                  "updated_at = ?8 WHERE id = ?9",
                  failed_as("update year_plan_tasks"), *title, *kind, *description, *groups,
                  *minutes, *year, *status, now, task_id),
              "year_plan_task not found");
        });
  });
}

std::expected<void, std::string> db_delete_year_plan_task(const std::string& task_id,
                                                          DbState& state) {
  return with_db(state, [&](Connection& conn) {
    return with_audit(
        conn, audit_row("delete", task_id), [&]() -> std::expected<void, std::string> {
          // Counted inside the same with_audit call as the DELETE, so a refusal returns an error
          // from there before anything is deleted.
          auto touches =
              query_int(conn, "SELECT count(*) FROM case_touches WHERE task_id = ?1", task_id);
          // A failed count stops the delete; it must not pass for zero touches.
          if (!touches)
            return std::unexpected("sqlite count touches for task failed: " + touches.error());
          if (*touches > 0) {
            return std::unexpected(std::string("cannot delete year_plan_task with linked touches"));
          }
          return found_or(run_write_with(conn, "DELETE FROM year_plan_tasks WHERE id = ?1",
                                         failed_as("delete year_plan_tasks"), task_id),
                          "year_plan_task not found");
        });
  });
}

}  // namespace kovrel

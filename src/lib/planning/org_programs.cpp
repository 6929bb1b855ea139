/*
 * Adds, lists and partially updates the rows of organization_programs. Add and update check their
 * input before they enter with_db, so a refused call runs no statement. A new row holds only its
 * id, title, year, scope and notes; the plan, report, artifacts, audience and prevention fields
 * are filled later by updates to the same id. Listing reads the whole table, and failures come
 * back as text in the std::expected.
 */
#include "lib/planning/org_programs.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/planning/planning_enums.h"
#include "lib/planning/planning_fields.h"

namespace kovrel {

std::expected<void, std::string> db_add_organization_program(
    const std::string& program_id, const std::string& title, const std::string& program_year,
    const std::string& scope, const std::string& notes, DbState& state) {
  // A blank id would be stored as a row that its update can never find.
  auto id = required_id(program_id, "program_id");
  if (!id) return std::unexpected(id.error());
  auto t = trim_ws(title);
  // The test follows the trim, so a title of spaces is refused just like an empty one.
  if (t.empty()) return std::unexpected(std::string("title is required"));
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    const std::string now = now_unix_text();
    // One value, ?6, fills both timestamps, so they are equal on a new row. The audience and
    // prevention columns are not named here and take the table's defaults.
    if (auto w = run_write_with(
            conn,
            "INSERT INTO organization_programs (program_id, title, program_year, scope, notes, "
            "plan_text, report_text, artifacts_json, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, '', '', '{}', ?6, ?6)",
            failed_as("insert organization program"), *id, t, trim_ws(program_year), trim_ws(scope),
            trim_ws(notes), now);
        !w)
      return std::unexpected(w.error());
    return {};
  });
}

std::expected<std::vector<OrganizationProgram>, std::string> db_list_organization_programs(
    DbState& state) {
  return with_db(state, [&](Connection& conn) {
    static constexpr ListTexts kTexts{"sqlite prepare organization programs failed: ",
                                      "sqlite query organization programs failed: ",
                                      "sqlite read organization program row failed: "};
    // The latest program_year comes first; within a year the most recently updated row leads, and
    // created_at breaks ties.
    return query_list<OrganizationProgram>(
        conn,
        "SELECT program_id, title, program_year, scope, notes, plan_text, report_text, "
        "artifacts_json, audience_json, prevention_link, prevention_work_types_json, created_at, "
        "updated_at FROM organization_programs "
        "ORDER BY program_year DESC, updated_at DESC, created_at DESC",
        kTexts, [](RowReader& r) {
          // Filled by position: index, SELECT column and struct member must keep one order. All
          // thirteen are text, so a swapped pair would still compile and show up under the wrong
          // names.
          return OrganizationProgram{r.text(0),  r.text(1),  r.text(2), r.text(3), r.text(4),
                                     r.text(5),  r.text(6),  r.text(7), r.text(8), r.text(9),
                                     r.text(10), r.text(11), r.text(12)};
        });
  });
}

std::expected<void, std::string> db_update_organization_program(
    const std::string& program_id, const payloads::OrganizationProgramUpdateInput& p,
    DbState& state) {
  auto id = required_id(program_id, "program_id");
  if (!id) return std::unexpected(id.error());
  // Only a title that was sent is checked; a missing one passes and leaves the stored title alone.
  if (p.title && is_blank(*p.title)) return std::unexpected(std::string("title is required"));
  // A blank link comes back as the empty text and clears the stored level, while a missing one
  // stays none and keeps it.
  auto link = check_prevention_link(p.prevention_link);
  if (!link) return std::unexpected(link.error());
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    const std::string now = now_unix_text();
    // COALESCE keeps the stored value where no new one was given, so a field can be emptied with
    // "" but not set to NULL. Title and year are trimmed, scope and the longer texts go in as
    // sent. updated_at moves even when the payload carries nothing else.
    return found_or(
        run_write_with(conn,
                       "UPDATE organization_programs SET title = COALESCE(?1, title), "
                       "program_year = COALESCE(?2, program_year), scope = COALESCE(?3, scope), "
                       "notes = COALESCE(?4, notes), plan_text = COALESCE(?5, plan_text), "
                       "report_text = COALESCE(?6, report_text), "
                       "artifacts_json = COALESCE(?7, artifacts_json), "
                       "audience_json = COALESCE(?8, audience_json), "
                       "prevention_link = COALESCE(?9, prevention_link), "
                       "prevention_work_types_json = COALESCE(?10, prevention_work_types_json), "
                       "updated_at = ?11 WHERE program_id = ?12",
                       failed_as("update organization program"), trimmed_if_given(p.title),
                       trimmed_if_given(p.program_year), p.scope, p.notes, p.plan_text,
                       p.report_text, p.artifacts_json, p.audience_json, *link,
                       p.prevention_work_types_json, now, *id),
        "organization program not found");
  });
}

}  // namespace kovrel

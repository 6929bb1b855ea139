/*
 * Reads, lists and saves annual reports, keyed by school year. Input is checked before with_db is
 * entered, so a malformed year or an overlong section never reaches a statement. Saving is a
 * single upsert that treats absent sections as "keep what is stored". Both readers build
 * AnnualReport by column position, so their SELECT lists and the struct's member order must change
 * together.
 */
#include "lib/planning/annual_report.h"

#include "core/ids.h"
#include "core/text_rules.h"
#include "db/access.h"
#include "db/query_rows.h"
#include "db/sql_rows.h"
#include "lib/planning/school_year.h"

namespace kovrel {
namespace {

// A section as long as a report needs, with room for pasted material.
constexpr size_t kReportSectionMax = 200000;
// Only a first cap on the input; the check below then demands exactly nine characters.
constexpr size_t kReportYearMax = 16;

// Trimmed "YYYY-YYYY", the form of current_school_year.
std::expected<std::string, std::string> check_school_year(std::string_view value) {
  auto year = require_text(value, "school_year", kReportYearMax);
  if (!year) return year;
  // Index 4 must be the hyphen and the other eight positions ASCII digits. "2025-2026" passes,
  // "2025-26" fails on length and "2025/2026" fails at index 4. The length test comes first and
  // stops the loop from indexing a shorter string.
  bool ok = year->size() == 9;
  for (size_t i = 0; ok && i < 9; ++i) {
    ok = i == 4 ? (*year)[i] == '-' : ((*year)[i] >= '0' && (*year)[i] <= '9');
  }
  if (!ok) return std::unexpected(std::string("school_year must be YYYY-YYYY"));
  return year;
}

// A present text trimmed and held to the section limit; none stays none.
std::expected<std::optional<std::string>, std::string> check_section(
    const std::optional<std::string>& value, std::string_view field) {
  // Absence has to survive as an empty optional, since the save statement tells "not given" from a
  // given text by it.
  if (!value) return std::optional<std::string>{};
  auto text = optional_text(value, field, kReportSectionMax);
  if (!text) return std::unexpected(text.error());
  return std::optional<std::string>(std::move(*text));
}

}  // namespace

std::expected<AnnualReport, std::string> db_get_annual_report(
    const std::optional<std::string>& school_year, DbState& state) {
  // Stays empty when the caller names no year; the current one is then looked up inside with_db,
  // because that needs the connection.
  std::optional<std::string> given;
  if (school_year) {
    auto year = check_school_year(*school_year);
    if (!year) return std::unexpected(year.error());
    given = std::move(*year);
  }
  return with_db(state, [&](Connection& conn) -> std::expected<AnnualReport, std::string> {
    std::string year;
    if (given) {
      year = *given;
    } else {
      auto current = current_school_year(conn);
      if (!current) return std::unexpected(current.error());
      year = std::move(*current);
    }
    static constexpr ListTexts kTexts{
        "sqlite prepare annual report failed: ", "sqlite annual report query failed: ",
        "sqlite annual report row failed: "};
    auto rows = query_list<AnnualReport>(
        conn,
        "SELECT school_year, students_text, teachers_parents_text, methodical_text, "
        "conclusions_text, updated_at FROM annual_reports WHERE school_year = ?1",
        kTexts,
        [](RowReader& r) {
          return AnnualReport{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5)};
        },
        year);
    if (!rows) return std::unexpected(rows.error());
    // No row is not an error: the year is filled in and the other members stay empty, including
    // updated_at, which tells the caller that nothing was saved.
    if (rows->empty()) return AnnualReport{.school_year = year};
    return std::move(rows->front());
  });
}

std::expected<std::vector<AnnualReport>, std::string> db_list_annual_reports(DbState& state) {
  return with_db(state, [&](Connection& conn) {
    static constexpr ListTexts kTexts{
        "sqlite prepare annual reports failed: ", "sqlite annual reports query failed: ",
        "sqlite annual reports row failed: "};
    // A row whose four sections are all blank is left out, although db_get_annual_report still
    // returns it. Sorting the year as text gives the right order because check_school_year lets
    // only the fixed-width form be saved.
    return query_list<AnnualReport>(
        conn,
        "SELECT school_year, students_text, teachers_parents_text, methodical_text, "
        "conclusions_text, updated_at FROM annual_reports "
        "WHERE trim(students_text) <> '' OR trim(teachers_parents_text) <> '' "
        "OR trim(methodical_text) <> '' OR trim(conclusions_text) <> '' "
        "ORDER BY school_year DESC",
        kTexts, [](RowReader& r) {
          return AnnualReport{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), r.text(5)};
        });
  });
}

std::expected<void, std::string> db_save_annual_report(const payloads::AnnualReportInput& report,
                                                       DbState& state) {
  auto year = check_school_year(report.school_year);
  if (!year) return std::unexpected(year.error());
  auto students = check_section(report.students_text, "students_text");
  if (!students) return std::unexpected(students.error());
  auto teachers_parents = check_section(report.teachers_parents_text, "teachers_parents_text");
  if (!teachers_parents) return std::unexpected(teachers_parents.error());
  auto methodical = check_section(report.methodical_text, "methodical_text");
  if (!methodical) return std::unexpected(methodical.error());
  auto conclusions = check_section(report.conclusions_text, "conclusions_text");
  if (!conclusions) return std::unexpected(conclusions.error());
  return with_db(state, [&](Connection& conn) -> std::expected<void, std::string> {
    // An absent section is bound as NULL. On a first save coalesce turns it into an empty text,
    // which keeps the new row free of NULLs; on a conflict it falls back to the stored column.
    // Saving only methodical_text for an existing year thus changes that section and updated_at,
    // and leaves the other three alone. The time ?6 fills both timestamps on insert, while the
    // update part does not touch created_at.
    auto w = run_write_with(
        conn,
        "INSERT INTO annual_reports (school_year, students_text, teachers_parents_text, "
        "methodical_text, conclusions_text, created_at, updated_at) "
        "VALUES (?1, coalesce(?2, ''), coalesce(?3, ''), coalesce(?4, ''), coalesce(?5, ''), "
        "?6, ?6) "
        "ON CONFLICT (school_year) DO UPDATE SET "
        "students_text = coalesce(?2, students_text), "
        "teachers_parents_text = coalesce(?3, teachers_parents_text), "
        "methodical_text = coalesce(?4, methodical_text), "
        "conclusions_text = coalesce(?5, conclusions_text), updated_at = ?6",
        failed_as("save annual report"), *year, *students, *teachers_parents, *methodical,
        *conclusions, now_unix_text());
    if (!w) return std::unexpected(w.error());
    return {};
  });
}

}  // namespace kovrel

// The annual report's four section texts (`annual_reports`), one row per
// school year, kept as the specialist types them so that a report written
// over several days survives closing the application.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/json_writer.h"
#include "core/state.h"
#include "payloads/planning_records.h"

namespace kovrel {

struct AnnualReport {
  std::string school_year;
  std::string students_text;
  std::string teachers_parents_text;
  std::string methodical_text;
  std::string conclusions_text;
  std::string updated_at;  // empty while nothing was saved for the year
};
template <>
struct ResultFields<AnnualReport> {
  static constexpr auto list =
      std::tuple{field("school_year", &AnnualReport::school_year),
                 field("students_text", &AnnualReport::students_text),
                 field("teachers_parents_text", &AnnualReport::teachers_parents_text),
                 field("methodical_text", &AnnualReport::methodical_text),
                 field("conclusions_text", &AnnualReport::conclusions_text),
                 field("updated_at", &AnnualReport::updated_at)};
};

// The report of `school_year` ("2025-2026"), or of the current school year
// when none is given; a year with nothing saved reads as four empty texts.
std::expected<AnnualReport, std::string> db_get_annual_report(
    const std::optional<std::string>& school_year, DbState& state);

// The reports of every school year that has a text, the latest year first.
std::expected<std::vector<AnnualReport>, std::string> db_list_annual_reports(DbState& state);

// Stores the given texts of the report's year (trimmed; an absent text keeps
// the stored one), creating the year's row on its first save.
std::expected<void, std::string> db_save_annual_report(const payloads::AnnualReportInput& report,
                                                       DbState& state);

}  // namespace kovrel

// What the specialist dashboard needs of the cases, read in one pass and one
// read transaction instead of the whole case list and a work-log list per
// card: the number of situation records, the first situations' ids (whose
// reports the page checks) and the period's consultation notes of the first
// person cards (every case that is not a situation record), whose themes the
// page counts. "First" is the case list's order, most recently updated first.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_writer.h"
#include "core/state.h"

namespace kovrel {

struct DashboardCases {
  int64_t situation_count = 0;
  std::vector<std::string> situation_ids;  // at most `report_cases`
  // The notes of the consultations whose UTC day lies in the period, of the
  // first `theme_cards` person cards, oldest first within a card, each cut to
  // what the theme count reads (theme_part); notes that carry no themes are
  // left out.
  std::vector<std::string> theme_notes;
};
template <>
struct ResultFields<DashboardCases> {
  static constexpr auto list =
      std::tuple{field("situation_count", &DashboardCases::situation_count),
                 field("situation_ids", &DashboardCases::situation_ids),
                 field("theme_notes", &DashboardCases::theme_notes)};
};

inline constexpr int64_t kDashboardCasesMax = 1000;

// What of a consultation note the page's theme count reads, or nothing when
// the note can carry no themes. A visit-form note (one JSON object whose last
// "format" is "consultation_session_v1" and whose last "sessionTags" is not
// null; blanks around it as the page trims them) is cut to those two
// members, a note that is no such object is left out, and one that opens as
// an object but this scan does not read as well-formed JSON goes whole, so
// the page decides as it did with the whole note.
std::optional<std::string> theme_part(std::string_view note);

// Both bounds inclusive, "YYYY-MM-DD"; theme_cards and report_cases between
// 0 and kDashboardCasesMax.
std::expected<DashboardCases, std::string> db_dashboard_cases(const std::string& period_start,
                                                              const std::string& period_end,
                                                              int64_t theme_cards,
                                                              int64_t report_cases, DbState& state);

}  // namespace kovrel

#include "lib/planning/dashboard_cases.h"

#include "core/text_rules.h"
#include "db/access.h"
#include "lib/cases/artifact_labels.h"
#include "lib/cases/case_list.h"
#include "lib/planning/dashboard_common.h"

namespace kovrel {
namespace {

std::expected<void, std::string> check_bound(const char* name, int64_t value) {
  if (value >= 0 && value <= kDashboardCasesMax) return {};
  return std::unexpected(std::string(name) + " must be between 0 and " +
                         std::to_string(kDashboardCasesMax));
}

// The period's consultation notes of one case; the period is ?1..?2.
const std::string& notes_sql() {
  static const std::string kSql = sql_text(
      "SELECT note FROM work_log_entries WHERE case_id = ?3 AND action_kind = 'consultation' "
      "AND ",
      unix_day_in_period("created_at"), " ORDER BY created_at, entry_id");
  return kSql;
}

}  // namespace

std::expected<DashboardCases, std::string> db_dashboard_cases(const std::string& period_start,
                                                              const std::string& period_end,
                                                              int64_t theme_cards,
                                                              int64_t report_cases,
                                                              DbState& state) {
  const std::string start(trim_ws(period_start));
  const std::string end(trim_ws(period_end));
  if (start.empty() || end.empty()) {
    return std::unexpected(std::string("period_start and period_end required"));
  }
  if (auto b = check_bound("themeCards", theme_cards); !b) return std::unexpected(b.error());
  if (auto b = check_bound("reportCases", report_cases); !b) return std::unexpected(b.error());
  static constexpr ListTexts kCaseTexts{
      "sqlite prepare dashboard cases failed: ", "sqlite dashboard cases query failed: ",
      "sqlite dashboard cases row failed: "};
  static constexpr ListTexts kNoteTexts{
      "sqlite prepare dashboard notes failed: ", "sqlite dashboard notes query failed: ",
      "sqlite dashboard notes row failed: "};
  using Answer = std::expected<DashboardCases, std::string>;
  return with_db(state, [&](db::Connection& conn) -> Answer {
    return in_transaction(conn, [&]() -> Answer {
      DashboardCases out;
      std::vector<std::string> cards;
      auto walked = for_each_case_in_list_order(
          conn, "SELECT case_id, case_artifacts_json FROM cases WHERE rowid = ?1", kCaseTexts,
          [&](RowReader& r) -> std::expected<void, std::string> {
            std::string id = r.text(0);
            const bool situation = artifact_labels(r.text_view(1)).record_kind == "situation";
            if (r.error) return std::unexpected(std::string(kCaseTexts.row) + *r.error);
            if (!situation) {
              if (std::ssize(cards) < theme_cards) cards.push_back(std::move(id));
              return {};
            }
            ++out.situation_count;
            if (std::ssize(out.situation_ids) < report_cases) {
              out.situation_ids.push_back(std::move(id));
            }
            return {};
          });
      if (!walked) return std::unexpected(walked.error());
      for (const auto& id : cards) {
        auto notes = query_list<std::string>(
            conn, notes_sql(), kNoteTexts, [](RowReader& r) { return r.text(0); }, start, end, id);
        if (!notes) return std::unexpected(notes.error());
        for (auto& n : *notes) out.theme_notes.push_back(std::move(n));
      }
      return out;
    });
  });
}

}  // namespace kovrel

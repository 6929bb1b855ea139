/*
 * Builds the manager's dashboard: severity figures by month, preventive work by month and level,
 * year-plan progress and a few totals. Threat rows from the case files and from consultations go
 * into one list, from which the monthly severe figures are then derived. Planned tasks, group
 * sessions and programmes are added to one shared map that merges contributions to the same month
 * and level and keeps them sorted. A failure in the school year or in a list query ends the call
 * with an error, whereas a failed total becomes 0.
 */
#include "lib/planning/manager_dashboard.h"

#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "core/text_rules.h"
#include "db/access.h"
#include "lib/planning/planning_enums.h"
#include "lib/planning/school_year.h"

namespace kovrel {
namespace {

// These are SQL expressions pasted into the statements, not values, so a statement text built once
// still follows the current date. The window starts on a day and not at a month's start: on 15
// March 2025 it begins at 2024-03-15, so the oldest month is partial and up to 13 months can
// appear.
constexpr const char* kWindowStart = "date('now', '-12 months')";
constexpr const char* kYearStart = "date('now', 'start of year')";

// Preventive work per (level, month): months descending, then levels in
// ascending byte order.
struct TierMonthKey {
  std::string month;
  std::string link;
  // The month comparison is reversed so that walking the map yields the newest month first:
  // 2025-03 comes before 2025-02. The link decides within one month.
  bool operator<(const TierMonthKey& o) const {
    if (month != o.month) return month > o.month;
    return link < o.link;
  }
};
using TierAccumulator = std::map<TierMonthKey, TierMonthRow>;

// Finds or creates the row for a month and level. The key takes a copy of link, which leaves the
// original to be moved into a new row. The returned reference stays valid while other rows are
// added, as std::map does not move its elements.
TierMonthRow& tier_row(TierAccumulator& acc, std::string link, const std::string& month) {
  auto [it, fresh] = acc.try_emplace(TierMonthKey{month, link});
  if (fresh) {
    it->second.prevention_link = std::move(link);
    it->second.month = month;
  }
  return it->second;
}

// Each case counts once: its latest scores (one per modality, all at its
// greatest computed_at) are reduced to the highest level; a case without
// scores counts as 2.0 and not severe.
std::expected<std::vector<ThreatRow>, std::string> threats_by_category(Connection& conn) {
  // The highest level at the latest computed_at counts, even if an older score was higher. The
  // left join keeps cases without scores, and the comparison with 3.0 yields 0 or 1, so its sum is
  // the number of severe cases. Two cases of one month and kind, one with Y2 and Y4 scores and one
  // without any, give 2 incidents, 1 severe and an average of (4.0 + 2.0) / 2 = 3.0.
  static const std::string kSql = sql_text(
      "WITH latest AS (SELECT s.case_id, max(CASE s.y_level WHEN 'Y1_Normal' THEN 1.0 "
      "WHEN 'Y2_Risk' THEN 2.0 WHEN 'Y3_Problem' THEN 3.0 WHEN 'Y4_Crisis_Clinical' THEN 4.0 "
      "ELSE 2.0 END) AS score FROM case_risk_scores s WHERE s.computed_at = "
      "(SELECT max(m.computed_at) FROM case_risk_scores m WHERE m.case_id = s.case_id) "
      "GROUP BY s.case_id) "
      "SELECT strftime('%Y-%m', ",
      unix_datetime("f.opened_at"),
      ") AS month, f.primary_task_kind, "
      "count(*), sum(coalesce(l.score, 2.0) >= 3.0), avg(coalesce(l.score, 2.0)) "
      "FROM case_files f LEFT JOIN latest l ON l.case_id = f.id WHERE ",
      unix_datetime("f.opened_at"), " >= ", kWindowStart,
      " GROUP BY month, f.primary_task_kind HAVING month IS NOT NULL AND month <> '' "
      "ORDER BY month DESC, f.primary_task_kind ASC");
  static constexpr ListTexts kTexts{
      "sqlite prepare manager threats failed: ", "sqlite manager threats query failed: ",
      "sqlite manager threats row failed: "};
  return query_list<ThreatRow>(conn, kSql, kTexts, [](RowReader& r) {
    ThreatRow t;
    t.month = r.text(0);
    t.category_key = r.text(1);
    t.incidents = r.integer(2);
    t.severe_incidents = r.integer(3);
    t.avg_severity = r.real(4);
    return t;
  });
}

// Brings consultations with an elevated-risk note into the shape of the threat rows, one row per
// month, so that both kinds can share one list.
std::expected<std::vector<ThreatRow>, std::string> elevated_consultations(Connection& conn) {
  static const std::string kSql =
      sql_text("SELECT strftime('%Y-%m', ", unix_datetime("created_at"),
               ") AS month, count(*) FROM work_log_entries WHERE action_kind = 'consultation' AND ",
               unix_datetime("created_at"), " >= ", kWindowStart, " AND ", kElevatedNote,
               " GROUP BY month HAVING month IS NOT NULL AND month <> '' ORDER BY month DESC");
  static constexpr ListTexts kTexts{"sqlite prepare manager elevated consults failed: ",
                                    "sqlite manager elevated consults query failed: ",
                                    "sqlite manager elevated consults row failed: "};
  return query_list<ThreatRow>(conn, kSql, kTexts, [](RowReader& r) {
    ThreatRow t;
    // monthly_severe recognises these rows by exactly this text, so the two places must change
    // together.
    t.category_key = "elevated_consultation";
    t.month = r.text(0);
    t.incidents = r.integer(1);
    // Each of these consultations counts as severe, and the fixed 3.0 equals the threshold for a
    // severe case. monthly_severe reads severe_incidents, so leaving it at 0 would empty its
    // consultation column.
    t.severe_incidents = t.incidents;
    t.avg_severity = 3.0;
    return t;
  });
}

// One contribution to the preventive-work accumulator.
struct TierSource {
  std::string month;
  std::string link;
  // The numbers start at 0, so a source sets just the ones it knows: tasks give planned hours,
  // sessions and programmes give actual hours and reach.
  int64_t planned_hours = 0;
  int64_t actual_hours = 0;
  int64_t actual_reach = 0;
};

// Adds each row to its (level, month) row; rows without a month are skipped.
template <class Map, class... A>
std::expected<void, std::string> add_tier_rows(Connection& conn, std::string_view sql,
                                               const ListTexts& texts, Map&& map,
                                               TierAccumulator& acc, const A&... params) {
  // All rows are read before the first is added, so a query that fails adds nothing to the
  // accumulator.
  auto rows = query_list<TierSource>(conn, sql, texts, std::forward<Map>(map), params...);
  if (!rows) return std::unexpected(rows.error());
  for (auto& s : *rows) {
    if (is_blank(s.month)) continue;
    // The link is moved and the month passed by reference; they are separate members, so the month
    // is still intact when tier_row copies it.
    auto& row = tier_row(acc, std::move(s.link), s.month);
    row.planned_hours = add_saturating(row.planned_hours, s.planned_hours);
    row.actual_hours = add_saturating(row.actual_hours, s.actual_hours);
    row.actual_reach = add_saturating(row.actual_reach, s.actual_reach);
  }
  return {};
}

// Each task is rounded up to whole hours before the sum.
std::expected<void, std::string> add_planned_hours(Connection& conn, const std::string& year,
                                                   TierAccumulator& acc) {
  // A task must belong to the current school year and also have been created within the window.
  // Its month is the month of creation, as the query reads no date of the planned work itself.
  static const std::string kSql =
      sql_text("SELECT strftime('%Y-%m', ", unix_datetime("created_at"),
               "), task_kind, planned_minutes FROM year_plan_tasks WHERE school_year = ?1 AND "
               "status <> 'cancelled' AND ",
               unix_datetime("created_at"), " >= ", kWindowStart);
  static constexpr ListTexts kTexts{"sqlite prepare manager year plan prevention failed: ",
                                    "sqlite manager year plan prevention query failed: ",
                                    "sqlite manager year plan prevention row failed: "};
  return add_tier_rows(
      conn, kSql, kTexts,
      [](RowReader& r) {
        TierSource s;
        s.month = r.text(0);
        s.link = std::string(prevention_link_for_task_kind(r.text(1)));
        // Two tasks of 30 minutes give 1 + 1 = 2 hours, not the 1 hour of their joint 60 minutes.
        s.planned_hours = hours_rounded_up(r.integer(2));
        return s;
      },
      acc, year);
}

// Every group session counts as selective prevention, whatever its level.
std::expected<void, std::string> add_group_sessions(Connection& conn, TierAccumulator& acc) {
  // session_date is used directly, without unix_datetime, because it holds a date and not Unix
  // seconds.
  static const std::string kSql = sql_text(
      "SELECT strftime('%Y-%m', session_date), duration_minutes, audience_json "
      "FROM group_sessions WHERE session_date >= ",
      kWindowStart);
  static constexpr ListTexts kTexts{
      "sqlite prepare manager group sessions failed: ",
      "sqlite manager group sessions query failed: ", "sqlite manager group sessions row failed: "};
  return add_tier_rows(
      conn, kSql, kTexts,
      [](RowReader& r) {
        TierSource s;
        s.month = r.text(0);
        s.link = "L2_selective";
        // Rounded for each session like the planned tasks: 90 minutes count as 2 hours.
        s.actual_hours = hours_rounded_up(r.integer(1));
        s.actual_reach = audience_reach(r.text(2));
        return s;
      },
      acc);
}

// A programme counts one hour and reaches at least one person.
std::expected<void, std::string> add_programs(Connection& conn, TierAccumulator& acc) {
  static const std::string kSql =
      sql_text("SELECT strftime('%Y-%m', ", unix_datetime("created_at"),
               "), prevention_link, audience_json FROM organization_programs WHERE ",
               unix_datetime("created_at"), " >= ", kWindowStart);
  static constexpr ListTexts kTexts{
      "sqlite prepare manager org programs failed: ", "sqlite manager org programs query failed: ",
      "sqlite manager org programs row failed: "};
  return add_tier_rows(
      conn, kSql, kTexts,
      [](RowReader& r) {
        TierSource s;
        s.month = r.text(0);
        s.link = normalize_prevention_link(r.text(1));
        s.actual_hours = 1;
        // A programme whose audience is empty or unreadable gets 0 from audience_reach and is
        // raised to 1. Three such programmes of one month and level add 3 hours and a reach of 3.
        s.actual_reach = std::max<int64_t>(audience_reach(r.text(2)), 1);
        return s;
      },
      acc);
}

// Folds the threat rows into one row per month, newest first through std::greater. Severe counts
// of 2 and 1 from two task kinds and 4 elevated consultations in one month give 3 severe incidents
// and 4 consultations. A month whose rows have no severe case still gets a row, with zeros.
std::vector<MonthlySevereRow> monthly_severe(const std::vector<ThreatRow>& threats) {
  std::map<std::string, MonthlySevereRow, std::greater<>> months;
  for (const auto& t : threats) {
    auto& m = months[t.month];
    m.month = t.month;
    auto& slot =
        t.category_key == "elevated_consultation" ? m.elevated_consultations : m.severe_incidents;
    slot = add_saturating(slot, t.severe_incidents);
  }
  std::vector<MonthlySevereRow> out;
  for (auto& [month, row] : months) out.push_back(std::move(row));
  return out;
}

// These count from 1 January of the current calendar year, not over the twelve-month window of the
// monthly figures. A programme also counts when its label is the given school year, so one created
// last October under that label is included; a row that meets both conditions counts once.
ManagerTotals totals(Connection& conn, const std::string& year) {
  static const std::string kGroupSessions =
      sql_text("SELECT count(*) FROM group_sessions WHERE session_date >= ", kYearStart);
  // Programme years written with an en dash match the hyphenated label.
  static const std::string kPrograms = sql_text(
      "SELECT count(*) FROM organization_programs "
      "WHERE replace(program_year, char(8211), '-') = ?1 OR ",
      unix_datetime("created_at"), " >= ", kYearStart);
  ManagerTotals t;
  t.active_cases = query_int(conn, cases_in_work_sql()).value_or(0);
  t.open_requests = query_int(conn, kOpenRequestsSql).value_or(0);
  t.crisis_requests = query_int(conn, kCrisisRequestsSql).value_or(0);
  t.group_sessions_year = query_int(conn, kGroupSessions).value_or(0);
  t.organization_programs_year = query_int(conn, kPrograms, year).value_or(0);
  return t;
}

}  // namespace

// The JSON library finds this overload through the namespace of ThreatRow when the dashboard's
// threats are converted, so it must stay in kovrel.
void to_json(OJson& j, const ThreatRow& r) {
  j = OJson{{"category_key", r.category_key},
            {"month", r.month},
            {"incidents", r.incidents},
            {"severe_incidents", r.severe_incidents},
            {"avg_severity", r.avg_severity}};
}

void to_json(OJson& j, const ManagerDashboard& d) {
  j = OJson{{"org_name", d.org_name},
            {"school_year", d.school_year},
            {"threats", d.threats},
            {"prevention_levels", d.prevention_levels},
            {"monthly_severe", d.monthly_severe},
            {"year_plan_progress", d.year_plan_progress},
            {"totals", d.totals}};
}

// Adds up the counts of the enabled groups. For groups of 25 enabled, 10 disabled and -3 enabled
// the reach is 25. Text that is empty, not valid JSON or without a groups array gives 0 instead of
// an error, so one odd record does not stop the dashboard.
int64_t audience_reach(std::string_view audience_json) {
  auto text = trim_ws(audience_json);
  if (text.empty() || text == "{}") return 0;
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line tests.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return 0;
  auto groups = doc.find("groups");
  if (groups == doc.end() || !groups->is_array()) return 0;
  int64_t sum = 0;
  for (const auto& g : *groups) {
    if (!g.is_object()) continue;
    auto enabled = g.find("enabled");
    auto count = g.find("count");
    // Only the JSON value true enables a group; a number 1 or a text "true" does not.
    if (enabled == g.end() || !enabled->is_boolean() || !enabled->get<bool>()) continue;
    if (count == g.end()) continue;
    // The unsigned test must come first, because the library also reports unsigned numbers as
    // integers. A count above the int64 maximum would otherwise turn negative in the conversion;
    // here it is skipped. A fractional number such as 25.0 matches neither branch and adds
    // nothing.
    if (count->is_number_unsigned()) {
      auto n = count->get<uint64_t>();
      if (n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        sum = add_saturating(sum, static_cast<int64_t>(n));
      }
    } else if (count->is_number_integer()) {
      sum = add_saturating(sum, std::max<int64_t>(count->get<int64_t>(), 0));
    }
  }
  return sum;
}

std::expected<ManagerDashboard, std::string> db_manager_dashboard_l1(DbState& state) {
  return with_db(state, [&](Connection& conn) -> std::expected<ManagerDashboard, std::string> {
    ManagerDashboard d;
    d.org_name = org_name(conn);
    auto year = current_school_year(conn);
    if (!year) return std::unexpected(year.error());
    d.school_year = *year;

    auto threats = threats_by_category(conn);
    if (!threats) return std::unexpected(threats.error());
    d.threats = std::move(*threats);
    auto elevated = elevated_consultations(conn);
    if (!elevated) return std::unexpected(elevated.error());
    // Appended after the case rows, so the list is sorted by month within each part but not as a
    // whole. This has to happen before monthly_severe, which takes its consultation figures from
    // these rows.
    d.threats.insert(d.threats.end(), elevated->begin(), elevated->end());

    // The three sources add to the same map, so planned and actual hours of one month and level
    // meet in one row. Their order does not affect the sums, only which error is reported first.
    TierAccumulator acc;
    if (auto r = add_planned_hours(conn, d.school_year, acc); !r) return std::unexpected(r.error());
    if (auto r = add_group_sessions(conn, acc); !r) return std::unexpected(r.error());
    if (auto r = add_programs(conn, acc); !r) return std::unexpected(r.error());
    // The map's order becomes the output order, so no sort is needed. The rows are moved out, and
    // acc is not used again.
    for (auto& [key, row] : acc) d.prevention_levels.push_back(std::move(row));

    d.monthly_severe = monthly_severe(d.threats);

    static constexpr ListTexts kPlanTexts{
        "sqlite prepare manager year_plan failed: ", "sqlite manager year_plan query failed: ",
        "sqlite manager year_plan row failed: "};
    auto plan = year_plan_progress(conn, d.school_year, kPlanTexts);
    if (!plan) return std::unexpected(plan.error());
    d.year_plan_progress = std::move(*plan);
    d.totals = totals(conn, d.school_year);
    return d;
  });
}

}  // namespace kovrel

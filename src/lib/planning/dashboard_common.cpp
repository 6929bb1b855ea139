/*
 * Holds the SQL and integer arithmetic that both dashboards share, so that they report the same
 * figures. The arithmetic guards the int64 bounds instead of overflowing. year_plan_progress
 * passes its sums through percent_of, so a change of rounding there shows in both year plans.
 */
#include "lib/planning/dashboard_common.h"

#include <limits>

namespace kovrel {

std::string org_name(Connection& conn) {
  return query_text(conn, "SELECT display_name FROM org_profile WHERE id = 1")
      .value_or("Организация");
}

// A case drops out when it has a registry card and no counts row; either condition alone keeps it.
// INDEXED BY makes the statement fail to prepare if that index is gone.
const std::string& cases_in_work_sql() {
  // Whether a pupil has records of their own (work log entries, work
  // entries, plans, session records) is one row of the counts the triggers
  // keep (case_record_counts), not a lookup in each of the four tables.
  static const std::string kSql =
      sql_text("SELECT count(*) FROM case_files f WHERE f.status = 'active' AND NOT (EXISTS ",
               "(SELECT 1 FROM case_labels l INDEXED BY idx_case_labels_case_kind ",
               "WHERE l.case_id = f.id AND l.", kRegistryCard, ") ",
               "AND NOT EXISTS (SELECT 1 FROM case_record_counts o WHERE o.case_id = f.id))");
  return kSql;
}

int64_t percent_of(int64_t part, int64_t whole) {
  if (whole < 1) return 0;
  // 128 bits hold part * 100 for any int64 part. 90 of 120 gives 75, 1 of 3 gives 33.
  __int128 pct = static_cast<__int128>(part) * 100 / whole;
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  constexpr auto kMin = std::numeric_limits<int64_t>::min();
  return pct > kMax ? kMax : pct < kMin ? kMin : static_cast<int64_t>(pct);
}

// 60 minutes give 119 / 60 = 1 hour, 61 give 120 / 60 = 2. The guard keeps minutes + 59 from
// overflowing.
int64_t hours_rounded_up(int64_t minutes) {
  constexpr auto kMax = std::numeric_limits<int64_t>::max();
  if (minutes > kMax - 59) return kMax / 60 + 1;
  return (minutes + 59) / 60;
}

int64_t add_saturating(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum overflows only when both operands have the same sign, so the sign of b alone picks the
  // bound.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

std::expected<std::vector<YearPlanProgress>, std::string> year_plan_progress(
    Connection& conn, const std::string& school_year, const ListTexts& texts) {
  // The left join keeps tasks without touches, and coalesce turns their NULL sum into 0.
  static constexpr std::string_view kSql =
      "SELECT t.id, t.title, t.planned_minutes, coalesce(sum(c.minutes_actual), 0) "
      "FROM year_plan_tasks t LEFT JOIN case_touches c ON c.task_id = t.id "
      "WHERE t.school_year = ?1 AND t.status <> 'cancelled' "
      "GROUP BY t.id, t.title, t.planned_minutes "
      "ORDER BY t.updated_at DESC, t.id ASC";
  return query_list<YearPlanProgress>(
      conn, kSql, texts,
      [](RowReader& r) {
        YearPlanProgress p;
        p.planned_minutes = r.integer(2);
        p.actual_minutes = r.integer(3);
        p.progress_pct = percent_of(p.actual_minutes, p.planned_minutes);
        p.task_id = r.text(0);
        p.title = r.text(1);
        return p;
      },
      school_year);
}

}  // namespace kovrel

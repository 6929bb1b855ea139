/*
 * Computes a period's metrics from a fixed table of SQL statements, each paired with the
 * AggregateMetrics field it fills. The period bounds are checked first, then one loop runs the
 * statements in table order on a single connection and stores each number through its member
 * pointer. A new figure therefore needs a table entry and a field, while the loop stays as it is.
 */
#include "lib/planning/aggregate_metrics.h"

#include "core/text_rules.h"
#include "db/access.h"
#include "lib/planning/dashboard_common.h"
#include "lib/planning/period_bounds.h"

namespace kovrel {
namespace {

// A figure's statement takes the period's start as ?1 and its end as ?2,
// or only the end as ?1, or neither (a count of what is in work now).
enum class Binds { Period, End, None };

// The key is used in the error text, so a failure names its figure. The value of binds has to
// agree with the placeholders in sql, because it alone decides which arguments are bound.
struct Figure {
  std::string_view key;
  std::string sql;
  int64_t AggregateMetrics::*field;
  Binds binds = Binds::Period;
};

// Built on the first call and shared afterwards. For 2025-09-01 to 2025-09-30, new_cases_in_period
// counts cases created in September, while case_count takes only the end and counts every case
// created up to 30 September.
const std::vector<Figure>& figures() {
  static const std::vector<Figure> kFigures = {
      {"consultation_count",
       sql_text("SELECT count(*) FROM work_log_entries WHERE action_kind = 'consultation' AND ",
                unix_day_in_period("created_at")),
       &AggregateMetrics::consultation_count},
      {"case_count",
       sql_text("SELECT count(*) FROM case_labels WHERE date(", unix_datetime("created_at"),
                ") <= date(?1)"),
       &AggregateMetrics::case_count, Binds::End},
      {"active_cases", cases_in_work_sql(), &AggregateMetrics::active_cases, Binds::None},
      {"new_cases_in_period",
       sql_text("SELECT count(*) FROM case_labels WHERE ", unix_day_in_period("created_at")),
       &AggregateMetrics::new_cases_in_period},
      {"ipr_count", "SELECT count(*) FROM iprs WHERE status = 'active'",
       &AggregateMetrics::ipr_count, Binds::None},
      {"group_session_count",
       sql_text("SELECT count(*) FROM group_sessions WHERE ", kSessionDayInPeriod),
       &AggregateMetrics::group_session_count},
      {"work_minutes",
       sql_text("SELECT coalesce(sum(minutes), 0) FROM work_log_entries WHERE ",
                unix_day_in_period("created_at")),
       &AggregateMetrics::work_minutes},
      {"reception_entries",
       sql_text("SELECT count(*) FROM request_log WHERE ", unix_day_in_period("received_at")),
       &AggregateMetrics::reception_entries},
  };
  return kFigures;
}

}  // namespace

std::expected<AggregateMetrics, std::string> db_aggregate_metrics(const std::string& period_start,
                                                                  const std::string& period_end,
                                                                  DbState& state) {
  // A bad bound returns here, before the database is touched.
  auto period = read_period_bounds(period_start, period_end);
  if (!period) return std::unexpected(period.error());
  const std::string& start = period->start;
  const std::string& end = period->end;
  return with_db(state, [&](Connection& conn) -> std::expected<AggregateMetrics, std::string> {
    AggregateMetrics m;
    for (const auto& f : figures()) {
      auto v = f.binds == Binds::Period ? query_int(conn, f.sql, start, end)
               : f.binds == Binds::End  ? query_int(conn, f.sql, end)
                                        : query_int(conn, f.sql);
      // The first failing figure ends the loop and drops the numbers already read, so a caller
      // never gets a partly filled result.
      if (!v)
        return std::unexpected("sqlite aggregate " + std::string(f.key) + " failed: " + v.error());
      m.*(f.field) = *v;
    }
    return m;
  });
}

}  // namespace kovrel

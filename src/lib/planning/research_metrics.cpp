#include "lib/planning/research_metrics.h"

#include <algorithm>

#include "core/text_rules.h"
#include "db/access.h"
#include "lib/planning/dashboard_common.h"
#include "lib/planning/period_bounds.h"

namespace kovrel {
namespace {

// The UTC day of a work-log entry lies in [date(?1), date(?2)].
const std::string& in_period() {
  static const std::string kSql = unix_day_in_period("created_at");
  return kSql;
}

struct Fixed {
  std::string_view key;
  std::string sql;
};

// The five fixed figures, each with a statement of its own.
const std::vector<Fixed>& fixed_figures() {
  static const std::vector<Fixed> kFigures = {
      {"consultation_count",
       sql_text("SELECT count(*) FROM work_log_entries WHERE action_kind = 'consultation' AND ",
                in_period())},
      {"work_minutes",
       sql_text("SELECT coalesce(sum(minutes), 0) FROM work_log_entries WHERE ", in_period())},
      {"group_session_count",
       sql_text("SELECT count(*) FROM group_sessions WHERE ", kSessionDayInPeriod)},
      {"active_cases",
       sql_text("SELECT count(DISTINCT case_id) FROM work_log_entries WHERE case_id IS NOT NULL "
                "AND trim(case_id) <> '' AND ",
                in_period())},
      {"elevated_risk_sessions",
       sql_text("SELECT count(*) FROM work_log_entries WHERE action_kind = 'consultation' AND ",
                in_period(), " AND ", kElevatedNote)},
  };
  return kFigures;
}

// Three work-log figures of fixed_figures() in one pass over the figures
// index (no note is read): consultation_count, work_minutes, active_cases.
const std::string& work_log_figures() {
  static const std::string kSql = sql_text(
      "SELECT count(*) FILTER (WHERE action_kind = 'consultation'), coalesce(sum(minutes), 0), "
      "count(DISTINCT case_id) FILTER (WHERE case_id IS NOT NULL AND trim(case_id) <> '') "
      "FROM work_log_entries WHERE ",
      in_period());
  return kSql;
}

std::string fixed_error(std::string_view key, const std::string& cause) {
  return "sqlite research " + std::string(key) + " failed: " + cause;
}

using Metrics = std::map<std::string, int64_t>;

std::expected<void, std::string> add_fixed_figures(Connection& conn, const std::string& start,
                                                   const std::string& end, Metrics& out) {
  const auto& figures = fixed_figures();
  auto combined = query_ints(conn, work_log_figures(), 3, start, end);
  if (combined) {
    auto sessions = query_int(conn, figures[2].sql, start, end);
    if (!sessions) return std::unexpected(fixed_error(figures[2].key, sessions.error()));
    // The elevated ones through their partial index.
    auto elevated = query_int(conn, figures[4].sql, start, end);
    if (!elevated) return std::unexpected(fixed_error(figures[4].key, elevated.error()));
    out[std::string(figures[0].key)] = (*combined)[0];
    out[std::string(figures[1].key)] = (*combined)[1];
    out[std::string(figures[2].key)] = *sessions;
    out[std::string(figures[3].key)] = (*combined)[2];
    out[std::string(figures[4].key)] = *elevated;
    return {};
  }
  // Name the figure that fails by running each on its own.
  for (const auto& f : figures) {
    auto v = query_int(conn, f.sql, start, end);
    if (!v) return std::unexpected(fixed_error(f.key, v.error()));
  }
  return std::unexpected(std::string("sqlite research work_log figures failed: ") +
                         combined.error());
}

// Adds each group's count under prefix + slug of its value; values that
// give the same key add up.
std::expected<void, std::string> add_breakdown(Connection& conn, std::string_view sql,
                                               std::string_view prefix, const ListTexts& texts,
                                               const std::string& start, const std::string& end,
                                               Metrics& out) {
  struct Group {
    std::string value;
    int64_t count;
  };
  auto groups = query_list<Group>(
      conn, sql, texts,
      [](RowReader& r) {
        return Group{r.text(0), r.integer(1)};
      },
      start, end);
  if (!groups) return std::unexpected(groups.error());
  for (const auto& g : *groups) {
    if (is_blank(g.value)) continue;
    int64_t& slot = out[std::string(prefix) + metric_key_slug(g.value)];
    slot = add_saturating(slot, g.count);
  }
  return {};
}

// The cases with an entry in the period, read one of two ways that give the
// same cases: a period that holds most of the work log is read in case order
// from the case index (each case met once, one pass over the entries); any
// other from its own entries by their seconds, gathered in a sorter.
std::string active_cases_cte(bool wide) {
  return sql_text("WITH active AS (SELECT DISTINCT case_id FROM work_log_entries ",
                  wide ? "INDEXED BY idx_work_log_entries_case " : "", "WHERE ", in_period(), ") ");
}

// Whether the period's seconds cover more than half of the span of the work
// log's entries (the first and the last found at the ends of the index by
// seconds); a failed read counts as no.
bool wide_period(Connection& conn, const std::string& start, const std::string& end) {
  auto b = query_ints(conn,
                      "SELECT coalesce((SELECT min(cast(created_at AS integer)) FROM "
                      "work_log_entries), 0), coalesce((SELECT max(cast(created_at AS integer)) "
                      "FROM work_log_entries), -1), cast(strftime('%s', date(?1)) AS integer), "
                      "cast(strftime('%s', date(?2), '+1 day') AS integer)",
                      4, start, end);
  if (!b) return false;
  const int64_t first = (*b)[0], last = (*b)[1], from = (*b)[2], until = (*b)[3];
  if (last < first) return false;
  const __int128 covered = static_cast<__int128>(std::min(until, last + 1)) - std::max(from, first);
  return covered * 2 > static_cast<__int128>(last) - first + 1;
}

std::expected<ResearchMonthlyMetrics, std::string> compute(Connection& conn,
                                                           const std::string& start,
                                                           const std::string& end) {
  ResearchMonthlyMetrics result;
  if (auto r = add_fixed_figures(conn, start, end, result.metrics); !r) {
    return std::unexpected(r.error());
  }
  // A case's latest scores are those at its greatest computed_at.
  static constexpr std::string_view kLevelsOfActive =
      "SELECT s.y_level, count(DISTINCT s.case_id) FROM case_risk_scores s "
      "JOIN active a ON a.case_id = s.case_id WHERE s.computed_at = "
      "(SELECT max(m.computed_at) FROM case_risk_scores m WHERE m.case_id = s.case_id) "
      "GROUP BY s.y_level";
  static constexpr std::string_view kStagesOfActive =
      "SELECT c.x_stage, count(DISTINCT c.case_id) FROM case_labels c "
      "INDEXED BY idx_case_labels_case_kind JOIN active a ON a.case_id = c.case_id GROUP BY "
      "c.x_stage";
  static const std::string kForms[2][2] = {{sql_text(active_cases_cte(false), kLevelsOfActive),
                                            sql_text(active_cases_cte(false), kStagesOfActive)},
                                           {sql_text(active_cases_cte(true), kLevelsOfActive),
                                            sql_text(active_cases_cte(true), kStagesOfActive)}};
  const bool wide = wide_period(conn, start, end);
  const std::string& kLevels = kForms[wide][0];
  const std::string& kStages = kForms[wide][1];
  struct Breakdown {
    const std::string& sql;
    std::string_view prefix;
    ListTexts texts;
  };
  const Breakdown kBreakdowns[] = {
      {kLevels,
       "y_level_",
       {"sqlite prepare research y_level failed: ", "sqlite research y_level query failed: ",
        "sqlite research y_level row failed: "}},
      {kStages,
       "x_stage_",
       {"sqlite prepare research x_stage failed: ", "sqlite research x_stage query failed: ",
        "sqlite research x_stage row failed: "}},
  };
  for (const auto& b : kBreakdowns) {
    if (auto r = add_breakdown(conn, b.sql, b.prefix, b.texts, start, end, result.metrics); !r) {
      return std::unexpected(r.error());
    }
  }
  return result;
}

}  // namespace

void to_json(OJson& j, const ResearchMonthlyMetrics& m) {
  OJson metrics = OJson::object();
  for (const auto& [key, count] : m.metrics) metrics[key] = count;
  j = OJson{{"metrics", std::move(metrics)}};
}

std::string metric_key_slug(std::string_view value) {
  std::string out;
  bool in_multibyte = false;
  for (unsigned char c : value) {
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x80 || c >= 0xC0 || !in_multibyte) {
      out.push_back('_');  // one per character: continuation bytes add nothing
    }
    in_multibyte = c >= 0x80;
  }
  return out;
}

std::expected<ResearchMonthlyMetrics, std::string> db_research_monthly_metrics(
    const std::string& period_start, const std::string& period_end, DbState& state) {
  auto period = read_period_bounds(period_start, period_end);
  if (!period) return std::unexpected(period.error());
  // One read transaction: every figure of one moment, the file locked once.
  return with_db(state, [&](Connection& conn) {
    return in_transaction(conn, [&] { return compute(conn, period->start, period->end); });
  });
}

}  // namespace kovrel

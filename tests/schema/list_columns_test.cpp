// The list queries map column i of a row to field i of their record (by
// position, in the row readers and in put_columns). Each command below runs
// on a real database while the connection reports every statement it steps;
// one of them must select exactly the record's field names, in field order
// (the order its members are declared in), so a reordered or widened SELECT
// fails here instead of shifting values into the wrong fields.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/cases/case_artifacts.h"
#include "lib/cases/case_list.h"
#include "lib/cases/ipr_steps.h"
#include "lib/cases/iprs.h"
#include "lib/cases/referrals.h"
#include "lib/cases/requests.h"
#include "lib/cases/sessions.h"
#include "lib/inbox/leads.h"
#include "lib/inbox/site_portal.h"
#include "lib/planning/annual_report.h"
#include "lib/planning/dashboard_l1.h"
#include "lib/planning/group_sessions.h"
#include "lib/planning/org_programs.h"
#include "lib/planning/work_entries.h"
#include "lib/planning/work_log.h"
#include "lib/planning/year_plan.h"
#include "payloads/calendar_slot.h"
#include "support/test_db.h"

namespace kovrel {
namespace {

using Names = std::vector<std::string>;

// The record's field keys; empty when the list does not follow the members'
// declaration order, which the positional readers fill.
template <ResultRecord R>
Names result_keys() {
  const R r{};
  auto at = [&](auto member) {
    return reinterpret_cast<const char*>(&(r.*member)) - reinterpret_cast<const char*>(&r);
  };
  std::vector<std::ptrdiff_t> offsets;
  std::apply([&](const auto&... f) { (offsets.push_back(at(f.member)), ...); },
             ResultFields<R>::list);
  if (std::adjacent_find(offsets.begin(), offsets.end(), std::greater_equal<>()) != offsets.end())
    return {};
  return std::apply([](const auto&... f) { return Names{std::string(f.key)...}; },
                    ResultFields<R>::list);
}

Names calendar_slot_keys() {
  Names out;
  for (const auto& f : payloads::kCalendarSlot.fields) out.emplace_back(f.key);
  return out;
}

// Called as each statement starts stepping: its column names.
int note_columns(unsigned, void* ctx, void* stmt, void*) {
  auto* seen = static_cast<std::vector<Names>*>(ctx);
  auto* st = static_cast<sqlite3_stmt*>(stmt);
  Names names;
  for (int i = 0; i < sqlite3_column_count(st); ++i) names.emplace_back(sqlite3_column_name(st, i));
  seen->push_back(std::move(names));
  return 0;
}

std::string joined(const Names& names) {
  std::string s;
  for (const auto& n : names) s.append(s.empty() ? "" : ", ").append(n);
  return s;
}

TEST(ListColumns, EachPositionalReadSelectsItsRecordsFieldsInOrder) {
  struct Case {
    const char* command;
    const char* args;
    Names fields;
  };
  const Case cases[] = {
      {"db_list_work_entries", "{}", result_keys<WorkEntry>()},
      {"db_list_group_sessions", "{}", result_keys<GroupSession>()},
      {"db_list_organization_programs", "{}", result_keys<OrganizationProgram>()},
      {"db_list_year_plan_tasks", R"({"schoolYear":"2025-2026"})", result_keys<YearPlanTask>()},
      {"db_list_work_log_entries", R"({"caseId":"c1"})", result_keys<WorkLogEntry>()},
      {"db_list_calendar_slots", "{}", calendar_slot_keys()},
      {"db_get_annual_report", R"({"schoolYear":"2025-2026"})", result_keys<AnnualReport>()},
      {"db_list_annual_reports", "{}", result_keys<AnnualReport>()},
      {"db_dashboard_l1", "{}", result_keys<OpenRequestSummary>()},
      {"db_dashboard_l1", "{}", result_keys<OverdueCase>()},
      {"db_list_session_records", R"({"caseId":"c1"})", result_keys<SessionRecord>()},
      {"db_list_iprs", R"({"caseId":"c1"})", result_keys<Ipr>()},
      {"db_list_ipr_steps", R"({"iprId":"p1"})", result_keys<IprStep>()},
      {"db_list_case_participants", R"({"caseId":"c1"})", result_keys<CaseParticipant>()},
      {"db_list_case_aliases_local", R"({"caseId":"c1"})", result_keys<CaseAliasLocal>()},
      {"db_get_case_ai_context", R"({"caseId":"c1"})", result_keys<CaseAiContext>()},
      {"db_list_requests", "{}", result_keys<RequestLogEntry>()},
      {"db_list_referrals", "{}", result_keys<Referral>()},
      {"inbox_list_leads", "{}", result_keys<Lead>()},
      {"site_portal_get", "{}", result_keys<SitePortal>()},
  };
  testing::TestDb db;
  std::vector<Names> seen;
  ASSERT_EQ(sqlite3_trace_v2(db.conn().raw(), SQLITE_TRACE_STMT, note_columns, &seen), SQLITE_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_FALSE(c.fields.empty()) << "result fields listed out of declaration order";
    seen.clear();
    db.call(c.command, Json::parse(c.args));
    const bool found = std::find(seen.begin(), seen.end(), c.fields) != seen.end();
    std::string stepped;
    for (const auto& s : seen) stepped.append("\n  ").append(joined(s));
    EXPECT_TRUE(found) << "fields: " << joined(c.fields) << "\nstatements stepped:" << stepped;
  }
  sqlite3_trace_v2(db.conn().raw(), 0, nullptr, nullptr);
}

}  // namespace
}  // namespace kovrel

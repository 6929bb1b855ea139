// Binding rows of planning, work accounting and dashboards: group sessions,
// organisation programmes, the year plan, the activity journal, the case
// work log, calendar slots, the annual report's texts, the two dashboards
// (and the specialist dashboard's case read) and the research figures.
#include "lib/bind.h"
#include "lib/planning/aggregate_metrics.h"
#include "lib/planning/annual_report.h"
#include "lib/planning/calendar_slots.h"
#include "lib/planning/dashboard_cases.h"
#include "lib/planning/dashboard_l1.h"
#include "lib/planning/group_sessions.h"
#include "lib/planning/manager_dashboard.h"
#include "lib/planning/org_programs.h"
#include "lib/planning/research_metrics.h"
#include "lib/planning/work_entries.h"
#include "lib/planning/work_log.h"
#include "lib/planning/year_plan.h"

namespace kovrel {
namespace {

using namespace arg;
using payloads::AnnualReportInput;
using payloads::CalendarSlot;
using payloads::GroupSessionUpdateInput;
using payloads::OrganizationProgramUpdateInput;
using payloads::WorkEntryInput;
using payloads::WorkEntryUpdateInput;
using payloads::WorkLogUpdateInput;
using payloads::YearPlanTaskCreateInput;
using payloads::YearPlanTaskUpdateInput;

// Each row ties a command name to the function that serves it. The arguments after the function
// describe its parameters in their C++ order, with State last: db_add_organization_program lists
// programId, title, programYear, scope, notes, then State. Two Text entries in the wrong order
// would still compile and would put one value in the other's place, so check a changed row against
// the function's declaration. The quoted argument names are in camelCase, unlike the C++ parameter
// names, and callers depend on them as on the command names. The Opt forms mark arguments such as
// statusFilter or caseId that may be left out.
const CommandRow kPlanningRows[] = {
    {"db_add_group_session",
     bind<db_add_group_session, Text<"sessionId">, Text<"title">, Text<"sessionDate">,
          Int<"durationMinutes">, Text<"theme">, Text<"notes">, State>},
    {"db_list_group_sessions", bind<db_list_group_sessions, State>},
    {"db_update_group_session", bind<db_update_group_session, Text<"sessionId">,
                                     Record<"payload", GroupSessionUpdateInput>, State>},
    {"db_add_organization_program",
     bind<db_add_organization_program, Text<"programId">, Text<"title">, Text<"programYear">,
          Text<"scope">, Text<"notes">, State>},
    {"db_list_organization_programs", bind<db_list_organization_programs, State>},
    {"db_update_organization_program",
     bind<db_update_organization_program, Text<"programId">,
          Record<"payload", OrganizationProgramUpdateInput>, State>},
    {"db_create_year_plan_task",
     bind<db_create_year_plan_task, Record<"payload", YearPlanTaskCreateInput>, State>},
    {"db_list_year_plan_tasks",
     bind<db_list_year_plan_tasks, Text<"schoolYear">, OptText<"statusFilter">, State>},
    {"db_update_year_plan_task", bind<db_update_year_plan_task, Text<"taskId">,
                                      Record<"payload", YearPlanTaskUpdateInput>, State>},
    {"db_delete_year_plan_task", bind<db_delete_year_plan_task, Text<"taskId">, State>},
    {"db_add_work_entry", bind<db_add_work_entry, Flat<WorkEntryInput>, State>},
    {"db_list_work_entries", bind<db_list_work_entries, OptTexts<"activityKinds">,
                                  OptText<"fromDate">, OptText<"toDate">, State>},
    {"db_update_work_entry",
     bind<db_update_work_entry, Text<"entryId">, Record<"payload", WorkEntryUpdateInput>, State>},
    {"db_delete_work_entry", bind<db_delete_work_entry, Text<"entryId">, State>},
    {"db_add_work_log_entry", bind<db_add_work_log_entry, Text<"entryId">, Text<"caseId">,
                                   Text<"actionKind">, Int<"minutes">, Text<"note">, State>},
    {"db_list_work_log_entries", bind<db_list_work_log_entries, Text<"caseId">, State>},
    {"db_update_work_log_entry",
     bind<db_update_work_log_entry, Text<"entryId">, Record<"payload", WorkLogUpdateInput>, State>},
    {"db_save_calendar_slot", bind<db_save_calendar_slot, Record<"slot", CalendarSlot>, State>},
    {"db_list_calendar_slots", bind<db_list_calendar_slots, OptText<"caseId">, OptInt<"startEpoch">,
                                    OptInt<"endEpoch">, State>},
    {"db_delete_calendar_slot", bind<db_delete_calendar_slot, Text<"slotId">, State>},
    {"db_get_annual_report", bind<db_get_annual_report, OptText<"schoolYear">, State>},
    {"db_list_annual_reports", bind<db_list_annual_reports, State>},
    {"db_save_annual_report",
     bind<db_save_annual_report, Record<"report", AnnualReportInput>, State>},
    {"db_dashboard_l1", bind<db_dashboard_l1, State>},
    {"db_dashboard_cases", bind<db_dashboard_cases, Text<"periodStart">, Text<"periodEnd">,
                                Int<"themeCards">, Int<"reportCases">, State>},
    {"db_manager_dashboard_l1", bind<db_manager_dashboard_l1, State>},
    {"db_research_monthly_metrics",
     bind<db_research_monthly_metrics, Text<"periodStart">, Text<"periodEnd">, State>},
    {"db_aggregate_metrics",
     bind<db_aggregate_metrics, Text<"periodStart">, Text<"periodEnd">, State>},
};

}  // namespace

// The array is private to this file, so this function is the way to reach it. It returns a view
// and copies nothing; the view stays valid because the array has static storage. The span takes
// its length from the array, so a new command needs just its row above, with no count to adjust.
std::span<const CommandRow> commands::planning_rows() { return kPlanningRows; }

}  // namespace kovrel

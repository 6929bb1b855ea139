// The back-end commands the dashboards read, one function each. All of them
// only read.
import { invoke } from '../../common/invoke.js';

export const DASHBOARD_COMMANDS = Object.freeze({
  dashboard: 'db_dashboard_l1',
  dashboardCases: 'db_dashboard_cases',
  managerDashboard: 'db_manager_dashboard_l1',
  researchMetrics: 'db_research_monthly_metrics',
  groupSessions: 'db_list_group_sessions',
  leadCounts: 'inbox_lead_counts',
});

export function loadManagerDashboard() {
  return invoke(DASHBOARD_COMMANDS.managerDashboard, {});
}

// The metrics map of a period (both dates inclusive, YYYY-MM-DD).
export async function researchMetrics(periodStart, periodEnd) {
  const reply = await invoke(DASHBOARD_COMMANDS.researchMetrics, { periodStart, periodEnd });
  return reply?.metrics ?? {};
}

// The specialist dashboard's read of the cases: the number of situation
// records, the ids of the first `reportCases` of them, and the consultation
// notes of the period (both dates inclusive) written in the first
// `themeCards` person cards, in the case list's order: only the notes that
// carry themes, each cut to its format and tags where the back end can read
// it for sure.
export function dashboardCases({ periodStart, periodEnd }, themeCards, reportCases) {
  return invoke(DASHBOARD_COMMANDS.dashboardCases, { periodStart, periodEnd, themeCards, reportCases });
}

export function listGroupSessions() {
  return invoke(DASHBOARD_COMMANDS.groupSessions, {});
}

// Every lead of a centre counted by status, however many there are; an
// empty centre id counts the leads of all centres.
export function leadCounts(centerId) {
  const id = String(centerId ?? '').trim();
  return invoke(DASHBOARD_COMMANDS.leadCounts, { centerId: id === '' ? null : id });
}

// The keys of the dashboards' reads (useCommand).
export const dashboardStatsKey = (period, commercial) => ['dashboardStats', period, commercial];
export const managerDashboardKey = (commercial) => ['managerDashboard', commercial];

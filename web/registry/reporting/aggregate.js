// The specialist dashboard record and the eight aggregate counts a terminal
// uploads for its manager's rollup. The counts of a period come from the
// back end, each from the table that holds it, for exactly that period.
import { invoke } from '../../common/invoke.js';

export const AGGREGATE_KEYS = Object.freeze([
  'case_count',
  'consultation_count',
  'work_minutes',
  'ipr_count',
  'group_session_count',
  'reception_entries',
  'new_cases_in_period',
  'active_cases',
]);

export function loadDashboardL1() {
  return invoke('db_dashboard_l1', {});
}

// The counts of the period, in the display (and upload) order above.
export async function aggregateMetrics({ periodStart, periodEnd }) {
  const reply = await invoke('db_aggregate_metrics', { periodStart, periodEnd });
  return Object.fromEntries(AGGREGATE_KEYS.map((k) => [k, Number(reply?.[k] ?? 0)]));
}

// The key of a period's figures read (useCommand).
export const weeklyMetricsKey = (period) => ['weeklyMetrics', period];

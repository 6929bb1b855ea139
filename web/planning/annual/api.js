// What the annual report reads of the back end: the specialist dashboard
// and the work entries of its school year.
import { invoke } from '../../common/invoke.js';
import { schoolYearPeriod } from './annualReport.js';

export async function readReportFigures(call = invoke) {
  const dashboard = await call('db_dashboard_l1', {});
  const period = schoolYearPeriod(dashboard?.school_year);
  const entries = period ? await call('db_list_work_entries', { fromDate: period.from, toDate: period.to }) : [];
  return { dashboard, entries, period };
}

// What the annual report reads of the back end: the specialist dashboard
// and the work entries of its school year for the AI's context, and the
// four section texts kept in the profile's database.
import { invoke } from '../../common/invoke.js';
import { reportPayload, schoolYearPeriod } from './annualReport.js';

export async function readReportFigures(call = invoke) {
  const dashboard = await call('db_dashboard_l1', {});
  const period = schoolYearPeriod(dashboard?.school_year);
  const entries = period ? await call('db_list_work_entries', { fromDate: period.from, toDate: period.to }) : [];
  return { dashboard, entries, period };
}

// The stored report of `schoolYear` ("2025-2026"; four empty texts when none).
export function readAnnualReport(schoolYear, call = invoke) {
  return call('db_get_annual_report', { schoolYear });
}

// The reports of every school year that has a text, the latest year first.
export function listAnnualReports(call = invoke) {
  return call('db_list_annual_reports', {});
}

export function saveAnnualReport(schoolYear, texts, call = invoke) {
  return call('db_save_annual_report', { report: reportPayload(schoolYear, texts) });
}

// The keys of the annual report's reads (useCommand).
export const annualReportKey = (year) => ['annualReport', year];
export const annualReportYearsKey = (year) => ['annualReport', 'years', year];

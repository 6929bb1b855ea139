// The back-end commands of the IPR screen, with their argument shapes.
// Refused commands reject with the back end's own text ("DB is locked",
// "case_id does not exist", "ipr not found").
import { invoke } from '../../common/invoke.js';
import { listIprs } from '../../common/cases/api.js';
import { listWorkLogEntries } from '../../common/cases/consultation/api.js';
import { iprUpdatePayload } from './iprPlans.js';

export const IPR_COMMANDS = Object.freeze({
  listIprs: 'db_list_iprs',
  createIpr: 'db_create_ipr',
  updateIpr: 'db_update_ipr',
  listWorkLogEntries: 'db_list_work_log_entries',
});

export { listIprs, listWorkLogEntries };

// The new plan's id; the back end starts it as a draft.
export function createIpr(caseId, title, description = '') {
  return invoke(IPR_COMMANDS.createIpr, { payload: { case_id: caseId, title, description } });
}

// changes: any of title, description, status, plan_text, report_text,
// audience_json, session_tags_json and artifacts (an object); keys without a
// value are not sent, so the back end keeps those columns.
export async function updateIpr(iprId, changes) {
  await invoke(IPR_COMMANDS.updateIpr, { iprId, payload: iprUpdatePayload(changes) });
}

// The case's consultation visits, in the order the back end lists them
// (newest first).
export async function listConsultationVisits(caseId) {
  const entries = await listWorkLogEntries(caseId);
  return (Array.isArray(entries) ? entries : []).filter((e) => e?.action_kind === 'consultation');
}

// The keys of the IPR screen's reads (useCommand).
export const iprKey = (...parts) => ['ipr', ...parts];

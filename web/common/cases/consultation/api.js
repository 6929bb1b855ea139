// The back-end commands of consultations and the website leads they show,
// one function each, with their argument shapes. Refused commands reject with
// the back end's own text ("DB is locked"). The inbox panel's own commands are
// in web/cases/inbox/api.js.
import { invoke } from '../../invoke.js';

export const CONSULTATION_COMMANDS = Object.freeze({
  listInboxLeads: 'inbox_list_leads',
  listWorkLogEntries: 'db_list_work_log_entries',
  addWorkLogEntry: 'db_add_work_log_entry',
  updateWorkLogEntry: 'db_update_work_log_entry',
  listSessionRecords: 'db_list_session_records',
});

export const DEFAULT_LEAD_LIMIT = 50;

// An empty centre id asks for the leads of every centre; a lead id in
// beforeLeadId asks for the page that follows that lead (newest first).
export function listInboxLeads(centerId, limit = DEFAULT_LEAD_LIMIT, beforeLeadId = null) {
  const id = String(centerId ?? '').trim();
  const args = { centerId: id === '' ? null : id, limit };
  if (beforeLeadId) args.beforeLeadId = beforeLeadId;
  return invoke(CONSULTATION_COMMANDS.listInboxLeads, args);
}

export function listWorkLogEntries(caseId) {
  return invoke(CONSULTATION_COMMANDS.listWorkLogEntries, { caseId });
}

export function addWorkLogEntry({ entryId, caseId, actionKind, minutes, note }) {
  return invoke(CONSULTATION_COMMANDS.addWorkLogEntry, { entryId, caseId, actionKind, minutes, note });
}

// Keys without a value are left out, so the back end keeps those columns.
export function updateWorkLogEntry(entryId, { minutes, note } = {}) {
  const payload = {};
  if (minutes != null) payload.minutes = minutes;
  if (note != null) payload.note = note;
  return invoke(CONSULTATION_COMMANDS.updateWorkLogEntry, { entryId, payload });
}

export function listSessionRecords(caseId) {
  return invoke(CONSULTATION_COMMANDS.listSessionRecords, { caseId });
}

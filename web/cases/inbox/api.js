// The inbox panel's back-end commands: the inbox server's state and a lead's
// status. Refused commands reject with the back end's own text ("DB is
// locked", "invalid_status", "lead_not_found").
import { invoke } from '../../common/invoke.js';

export const INBOX_COMMANDS = Object.freeze({
  inboxServerStatus: 'inbox_server_status',
  setLeadStatus: 'inbox_update_lead_status',
});

export function inboxServerStatus() {
  return invoke(INBOX_COMMANDS.inboxServerStatus, {});
}

export async function setLeadStatus(leadId, status) {
  await invoke(INBOX_COMMANDS.setLeadStatus, { leadId, status });
}

// The key of the inbox panel's read (useCommand).
export const inboxKey = (centerId) => ['inbox', centerId ?? null];

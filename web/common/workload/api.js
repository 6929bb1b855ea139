// The back-end commands of the workload screens: work entries and the
// specialist profile's rate. Each wrapper passes a failure on unchanged.
import { invoke } from '../invoke.js';
import { addWorkEntryArgs, normalizeWorkEntry, updateWorkEntryArgs } from './workEntries.js';

export const WORKLOAD_COMMANDS = Object.freeze({
  listWorkEntries: 'db_list_work_entries',
  addWorkEntry: 'db_add_work_entry',
  updateWorkEntry: 'db_update_work_entry',
  deleteWorkEntry: 'db_delete_work_entry',
  getSpecialistProfile: 'db_get_specialist_profile',
});

export async function listWorkEntries({ activityKinds, fromDate, toDate } = {}, call = invoke) {
  const list = await call(WORKLOAD_COMMANDS.listWorkEntries, {
    activityKinds: Array.isArray(activityKinds) && activityKinds.length > 0 ? activityKinds : null,
    fromDate: fromDate || null,
    toDate: toDate || null,
  });
  return (list ?? []).map(normalizeWorkEntry);
}

export function addWorkEntry(entry, call = invoke) {
  return call(WORKLOAD_COMMANDS.addWorkEntry, addWorkEntryArgs(entry));
}

export function updateWorkEntry(entryId, entry, call = invoke) {
  return call(WORKLOAD_COMMANDS.updateWorkEntry, updateWorkEntryArgs(entryId, entry));
}

export function deleteWorkEntry(entryId, call = invoke) {
  return call(WORKLOAD_COMMANDS.deleteWorkEntry, { entryId });
}

export function getSpecialistProfile(call = invoke) {
  return call(WORKLOAD_COMMANDS.getSpecialistProfile, {});
}

// The keys of the workload screens' reads (useCommand).
export const workEntriesKey = (tab, month) => ['workEntries', tab, month];
export const payoutsKey = (part, month) => ['payouts', part, month];

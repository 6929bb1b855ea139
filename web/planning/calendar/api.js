// The back-end commands of the calendar slots.
import { invoke } from '../../common/invoke.js';

export const CALENDAR_COMMANDS = Object.freeze({
  listSlots: 'db_list_calendar_slots',
  saveSlot: 'db_save_calendar_slot',
  deleteSlot: 'db_delete_calendar_slot',
});

// The slots whose start lies in [startEpoch, endEpoch] (both included).
export async function listCalendarSlots({ startEpoch, endEpoch }, call = invoke) {
  return (await call(CALENDAR_COMMANDS.listSlots, { startEpoch, endEpoch })) ?? [];
}

export function saveCalendarSlot(slot, call = invoke) {
  return call(CALENDAR_COMMANDS.saveSlot, { slot });
}

export function deleteCalendarSlot(slotId, call = invoke) {
  return call(CALENDAR_COMMANDS.deleteSlot, { slotId });
}

// The key of a week's calendar read (useCommand).
export const calendarKey = (week) => ['calendar', week];

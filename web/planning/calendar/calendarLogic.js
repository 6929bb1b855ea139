// The calendar's rules without React: the week and its days in local time,
// the grid's cells, the price line kept in a slot's notes, the dialog's
// fields read from a slot and the slots written from the dialog.
//
// Dates move by calendar days (the Date constructor with a day offset), never
// by multiples of 24 hours, so a week across a daylight-saving change still
// starts on Monday at midnight and a weekly series keeps its time of day.
import { slotId } from '../../common/ids.js';

import { currencyLabel } from '../../common/edition.js';
import { localDate } from '../../common/localDate.js';

export const GRID_HOURS = Object.freeze([8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]);

export const CALENDAR_STATUS_LABELS = Object.freeze({
  scheduled: ['Консультация (Запланирована)', 'Consultation (Scheduled)'],
  attended: ['Консультация (Состоялась)', 'Consultation (Attended)'],
  no_show_billed: ['Неявка (оплачивается)', 'No-show (Billed)'],
  cancelled_on_time: ['Отмена вовремя', 'Cancelled on time'],
  group: ['Групповая работа', 'Group Work'],
  safety: ['Безопасная среда', 'Safe Environment'],
  other: ['Другое дело / Событие', 'Other / Event'],
});

export const SLOT_TYPES = Object.freeze([
  ['consultation', 'Индивидуальная консультация'],
  ['group', 'Групповая работа'],
  ['safety', 'Безопасная среда'],
  ['other', 'Другое событие / Органайзер'],
]);

export const CONSULTATION_STATUSES = Object.freeze([
  ['scheduled', 'Запланировано'],
  ['attended', 'Состоялась'],
  ['no_show_billed', 'Неявка (оплачивается)'],
  ['cancelled_on_time', 'Отмена вовремя'],
]);

const EVENT_TYPES = new Set(['group', 'safety', 'other']);
const CONSULTATION_STATUS_IDS = new Set(CONSULTATION_STATUSES.map(([id]) => id));

export const MAX_REPEAT_WEEKS = 12;
export const NO_NAME = 'Без имени';

// The date n calendar days after the given one, at the same local time.
export function addDays(date, n) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + n, date.getHours(), date.getMinutes(), date.getSeconds(), date.getMilliseconds());
}

// Monday 00:00:00.000 local time on or before the date (Sunday goes back six days).
export function weekStart(date) {
  const back = (date.getDay() + 6) % 7;
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - back);
}

export const epochSeconds = (date) => Math.floor(date.getTime() / 1000);

// The window the week is listed with: its Monday midnight up to the next
// Monday midnight, both in local time (both ends are included by the list).
export function weekWindow(ref) {
  const start = weekStart(ref);
  return { startEpoch: epochSeconds(start), endEpoch: epochSeconds(addDays(start, 7)) };
}

export function weekDays(ref) {
  const start = weekStart(ref);
  return [0, 1, 2, 3, 4, 5, 6].map((i) => addDays(start, i));
}

const pad2 = (n) => String(n).padStart(2, '0');

export function hhmm(date) {
  return `${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}

export const hourLabel = (hour) => `${pad2(hour)}:00`;

// The local instant of a "YYYY-MM-DD" date and an "HH:MM" time, or null.
export function localInstant(dateText, timeText) {
  const d = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(dateText ?? ''));
  const t = /^(\d{1,2}):(\d{2})/.exec(String(timeText ?? ''));
  if (!d || !t) return null;
  const at = new Date(Number(d[1]), Number(d[2]) - 1, Number(d[3]), Number(t[1]), Number(t[2]), 0, 0);
  return Number.isNaN(at.getTime()) ? null : at;
}

// The week's slots by cell: key "day:hour" (day 0 = Monday) -> slots in list
// order. A slot belongs to the cell of its local day and hour; slots before
// 08:00, from 21:00 on or outside the week fall in no cell.
export function slotsByCell(slots, days) {
  const cells = new Map();
  const keys = days.map(localDate);
  for (const slot of slots ?? []) {
    const at = new Date(Number(slot.start_time) * 1000);
    const day = keys.indexOf(localDate(at));
    const hour = at.getHours();
    if (day < 0 || hour < GRID_HOURS[0] || hour > GRID_HOURS[GRID_HOURS.length - 1]) continue;
    const key = `${day}:${hour}`;
    if (!cells.has(key)) cells.set(key, []);
    cells.get(key).push(slot);
  }
  return cells;
}

export function weekLabel(ref, locale) {
  const days = weekDays(ref);
  const fmt = (d) => d.toLocaleDateString(locale, { day: 'numeric', month: 'long' });
  return `${fmt(days[0])} — ${fmt(days[6])}`;
}

export function dayHeading(date, locale) {
  return { weekday: date.toLocaleDateString(locale, { weekday: 'short' }), day: date.getDate() };
}

// One formatter per locale and options: building one is far dearer than
// formatting with it, and a week may show hundreds of cards.
const formatters = new Map();
export function formatterOf(locale, options) {
  const key = `${locale ?? ''}|${JSON.stringify(options)}`;
  let f = formatters.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, options);
    formatters.set(key, f);
  }
  return f;
}

const TIME = { hour: '2-digit', minute: '2-digit' };

// "10:00 - 10:50" in the web view's default locale.
export function slotTimeText(slot, locale) {
  const f = formatterOf(locale, TIME);
  return `${f.format(new Date(Number(slot.start_time) * 1000))} - ${f.format(new Date(Number(slot.end_time) * 1000))}`;
}

const PRICE = /price:\s*(\d+)/i;
const PRICE_AND_SPACE = /price:\s*\d+\s*/i;

// The digits of the first "Price: N" anywhere in the notes (any letter case), or null.
export function parsePrice(notes) {
  const m = PRICE.exec(String(notes ?? ''));
  return m ? m[1] : null;
}

// The notes without the first price and the white space after its digits (untrimmed).
export function notesWithoutPrice(notes) {
  return String(notes ?? '').replace(PRICE_AND_SPACE, '');
}

// The price field's caption (the dialog is Russian in both editions) names
// the currency the accounting shows the price in.
export function priceFieldLabel() {
  return `Стоимость сеанса (${currencyLabel()})`;
}

// The dialog's price and notes fields of stored notes.
export function splitNotes(notes) {
  const price = parsePrice(notes);
  if (price === null) return { price: '', notes: String(notes ?? '') };
  return { price, notes: notesWithoutPrice(notes).trim() };
}

// The stored notes of the dialog's price and notes fields.
export function joinNotes(price, notes) {
  const p = String(price ?? '');
  if (p === '') return String(notes ?? '');
  return `Price: ${p}\n${notes ?? ''}`.trim();
}

export const newSlotId = slotId;

export function defaultDialog(day, time = '12:00') {
  return {
    type: 'consultation',
    caseId: '',
    clientName: '',
    date: localDate(day),
    time,
    duration: 50,
    buffer: 15,
    repeat: 1,
    status: 'scheduled',
    notes: '',
    price: '',
  };
}

// The dialog's fields of a stored slot. The name field starts with the
// stored name, so saving the slot unchanged keeps it.
export function dialogFromSlot(slot) {
  const start = new Date(Number(slot.start_time) * 1000);
  const isEvent = EVENT_TYPES.has(slot.visit_status);
  const { price, notes } = splitNotes(slot.notes);
  return {
    type: isEvent ? slot.visit_status : 'consultation',
    caseId: isEvent ? '' : (slot.case_id ?? ''),
    clientName: slot.client_name ?? '',
    date: localDate(start),
    time: hhmm(start),
    duration: Math.round((Number(slot.end_time) - Number(slot.start_time)) / 60),
    buffer: Number(slot.buffer_minutes) || 0,
    repeat: 1,
    status: slot.visit_status,
    notes,
    price,
  };
}

// The status the dialog stores: a consultation status for a consultation
// (an event switched to consultation starts as scheduled), else the type.
export function dialogStatus(dialog) {
  if (dialog.type !== 'consultation') return dialog.type;
  return CONSULTATION_STATUS_IDS.has(dialog.status) ? dialog.status : 'scheduled';
}

// Whether the dialog holds enough to save: a date, a start time and a
// name (for a consultation a linked case will do).
export function canSave(dialog) {
  if (!dialog.date || !dialog.time || localInstant(dialog.date, dialog.time) === null) return false;
  const name = String(dialog.clientName ?? '').trim();
  if (dialog.type === 'consultation') return dialog.caseId !== '' || name !== '';
  return name !== '';
}

export function repeatCount(dialog) {
  const n = Math.floor(Number(dialog.repeat));
  return Number.isFinite(n) ? Math.min(Math.max(n, 1), MAX_REPEAT_WEEKS) : 1;
}

function clientNameOf(dialog, cases) {
  if (dialog.type !== 'consultation') return dialog.clientName;
  if (dialog.clientName !== '') return dialog.clientName;
  const linked = (cases ?? []).find((c) => c.case_id === dialog.caseId);
  return linked?.situation_title || NO_NAME;
}

// The fields a save writes, shared by an edit and by every slot of a series.
function writtenFields(dialog, cases, start) {
  const duration = Number(dialog.duration) || 0;
  const startTime = epochSeconds(start);
  return {
    case_id: dialog.type === 'consultation' ? dialog.caseId : '',
    start_time: startTime,
    end_time: startTime + duration * 60,
    buffer_minutes: Number(dialog.buffer) || 0,
    visit_status: dialogStatus(dialog),
    client_name: clientNameOf(dialog, cases),
    notes: joinNotes(dialog.price, dialog.notes),
  };
}

// The slots one save writes: the edited slot with the dialog's fields, or the
// N slots of a new series, week k on the chosen date plus 7k calendar days at
// the chosen local time, with ids[k] as its id.
export function slotsToSave(dialog, { editing, cases, specialistId, ids }) {
  const start = localInstant(dialog.date, dialog.time);
  if (editing) return [{ ...editing, ...writtenFields(dialog, cases, start) }];
  const n = repeatCount(dialog);
  const slots = [];
  for (let k = 0; k < n; k += 1) {
    slots.push({
      slot_id: ids[k],
      specialist_id: specialistId ?? '',
      recurrence_weeks: n,
      ...writtenFields(dialog, cases, addDays(start, 7 * k)),
    });
  }
  return slots.map(({ slot_id, case_id, specialist_id, start_time, end_time, buffer_minutes, recurrence_weeks, visit_status, client_name, notes }) => ({
    slot_id,
    case_id,
    specialist_id,
    start_time,
    end_time,
    buffer_minutes,
    recurrence_weeks,
    visit_status,
    client_name,
    notes,
  }));
}

// The ids of a series of n slots: those already made for this dialog first
// (a retry after a partial failure rewrites the same slots), new ones after.
export function seriesIds(existing, n, makeId = newSlotId) {
  const ids = [...(existing ?? [])];
  while (ids.length < n) ids.push(makeId());
  return ids;
}

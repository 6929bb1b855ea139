// Sessions accounting of one month of calendar slots: counts by status, the
// revenue of the billable sessions and the specialist's payout by the rate of
// the specialist profile. Nothing is rounded.
import { epochSeconds, formatterOf, parsePrice } from '../calendar/calendarLogic.js';

export const DEFAULT_PRICE = 3000;

export const PAYROLL_STATUS_LABELS = Object.freeze({
  scheduled: ['Запланировано', 'Scheduled'],
  attended: ['Состоялась', 'Attended'],
  no_show_billed: ['Неявка (оплачивается)', 'No-show (billed)'],
  cancelled_on_time: ['Отмена вовремя', 'Cancelled on time'],
});

const BILLABLE = new Set(['attended', 'no_show_billed']);

// The first day of the month at 00:00:00.000 up to its last day at
// 23:59:59.999, both local, in whole seconds.
export function monthWindow(ref) {
  const start = new Date(ref.getFullYear(), ref.getMonth(), 1);
  const end = new Date(ref.getFullYear(), ref.getMonth() + 1, 0, 23, 59, 59, 999);
  return { startEpoch: epochSeconds(start), endEpoch: epochSeconds(end) };
}

// The first day of the month delta months away (local).
export function shiftMonth(ref, delta) {
  return new Date(ref.getFullYear(), ref.getMonth() + delta, 1);
}

export function monthLabel(ref, locale) {
  const text = ref.toLocaleDateString(locale, { month: 'long', year: 'numeric' });
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// {type, value} of a specialist profile: "fixed" and 0 when absent.
export function rateOf(profile) {
  const type = typeof profile?.rate_type === 'string' && profile.rate_type !== '' ? profile.rate_type : 'fixed';
  const value = Number(profile?.rate_value) || 0;
  return { type, value };
}

export function slotPrice(slot) {
  const p = parsePrice(slot?.notes);
  return p === null ? DEFAULT_PRICE : Number(p);
}

export function computePayroll(slots, rate) {
  const sum = { scheduled: 0, attended: 0, noShowBilled: 0, cancelled: 0, totalRevenue: 0, totalPayout: 0, list: [] };
  for (const slot of slots ?? []) {
    sum.scheduled += 1;
    if (slot.visit_status === 'attended') sum.attended += 1;
    else if (slot.visit_status === 'no_show_billed') sum.noShowBilled += 1;
    else if (slot.visit_status === 'cancelled_on_time') sum.cancelled += 1;
    const price = slotPrice(slot);
    let payout = 0;
    if (BILLABLE.has(slot.visit_status)) {
      payout = rate.type === 'percent' ? (price * rate.value) / 100 : rate.value;
      sum.totalRevenue += price;
      sum.totalPayout += payout;
    }
    sum.list.push({ ...slot, price, payout });
  }
  return sum;
}

// The rate's small line under the payout: "40% от сессии" or "1500 руб/сессия".
export function rateLine(rate, text) {
  if (rate.type === 'percent') return `${rate.value}${text('% от сессии', '% of session cost')}`;
  return `${rate.value || 0}${text(' руб/сессия', ' RSD/session')}`;
}

// The table's date: two-digit day, month, hour and minute, no year.
const TABLE_DATE = { day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit' };

export function slotDateTimeText(slot) {
  return formatterOf('ru-RU', TABLE_DATE).format(new Date(Number(slot.start_time) * 1000));
}

export function statusLabel(status, text) {
  const pair = PAYROLL_STATUS_LABELS[status];
  return pair ? text(pair[0], pair[1]) : String(status ?? '');
}

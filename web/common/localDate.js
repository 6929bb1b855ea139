// The calendar date "YYYY-MM-DD" of an instant in the computer's own time
// zone. New entries, plans and visits are dated with it, and default file
// names carry it, so east of UTC a morning is today, not yesterday, and an
// entry saved now falls in the month the screen shows. Figures compared with
// the back end's UTC days (the research upload's previous month) keep their
// own UTC dates.
const pad2 = (n) => String(n).padStart(2, '0');

export function localDate(when = new Date()) {
  const d = when instanceof Date ? when : new Date(when);
  if (Number.isNaN(d.getTime())) return '';
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

const BARE_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
// An instant written by ISO 8601: a day, "T" or a blank, and a time.
const ISO_TIME = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}/;
// A day written day first, as Russian texts write it ("05.03.2024",
// "05.03.2024 14:00", "5.3.2024, 14:00:00"); a time after it is that day's.
const DOTTED_DAY = /^(\d{1,2})\.(\d{1,2})\.(\d{4})(?:,?\s+\d{1,2}:\d{2}(?::\d{2})?)?$/;

// Whether year, month and day name a day of the calendar ("2023-02-29" does not).
function isCalendarDay(year, month, day) {
  const d = new Date(Date.UTC(year, month - 1, day));
  return d.getUTCFullYear() === year && d.getUTCMonth() === month - 1 && d.getUTCDate() === day;
}

function dayText(year, month, day) {
  return `${String(year).padStart(4, '0')}-${pad2(month)}-${pad2(day)}`;
}

// The local date of a stored time stamp (ISO text, a day written day first,
// milliseconds or a Date), or of now when the stamp is missing or cannot be read
// one way only. A stored day "YYYY-MM-DD" is its own date: the web view
// would read it as UTC midnight, which west of UTC is the evening before;
// "05.03.2024 14:00" is the fifth of March, which the web view's own reading
// takes for the third of May; "03/05/2024" (which is the month?) is no date.
export function localDateOf(stamp, now = new Date()) {
  const raw = typeof stamp === 'string' ? stamp.trim() : stamp;
  if (raw instanceof Date) return localDate(Number.isNaN(raw.getTime()) ? now : raw);
  if (typeof raw === 'number') return localDate(Number.isFinite(raw) ? new Date(raw) : now);
  if (typeof raw !== 'string') return localDate(now);
  const bare = BARE_DAY.exec(raw);
  const dotted = bare ? null : DOTTED_DAY.exec(raw);
  if (bare || dotted) {
    const [year, month, day] = (bare ? [bare[1], bare[2], bare[3]] : [dotted[3], dotted[2], dotted[1]]).map(Number);
    return isCalendarDay(year, month, day) ? dayText(year, month, day) : localDate(now);
  }
  const ms = ISO_TIME.test(raw) ? Date.parse(raw) : Number.NaN;
  return localDate(Number.isNaN(ms) ? now : new Date(ms));
}

// An instant the back end writes as Unix seconds ("1796126400"), as the
// computer's local day and time ("01.12.2026, 12:00"); null for a text that
// is no such number.
export function localTimeOfSeconds(text) {
  const raw = String(text ?? '').trim();
  if (!/^\d+$/.test(raw)) return null;
  return new Date(Number(raw) * 1000).toLocaleString('ru-RU', { day: '2-digit', month: '2-digit', year: 'numeric', hour: '2-digit', minute: '2-digit' });
}

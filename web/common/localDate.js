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

// Whether a bare "YYYY-MM-DD" names a day of the calendar ("2023-02-29" does not).
function isCalendarDay(value) {
  const [, year, month, day] = BARE_DAY.exec(value).map(Number);
  const d = new Date(Date.UTC(year, month - 1, day));
  return d.getUTCFullYear() === year && d.getUTCMonth() === month - 1 && d.getUTCDate() === day;
}

// The local date of a stored time stamp (ISO text or milliseconds), or of
// now when the stamp is missing or cannot be read. A stored day
// "YYYY-MM-DD" is its own date: the web view would read it as UTC midnight,
// which west of UTC is the evening before.
export function localDateOf(stamp, now = new Date()) {
  const raw = typeof stamp === 'string' ? stamp.trim() : stamp;
  if (typeof raw === 'string' && BARE_DAY.test(raw)) return isCalendarDay(raw) ? raw : localDate(now);
  const ms = raw == null || raw === '' ? Number.NaN : typeof raw === 'number' ? raw : Date.parse(String(raw));
  return localDate(Number.isNaN(ms) ? now : new Date(ms));
}

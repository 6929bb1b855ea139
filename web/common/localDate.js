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

// The local date of a stored time stamp (ISO text or milliseconds), or of
// now when the stamp is missing or cannot be read.
export function localDateOf(stamp, now = new Date()) {
  const ms = stamp == null || stamp === '' ? Number.NaN : typeof stamp === 'number' ? stamp : Date.parse(String(stamp));
  return localDate(Number.isNaN(ms) ? now : new Date(ms));
}

// Dates as people write them, for the person matcher: a stored birth date in
// any common form made ISO, every written full date found in a text, and
// the words that mark a date as someone's birth date.

export const MONTHS = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];

const pad = (n) => String(n).padStart(2, '0');

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function valid(year, month, day) {
  const y = Number(year);
  const m = Number(month);
  const d = Number(day);
  if (!(m >= 1 && m <= 12 && d >= 1)) return false;
  const leap = (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
  return d <= MONTH_DAYS[m - 1] + (m === 2 && leap ? 1 : 0);
}

// A two-digit year: this century's when that is not in the future, else the last.
function fullYears(yy) {
  const now = new Date().getUTCFullYear() % 100;
  return Number(yy) <= now ? [`20${yy}`, `19${yy}`] : [`19${yy}`, `20${yy}`];
}

function iso(year, month, day) {
  return valid(year, month, day) ? `${year}-${pad(month)}-${pad(day)}` : null;
}

const STORED = [
  [/^(\d{4})-(\d{1,2})-(\d{1,2})(?:[T ].*)?$/, (m) => [iso(m[1], m[2], m[3])]],
  [/^(\d{1,2})[./-](\d{1,2})[./-](\d{4})(?:\s*(?:г\.?|года))?$/u, (m) => [iso(m[3], m[2], m[1])]],
  [/^(\d{1,2})[./-](\d{1,2})[./-](\d{2})$/, (m) => fullYears(m[3]).map((y) => iso(y, m[2], m[1]))],
  [
    new RegExp(`^(\\d{1,2})\\s+(${MONTHS.join('|')})\\s+(\\d{4})(?:\\s*(?:г\\.?|года))?$`, 'iu'),
    (m) => [iso(m[3], MONTHS.indexOf(m[2].toLowerCase()) + 1, m[1])],
  ],
];

// The ISO dates a stored value may mean ("2012-02-29", "29.02.2012",
// "5.3.2013", "05.03.13" (either century), "5 марта 2013 г."); none when it
// is no date.
export function isoDates(value) {
  const s = String(value ?? '').trim();
  for (const [re, make] of STORED) {
    const m = re.exec(s);
    if (m) return make(m).filter(Boolean);
  }
  return [];
}

// A written full date: ISO, day.month.year with ".", "/" or "-" and a year
// of two or four digits, or "5 марта 2013" with an optional "г." or "года".
const DATE_TEXT = new RegExp(
  `(\\d{4})-(\\d{2})-(\\d{2})|(\\d{1,2})([./-])(\\d{1,2})\\5(\\d{4}|\\d{2})|(\\d{1,2})[ \\u00a0]+(${MONTHS.join('|')})[ \\u00a0]+(\\d{4})([ \\u00a0]*(?:года|г\\.|г(?![а-яёa-z])))?`,
  'gi',
);

// Every full date of a text: {start, end, dates (the ISO dates it may
// mean), numericEnd (where its digits end, before "г." or "года")}.
export function writtenDates(text) {
  const out = [];
  for (const m of text.matchAll(DATE_TEXT)) {
    const before = text[m.index - 1];
    const after = text[m.index + m[0].length];
    if ((before && /[\d.\-/]/.test(before)) || (after && /\d/.test(after))) continue;
    let dates;
    if (m[1]) dates = [iso(m[1], m[2], m[3])];
    else if (m[4]) dates = (m[7].length === 4 ? [m[7]] : fullYears(m[7])).map((y) => iso(y, m[6], m[4]));
    else dates = [iso(m[10], MONTHS.indexOf(m[9].toLowerCase()) + 1, m[8])];
    dates = dates.filter(Boolean);
    if (dates.length === 0) continue;
    const end = m.index + m[0].length;
    out.push({ start: m.index, end, dates, numericEnd: end - (m[11]?.length ?? 0) });
  }
  return out;
}

// Words that make the date beside them a birth date: before it ("родилась
// 5 марта 2013", "дата рождения: 05.03.2013", "д. р. 05.03.2013") or after
// it ("05.03.2013 г. р.", "05.03.2013 года рождения").
const BIRTH_BEFORE =
  /(?:(?<![\p{L}\p{M}])(?:г\.\s?р\.|д\.\s?р\.|дата\s+рождения|дат[аыуе]\s+рожд\.|род\.|рожд\.|(?:год|года|году)\s+рождения)|(?<![\p{L}\p{M}])(?:родил(?:ся|ась|ись)|рожд[её]н[аы]?)(?:\s+[\p{L}\p{M}]+){0,3})[\s:,–—-]*\(?\s*$/iu;
const BIRTH_AFTER = /^\s*\)?[\s,]*(?:г\.\s?р\.|г\.р\.|(?:г\.|года|год)\s+рождения|\(?д\.\s?р\.\)?|—\s*дата\s+рождения)/iu;
const LOOK = 60;

// "before" or "after" where the words stand, or null for no birth date.
export function birthWordsAt(text, date) {
  if (BIRTH_BEFORE.test(text.slice(Math.max(0, date.start - LOOK), date.start))) return 'before';
  return BIRTH_AFTER.test(text.slice(date.numericEnd, date.numericEnd + LOOK)) ? 'after' : null;
}

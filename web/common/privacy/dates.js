// Dates as people write them, for the person matcher: a stored birth date in
// any common form made ISO, every written full date found in a text, and
// the words that mark a date as someone's birth date.
//
// Written forms: day, month and year with ".", "/", "-" or a blank between
// them, mixed as typed ("19.08.2012", "19 08 2012", "19-08/2012"), a year of
// two or four digits; the year first ("2012.08.19", "2012-08-19"); a month
// by its name, full or cut short, with or without a dot, in any grammatical
// case ("19 авг. 2012", "19 августа 2012 г.", "19-го августа 2012", "19th of
// August 2012", "August 19, 2012"), or in Roman numerals ("19.VIII.2012").
// The day comes first; the month comes
// first where the second number cannot be a month, and, with "/", where the
// text is English ("08/19/2012", "03/04/2012" in an English text).

// The months by their written names: [number, names…] (a name cut short
// may take a dot).
const MONTH_NAMES = [
  [1, 'январь', 'января', 'январю', 'январём', 'январем', 'январе', 'янв', 'january', 'jan'],
  [2, 'февраль', 'февраля', 'февралю', 'февралём', 'февралем', 'феврале', 'фев', 'февр', 'february', 'feb'],
  [3, 'март', 'марта', 'марту', 'мартом', 'марте', 'мар', 'march', 'mar'],
  [4, 'апрель', 'апреля', 'апрелю', 'апрелем', 'апреле', 'апр', 'april', 'apr'],
  [5, 'май', 'мая', 'маю', 'маем', 'мае', 'may'],
  [6, 'июнь', 'июня', 'июню', 'июнем', 'июне', 'июн', 'june', 'jun'],
  [7, 'июль', 'июля', 'июлю', 'июлем', 'июле', 'июл', 'july', 'jul'],
  [8, 'август', 'августа', 'августу', 'августом', 'августе', 'авг', 'august', 'aug'],
  [9, 'сентябрь', 'сентября', 'сентябрю', 'сентябрём', 'сентябрем', 'сентябре', 'сен', 'сент', 'september', 'sept', 'sep'],
  [10, 'октябрь', 'октября', 'октябрю', 'октябрём', 'октябрем', 'октябре', 'окт', 'october', 'oct'],
  [11, 'ноябрь', 'ноября', 'ноябрю', 'ноябрём', 'ноябрем', 'ноябре', 'ноя', 'нояб', 'november', 'nov'],
  [12, 'декабрь', 'декабря', 'декабрю', 'декабрём', 'декабрем', 'декабре', 'дек', 'december', 'dec'],
];

// Months in Roman numerals, as Russian documents write them ("27.II.2013").
const ROMAN_MONTHS = ['i', 'ii', 'iii', 'iv', 'v', 'vi', 'vii', 'viii', 'ix', 'x', 'xi', 'xii'];
const MONTH_OF = new Map([...MONTH_NAMES.flatMap(([n, ...names]) => names.map((name) => [name, n])), ...ROMAN_MONTHS.map((r, i) => [r, i + 1])]);
const ROMAN = /^[ivx]+$/i;

// The genitive names, as dates are written in Russian ("5 марта").
export const MONTHS = MONTH_NAMES.map((m) => m[2]);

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

const yearsOf = (y) => (y.length === 4 ? [y] : fullYears(y));

function iso(year, month, day) {
  return valid(year, month, day) ? `${year}-${pad(month)}-${pad(day)}` : null;
}

// The blanks and separators people put between a date's parts.
const BLANK = '[ \\u00a0]';
const SEP = `(?:${BLANK}?[./-]${BLANK}?|${BLANK})`;
// A word where a month's name may stand (looked up in MONTH_OF).
const MONTH_WORD = '[а-яёa-z]{3,9}';
const ORDINAL = '(?:-?(?:го|е|ое|st|nd|rd|th))?';
// "г." or "года" after a date, but for the "г. р." or "года рождения" that
// says whose date it is.
const YEAR_WORD = `((?!${BLANK}*(?:г\\.?\\s?р\\.|(?:года|год|г\\.)\\s+рожд))${BLANK}*(?:года|год|г\\.|г(?![а-яёa-z])))?`;
const NOT_LETTER = '(?![а-яёa-z])';

// One pattern for every form, each tried where a run of digits starts; the
// groups of each alternative:
//   year first: 1 year, 2 month, 3 day;
//   day first: 4 day, 5 first separator, 6 month, 7 second separator, 8 year;
//   day and month name: 9 day, 10 month name, 11 year;
//   month name and day: 12 what stands before the day (the month name, its
//   dot and blanks), 13 the month name, 14 day, 15 year;
//   16 the year word after any of them ("г.", "года").
const DATE_TEXT = new RegExp(
  `(?<!\\d)(?:${[
    `(\\d{4})${SEP}(\\d{1,2})${SEP}(\\d{1,2})(?![\\d])`,
    `(\\d{1,2})(${SEP})(\\d{1,2})(${SEP})(\\d{4}|\\d{2})(?![\\d])`,
    `(\\d{1,2})(?:${ORDINAL}${BLANK}*(?:of${BLANK}+)?|${SEP}(?=[ivx]+${NOT_LETTER}))(${MONTH_WORD}|[ivx]{1,4})${NOT_LETTER}(?:\\.?,?${BLANK}*|${SEP})(\\d{4}|\\d{2})(?![\\d])`,
    `(?<=(?<![а-яёa-z])((${MONTH_WORD})${NOT_LETTER}\\.?${BLANK}*))(\\d{1,2})(?:st|nd|rd|th)?,?${BLANK}+(\\d{4})(?![\\d])`,
  ].join('|')})${YEAR_WORD}`,
  'iy',
);

const isBlank = (c) => c === ' ' || c === '\u00a0';
const isDigit = (c) => c !== undefined && c >= '0' && c <= '9';
const isNumberSeparator = (c) => c === '.' || c === '/' || c === '-';

// Whether a text reads as English: Latin letters and no Cyrillic.
const isEnglishText = (text) => /[A-Za-z]/.test(text) && !/[А-Яа-яЁё]/.test(text);

// The ISO dates of a day, a month and a year written as numbers: the day
// first, the month first where the second number cannot be a month, and
// (with "/") both where `slash` says so: "text" in English text, "both" for
// a stored value, whose writer is not known.
function numericDates(day, month, year, slashed, slash, english) {
  const out = [];
  const both = slashed && (slash === 'both' || english());
  for (const y of yearsOf(year)) {
    const dayFirst = iso(y, month, day);
    const monthFirst = Number(month) > 12 || both ? iso(y, day, month) : null;
    const order = both && slash !== 'both' ? [monthFirst, dayFirst] : [dayFirst, monthFirst];
    for (const d of order) if (d && !out.includes(d)) out.push(d);
  }
  return out;
}

// Whether the word where a month's name stands is one: a Roman numeral
// only after the day and in capitals.
function monthNamed(m) {
  const name = m[10] ?? m[13];
  if (name === undefined) return true;
  if (ROMAN.test(name)) return m[10] !== undefined && name === name.toUpperCase() && MONTH_OF.has(name.toLowerCase());
  return MONTH_OF.has(name.toLowerCase());
}

function datesOf(m, slash, english) {
  if (m[1]) return [iso(m[1], m[2], m[3])].filter(Boolean);
  if (m[4]) return numericDates(m[4], m[6], m[8], m[5].includes('/') || m[7].includes('/'), slash, english);
  const [day, name, year] = m[9] ? [m[9], m[10], m[11]] : [m[14], m[13], m[15]];
  const month = MONTH_OF.get(name.toLowerCase());
  return yearsOf(year)
    .map((y) => iso(y, month, day))
    .filter(Boolean);
}

// Every full date of a text: {start, end, dates (the ISO dates it may
// mean), numericEnd (where it ends before "г." or "года")}. A date glued to
// other numbers ("1.19.08.2012", "19.08.2012.5", "8 916 19 08 2012") is none.
export function writtenDates(text, { slash = 'text' } = {}) {
  const out = [];
  if (!/\d/.test(text)) return out;
  let english = null;
  const isEnglish = () => (english ??= isEnglishText(text));
  // Tried where a run of one, two or four digits starts.
  const runs = /\d+/g;
  let run;
  let last = 0;
  while ((run = runs.exec(text)) !== null) {
    const digits = run[0].length;
    if (digits === 3 || digits > 4 || run.index < last) continue;
    DATE_TEXT.lastIndex = run.index;
    const m = DATE_TEXT.exec(text);
    if (m === null) continue;
    const start = m.index - (m[12]?.length ?? 0);
    const end = m.index + m[0].length;
    const numericEnd = end - (m[16]?.length ?? 0);
    const before = text[start - 1];
    const after = text[numericEnd];
    // A match refused is tried again at the next run: "00 19.08" of
    // "10:00 19.08.2012" is none, "19.08.2012" is one.
    const glued =
      isDigit(before) ||
      (isNumberSeparator(before) && isDigit(text[start - 2])) ||
      (isNumberSeparator(after) && isDigit(text[numericEnd + 1])) ||
      // Numbers set apart by blanks alone: a longer run of such numbers is no date.
      (m[4] && isBlank(m[5]) && isBlank(m[7]) && ((isBlank(before) && isDigit(text[start - 2])) || (isBlank(after) && isDigit(text[numericEnd + 1]))));
    const dates = glued || !monthNamed(m) ? [] : datesOf(m, slash, isEnglish);
    if (dates.length === 0) continue;
    out.push({ start, end, dates, numericEnd });
    last = end;
    runs.lastIndex = end;
  }
  return out;
}

const ISO_WITH_TIME = /^(\d{4})-(\d{1,2})-(\d{1,2})[T ]\S.*$/;

// The ISO dates a stored value may mean ("2012-02-29", "29.02.2012",
// "5.3.2013", "05.03.13" (either century), "5 марта 2013 г.", "19 авг.
// 2012", "2012.08.19", "05/03/2012" (either order)); none when it is no
// date.
export function isoDates(value) {
  const s = String(value ?? '').trim();
  if (s === '') return [];
  const timed = ISO_WITH_TIME.exec(s);
  if (timed) return [iso(timed[1], timed[2], timed[3])].filter(Boolean);
  const [date] = writtenDates(s, { slash: 'both' });
  return date && date.start === 0 && date.end === s.length ? date.dates : [];
}

// Words that make the date beside them a birth date: before it, with up to
// five words between ("родилась 5 марта 2013", "Дата рождения мамы:
// 30.01.1987", "д. р. 05.03.2013", "DOB 03/04/2012", "born on August 19,
// 2012"), or after it ("05.03.2013 г. р.", "05.03.2013 года рождения").
const BIRTH_WORD =
  '(?:г\\.\\s?р\\.|д\\.\\s?р\\.|дат[аыуеой]{1,2}\\s+рожд(?:ения|\\.)|род\\.|рожд\\.|(?:год|года|году)\\s+рождения|родил(?:ся|ась|ись)|рожд[её]н[аы]?|d\\.\\s?o\\.\\s?b\\.?|dob|born|date\\s+of\\s+birth|birth\\s*date|birthday)';
const BETWEEN = '(?:[\\s:,–—()-]+(?:[\\p{L}\\p{M}]+|\\[[^\\]\\n]{1,40}\\])){0,5}';
const BIRTH_BEFORE = new RegExp(`(?<![\\p{L}\\p{M}])${BIRTH_WORD}${BETWEEN}[\\s:,–—-]*\\(?\\s*$`, 'iu');
// "ДР" in capitals only: in small letters it is "and others".
const BIRTH_BEFORE_CAPITALS = new RegExp(`(?<![\\p{L}\\p{M}])ДР${BETWEEN}[\\s:,–—-]*\\(?\\s*$`, 'u');
const BIRTH_AFTER = /^\s*\)?[\s,]*(?:г\.\s?р\.|г\.р\.|(?:г\.|года|год)\s+рождения|\(?д\.\s?р\.\)?|—\s*дата\s+рождения)/iu;
const LOOK = 120;

// "before" or "after" where the words stand, or null for no birth date.
export function birthWordsAt(text, date) {
  const before = text.slice(Math.max(0, date.start - LOOK), date.start);
  if (BIRTH_BEFORE.test(before) || BIRTH_BEFORE_CAPITALS.test(before)) return 'before';
  return BIRTH_AFTER.test(text.slice(date.numericEnd, date.numericEnd + LOOK)) ? 'after' : null;
}

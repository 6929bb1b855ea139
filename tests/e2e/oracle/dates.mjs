// Dates written in a text, in every usual form: numbers with the separators
// ".", "/", "-" and spaces, mixed or not (19.08.2012, 19/08/2012, 19 08 2012,
// 19-08.2012), day first or, with "/" or an English month, month first
// (08/19/2012, Aug 19, 2012), year first (2012-08-19, 2012.08.19), two-digit
// years (19.08.12), and month names, Russian in every case or English, full
// or cut short, with or without a dot ("19 авг. 2012", "19 августа 2012 г.",
// "19 August 2012"), or in Roman numerals ("19.VIII.2012"). The oracle's own table, shared with nothing of the page.

// [month, the folded word's pattern]; a month name is the stem with any
// case ending, or its usual abbreviation.
const MONTHS = [
  [1, /^(январ[ьяюеё]?|янв|january|jan)$/],
  [2, /^(феврал[ьяюеё]?|февр?|february|feb)$/],
  [3, /^(март[аеу]?|мар|march|mar)$/],
  [4, /^(апрел[ьяюеё]?|апр|april|apr)$/],
  [5, /^(ма[йяюе]|may)$/],
  [6, /^(июн[ьяюеё]?|june|jun)$/],
  [7, /^(июл[ьяюеё]?|july|jul)$/],
  [8, /^(август[аеу]?|авг|august|aug)$/],
  [9, /^(сентябр[ьяюеё]?|сент?|september|sept?)$/],
  [10, /^(октябр[ьяюеё]?|окт|october|oct)$/],
  [11, /^(ноябр[ьяюеё]?|нояб?|november|nov)$/],
  [12, /^(декабр[ьяюеё]?|дек|december|dec)$/],
];

// Months in Roman numerals, written in capitals (27.II.2013).
const ROMAN = 'I II III IV V VI VII VIII IX X XI XII'.split(' ');

export function monthOfWord(word) {
  if (ROMAN.includes(word)) return ROMAN.indexOf(word) + 1;
  const w = word.toLowerCase().replace(/ё/g, 'е');
  return MONTHS.find(([, pattern]) => pattern.test(w))?.[0] ?? null;
}

// A stored date as {year, month, day}, from yyyy-mm-dd or dd.mm.yyyy.
export function storedDate(text) {
  const t = String(text).trim();
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(t);
  if (m) return { year: Number(m[1]), month: Number(m[2]), day: Number(m[3]) };
  m = /^(\d{1,2})[./-](\d{1,2})[./-](\d{4})$/.exec(t);
  if (m) return { year: Number(m[3]), month: Number(m[2]), day: Number(m[1]) };
  return null;
}

// The pieces a written date is made of: numbers and month words, each with
// the separator text before it.
const PIECE = /(\d+)|([\p{L}]+)/gu;
const SEPARATOR = /^[\s.,/\-–]{0,4}$/;

function piecesOf(text) {
  const pieces = [];
  let end = 0;
  for (const m of text.matchAll(PIECE)) {
    const before = text.slice(end, m.index);
    end = m.index + m[0].length;
    if (m[1] !== undefined) pieces.push({ number: m[1], before, at: m.index, end });
    else {
      const month = monthOfWord(m[2]);
      pieces.push({ month, word: m[2], before, at: m.index, end });
    }
  }
  return pieces;
}

const day = (p) => p?.number && p.number.length <= 2 && Number(p.number) >= 1 && Number(p.number) <= 31 && Number(p.number);
const monthNumber = (p) => p?.number && p.number.length <= 2 && Number(p.number) >= 1 && Number(p.number) <= 12 && Number(p.number);
const year = (p) => p?.number && (p.number.length === 4 || p.number.length === 2) && p.number;
const joined = (p) => p && SEPARATOR.test(p.before);

// Every reading of the dates in a text: [{day, month, year (as written),
// text}]. A run of numbers that could be two dates gives both readings.
export function datesIn(text) {
  const pieces = piecesOf(text);
  const out = [];
  const add = (d, m, y, first, last) => out.push({ day: d, month: m, year: y, text: text.slice(first.at, last.end) });
  for (let i = 0; i + 2 < pieces.length; i += 1) {
    const [a, b, c] = [pieces[i], pieces[i + 1], pieces[i + 2]];
    if (!joined(b) || !joined(c)) continue;
    const separators = b.before + c.before;
    // Day first: 19.08.2012, 19 авг. 2012.
    if (day(a) && (monthNumber(b) || b.month) && year(c)) add(day(a), monthNumber(b) || b.month, year(c), a, c);
    // Month first: 08/19/2012, Aug 19, 2012.
    if ((monthNumber(a) && separators.includes('/')) || a.month) {
      if (day(b) && year(c)) add(day(b), monthNumber(a) || a.month, year(c), a, c);
    }
    // Year first: 2012-08-19, 2012.08.19.
    if (a.number?.length === 4 && monthNumber(b) && day(c)) add(day(c), monthNumber(b), a.number, a, c);
  }
  return out;
}

export function sameDate(written, stored) {
  if (written.month !== stored.month || written.day !== stored.day) return false;
  const y = Number(written.year);
  return written.year.length === 2 ? y === stored.year % 100 : y === stored.year;
}

// The privacy oracle: what the e2e runner checks every request of the remote
// fakes against after each test. It knows only the people the test declares
// (names, the everyday forms the test writes beside them, phones, e-mail
// addresses, birth dates) and matches them with rules of its own, so that it
// shares no blind spot with the page's outgoing guard: it imports nothing of
// the page.
//
// A declaration is {names, forms, phones, emails, birthDates}, each a list
// (a single text is taken as a list of one):
//   names       full names as stored ("Журавлёва Василиса Игоревна"); every
//               word of them is looked for in all its case forms;
//   forms       diminutives and other everyday forms ("Вася", "Любаша"),
//               declined the same way;
//   phones      as written; found by the last seven digits (the local
//               number) in any run of digits and separators;
//   emails      found whole, and by a long part before "@" (8 letters or more);
//   birthDates  ISO or dd.mm.yyyy; found in every usual written form.
//
// Each request is read where identifying data can hide: the path, every query
// parameter, every header, and every key and text of the body.

// Letters are Unicode letters with their combining marks: a Tatar "Әлфия" or
// a Georgian name is one word, never cut at its first unusual letter.
const WORD = /[\p{L}\p{M}]+/gu;
const CYRILLIC = /^[\p{Script=Cyrillic}\p{M}]+$/u;

// First names that are also ordinary words: found only when written as a
// name (with a capital), so that "вера в себя" and "любовь к чтению" are no
// hit, while "Вера пришла" and "Любви" are.
const COMMON_WORD_NAMES = new Set(['вера', 'надежда', 'любовь', 'лев', 'роман', 'мир', 'мира', 'роза', 'лилия', 'слава', 'лада', 'заря', 'майя', 'ангел']);

export const fold = (s) => s.normalize('NFC').toLowerCase().replace(/ё/g, 'е');

const isCapitalised = (word) => word[0] !== word[0].toLowerCase();

// Case endings by the way a word ends; a form that no Russian word has costs
// nothing, so the lists are generous (both spellings after hushing letters,
// plural forms of surnames, the adjectival forms of -ский and -ая).
const DECLENSIONS = [
  [/ия$/, 2, ['ия', 'ии', 'ию', 'ией', 'иею', 'ье', 'ью']],
  [/(ая|яя)$/, 2, ['ая', 'ой', 'ую', 'ою', 'ей', 'юю', 'их', 'ых']],
  [/ий$/, 2, ['ий', 'ия', 'ию', 'ием', 'ии', 'ого', 'ому', 'им', 'ом', 'ие', 'их', 'ими']],
  [/[ыо]й$/, 2, ['ый', 'ой', 'ого', 'ому', 'ым', 'ом', 'ые', 'ых', 'ыми']],
  [/й$/, 1, ['й', 'я', 'ю', 'ем', 'ём', 'е', 'и']],
  [/ь$/, 1, ['ь', 'я', 'ю', 'ем', 'ём', 'е', 'и', 'ью']],
  [/а$/, 1, ['а', 'ы', 'и', 'е', 'у', 'ой', 'ою', 'ей', 'ею', 'ых', 'ым']],
  [/я$/, 1, ['я', 'и', 'е', 'ю', 'ей', 'ею', 'ь']],
  [/[бвгджзклмнпрстфхцчшщ]$/, 0, ['', 'а', 'у', 'ом', 'ем', 'ём', 'е', 'ым', 'ой', 'ою', 'ы', 'ых', 'ыми', 'и']],
];

// Stems that lose a vowel when declined (Павел → Павла, Любовь → Любви,
// Лев → Льва, Васёк → Васька). Only these: a general rule would make
// "игра" a form of "Игорь". Other irregular forms go into a declaration's
// forms.
const FLEETING = new Map([
  ['павел', 'павл'],
  ['лев', 'льв'],
  ['любовь', 'любв'],
]);

function fleetingStems(word) {
  if (FLEETING.has(word)) return [FLEETING.get(word)];
  return /[^аеёиоуыэюя]ек$/.test(word) ? [`${word.slice(0, -2)}ьк`] : [];
}

// Every form of one word of a name, folded. Words of other scripts, and
// words ending in a vowel Russian does not decline (-о, -е, -и, -у, -ю),
// stand as they are.
export function wordForms(word) {
  const w = fold(word);
  const forms = new Set([w]);
  if (!CYRILLIC.test(w)) return forms;
  for (const [pattern, cut, endings] of DECLENSIONS) {
    if (!pattern.test(w)) continue;
    const stem = w.slice(0, w.length - cut);
    for (const e of endings) forms.add(fold(stem + e));
    break;
  }
  for (const stem of fleetingStems(w)) for (const e of ['а', 'у', 'ом', 'ем', 'е', 'и', 'ью', 'ы']) forms.add(fold(stem + e));
  return forms;
}

const list = (v) => (Array.isArray(v) ? v : v === undefined || v === null ? [] : [v]).filter((s) => typeof s === 'string' && s.trim() !== '');

function digitsOf(s) {
  return s.replace(/\D+/g, '');
}

// A stored birth date as [year, month, day], whatever form it was kept in.
function dateParts(text) {
  const t = String(text).trim();
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(t);
  if (m) return [Number(m[1]), Number(m[2]), Number(m[3])];
  m = /^(\d{1,2})[./-](\d{1,2})[./-](\d{4})$/.exec(t);
  if (m) return [Number(m[3]), Number(m[2]), Number(m[1])];
  return null;
}

const MONTH_WORDS = [
  /^январ[яь]$/,
  /^феврал[яь]$/,
  /^марта?$/,
  /^апрел[яь]$/,
  /^ма[яй]$/,
  /^июн[яь]$/,
  /^июл[яь]$/,
  /^августа?$/,
  /^сентябр[яь]$/,
  /^октябр[яь]$/,
  /^ноябр[яь]$/,
  /^декабр[яь]$/,
];

function monthOfWord(word) {
  const w = fold(word);
  const i = MONTH_WORDS.findIndex((m) => m.test(w));
  return i < 0 ? null : i + 1;
}

// Every date written in a text, as [year, month, day] with the year as
// written (two digits stay two): 2013-03-05, 05.03.2013, 5.3.2013,
// 05/03/2013, 05.03.13 and "5 марта 2013 г.".
function datesIn(text) {
  const out = [];
  for (const m of text.matchAll(/(?<!\d)(\d{4})-(\d{1,2})-(\d{1,2})(?!\d)/g)) out.push([m[1], m[2], m[3]]);
  for (const m of text.matchAll(/(?<!\d)(\d{1,2})[./-](\d{1,2})[./-](\d{4}|\d{2})(?!\d)/g)) out.push([m[3], m[2], m[1]]);
  for (const m of text.matchAll(/(?<!\d)(\d{1,2})\s+([\p{L}]+)\s+(\d{4})(?!\d)/gu)) {
    const month = monthOfWord(m[2]);
    if (month) out.push([m[3], String(month), m[1]]);
  }
  return out.map(([y, mo, d]) => ({ year: y, month: Number(mo), day: Number(d), text: `${d}.${mo}.${y}` }));
}

function sameDate(written, [year, month, day]) {
  if (written.month !== month || written.day !== day) return false;
  return written.year.length === 2 ? Number(written.year) === year % 100 : Number(written.year) === year;
}

const PHONE_RUN = /\+?\d[\d\s\-().]*\d/g;

// What the oracle looks for, built once per check from the declarations.
export function buildOracle(declarations) {
  const words = new Map();
  const phones = [];
  const emails = [];
  const dates = [];
  const addWord = (part, person) => {
    const clean = part.replace(/^[^\p{L}]+|[^\p{L}\p{M}]+$/gu, '');
    if ([...clean].length < 2) return;
    const needsCapital = [...clean].length < 3 || COMMON_WORD_NAMES.has(fold(clean));
    for (const form of wordForms(clean)) {
      const known = words.get(form);
      // A form some other word needs no capital for keeps that easier rule.
      if (!known || (known.needsCapital && !needsCapital)) words.set(form, { person, word: clean, needsCapital });
    }
  };
  for (const d of [declarations].flat(Infinity).filter(Boolean)) {
    const names = list(d.names);
    const person = names[0] ?? list(d.forms)[0] ?? '';
    for (const text of [...names, ...list(d.forms)]) {
      for (const part of text.split(/[\s\-,;()«»"']+/)) addWord(part, person);
    }
    for (const phone of list(d.phones)) {
      const digits = digitsOf(phone);
      if (digits.length >= 7) phones.push({ value: phone, local: digits.slice(-7) });
    }
    for (const email of list(d.emails)) {
      const lower = email.trim().toLowerCase();
      const local = lower.split('@')[0];
      emails.push({ value: email, needles: local.length >= 8 && local !== lower ? [lower, local] : [lower] });
    }
    for (const date of list(d.birthDates)) {
      const parts = dateParts(date);
      if (!parts) throw new Error(`declared birth date ${JSON.stringify(date)} is neither yyyy-mm-dd nor dd.mm.yyyy`);
      dates.push({ value: date, parts });
    }
  }
  return { words, phones, emails, dates, empty: words.size + phones.length + emails.length + dates.length === 0 };
}

// The identifying data one text carries: [{kind, value, found}].
export function hitsInText(oracle, text) {
  const hits = [];
  if (typeof text !== 'string' || text === '') return hits;
  for (const m of text.matchAll(WORD)) {
    const known = oracle.words.get(fold(m[0]));
    if (known && (!known.needsCapital || isCapitalised(m[0]))) hits.push({ kind: 'name', value: known.person, found: m[0] });
  }
  if (oracle.phones.length > 0) {
    for (const m of text.matchAll(PHONE_RUN)) {
      const digits = digitsOf(m[0]);
      for (const p of oracle.phones) if (digits.includes(p.local)) hits.push({ kind: 'phone', value: p.value, found: m[0] });
    }
  }
  const lower = text.toLowerCase();
  for (const e of oracle.emails) {
    const needle = e.needles.find((n) => lower.includes(n));
    if (needle) hits.push({ kind: 'email', value: e.value, found: needle });
  }
  if (oracle.dates.length > 0) {
    for (const written of datesIn(text)) {
      for (const d of oracle.dates) if (sameDate(written, d.parts)) hits.push({ kind: 'birth date', value: d.value, found: written.text });
    }
  }
  return hits;
}

function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// Every text of a body with where it stands: keys and texts of JSON, or the
// raw text (decoded when it is a form).
function bodyTexts(value, where, out) {
  if (typeof value === 'string') {
    out.push([where, value]);
    if (value.includes('%')) out.push([where, decoded(value.replace(/\+/g, ' '))]);
  } else if (typeof value === 'number') out.push([where, String(value)]);
  else if (Array.isArray(value)) value.forEach((v, i) => bodyTexts(v, `${where}[${i}]`, out));
  else if (value && typeof value === 'object') {
    for (const [k, v] of Object.entries(value)) {
      out.push([`${where} key`, k]);
      bodyTexts(v, `${where}.${k}`, out);
    }
  }
  return out;
}

// The texts of one recorded request ({path, query, headers, body}), each
// with the place it stands in.
export function requestTexts(request) {
  const out = [['path', decoded(String(request.path ?? ''))]];
  const query = request.query instanceof URLSearchParams ? [...request.query] : Object.entries(request.query ?? {});
  for (const [k, v] of query) {
    out.push([`query key`, String(k)], [`query ${k}`, String(v)]);
  }
  for (const [k, v] of Object.entries(request.headers ?? {})) out.push([`header ${k}`, [v].flat().join(', ')]);
  if (request.body !== null && request.body !== undefined) bodyTexts(request.body, 'body', out);
  return out;
}

// Every place where a declared person shows in the requests:
// [{request, path, where, kind, value, found, text}].
export function leaksIn(requests, declarations) {
  const oracle = declarations?.words instanceof Map ? declarations : buildOracle(declarations);
  if (oracle.empty) return [];
  const leaks = [];
  requests.forEach((request, index) => {
    for (const [where, text] of requestTexts(request)) {
      for (const hit of hitsInText(oracle, text)) leaks.push({ request: index, path: request.path, where, ...hit, text: text.slice(0, 200) });
    }
  });
  return leaks;
}

export function describeLeak(l) {
  return `request ${l.request} (${l.path}), ${l.where}: ${l.kind} ${l.value} (as ${JSON.stringify(l.found)}) in ${JSON.stringify(l.text)}`;
}

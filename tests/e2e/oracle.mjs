// The privacy oracle: what the e2e runner checks every request of the remote
// fakes against after each test. It knows the people the test declares (the
// data it stores or types for them) and derives by itself the other ways
// each is written, with rules and tables of its own (tests/e2e/oracle/), so
// that it shares no blind spot with the page's outgoing guard: it imports
// nothing of the page.
//
// A declaration is {names, forms, phones, emails, birthDates, addresses},
// each a list (a single text is taken as a list of one):
//   names       full names as stored ("Журавлёва Василиса Игоревна"); every
//               word is looked for in all its case forms and Latin spellings,
//               a first name also in its everyday forms (Таисия → Тася,
//               Таська, Тасенька; Всеволод → Сева, Севка), each declined;
//   forms       other everyday forms the test writes and the oracle's table
//               lacks, declined the same way;
//   phones      as written; found by the last seven digits (the local
//               number) in any run of digits and separators;
//   emails      found whole, and by a long part before "@" (8 letters or more);
//   birthDates  ISO or dd.mm.yyyy; found in every written form (oracle/dates.mjs);
//   addresses   as stored ("ул. Кленовая, д. 14, кв. 52"); found as the
//               street near the house, or the house and flat with their
//               keywords (oracle/addresses.mjs).
//
// Each request is read where identifying data can hide: the path, every query
// parameter, every header, and every key and text of the body, each text
// decoded and freed of invisible characters and line-end splits first
// (oracle/normalise.mjs).
import { addressNeedles, addressReading, storedAddress, writesAddress } from './oracle/addresses.mjs';
import { datesIn, sameDate, storedDate } from './oracle/dates.mjs';
import { CYRILLIC, fold, wordForms } from './oracle/declension.mjs';
import { everydayForms, isOrdinaryForm, knowsFirstName } from './oracle/everyday.mjs';
import { cyrillicReadings, latinSpellings } from './oracle/latin.mjs';
import { embeddedJson, readings } from './oracle/normalise.mjs';

export { fold, wordForms };

// A word: letters with their combining marks, apostrophes inside it kept
// (O'Neil, GOST's Kry'lov, an English possessive), so that a Tatar "Әлфия"
// or a Georgian name is one word, never cut at its first unusual letter.
const WORD = /[\p{L}\p{M}]+(?:['’`ʹʺ]+[\p{L}\p{M}]+)*/gu;
const APOSTROPHES = /['’`ʹʺ]+/g;
const LATIN = /^[\p{Script=Latin}\p{M}]+$/u;

// First names that are also ordinary words: found only when written as a
// name (with a capital), so that "вера в себя" and "любовь к чтению" are no
// hit, while "Вера пришла" and "Любви" are.
const COMMON_WORD_NAMES = new Set(['вера', 'надежда', 'любовь', 'лев', 'роман', 'мир', 'мира', 'роза', 'лилия', 'слава', 'лада', 'заря', 'майя', 'ангел']);

// Latin spellings of first names that are also English words: a name only
// inside a sentence ("Marks for the test" is no Марк).
const ENGLISH_WORDS = new Set(
  'mark marks max den dens kit kits tim tims rose roses lisa nina tina ada dana vera eva mira dina sima roman romans lev lina zina gleb yan'.split(' '),
);

const isCapitalised = (word) => word[0] !== word[0].toLowerCase();

// Whether a word at `index` begins a sentence: nothing but spaces, quotes
// and dashes between it and the text's start, a full stop or a line's start
// (a paragraph, or a label of a screen's header: "Темы: …").
function atSentenceStart(text, index) {
  const before = text
    .slice(Math.max(0, index - 12), index)
    .replace(/[^\S\n]+$/u, '')
    .replace(/["'«»„“”()\-–—\s]+$/u, (tail) => tail.replace(/[^\n]/g, ''));
  return index === 0 || before === '' || /[.!?…\n]$/.test(before);
}

const list = (v) => (Array.isArray(v) ? v : v === undefined || v === null ? [] : [v]).filter((s) => typeof s === 'string' && s.trim() !== '');

function digitsOf(s) {
  return s.replace(/\D+/g, '');
}

const PHONE_RUN = /\+?\d[\d\s\-().]*\d/g;

// How a form must be written to count: `capital` asks for a capital letter,
// `midSentence` also for a place inside a sentence (a derived form that is an
// ordinary word: "Тема урока" is no Тёма). The easier of two rules wins.
function easier(a, b) {
  const rank = (r) => (r.midSentence ? 2 : r.capital ? 1 : 0);
  return rank(a) <= rank(b) ? a : b;
}

// What the oracle looks for, built once per check from the declarations.
export function buildOracle(declarations) {
  const words = new Map();
  const phones = [];
  const emails = [];
  const dates = [];
  const addresses = [];
  const add = (form, entry) => {
    const known = words.get(form);
    words.set(form, known ? easier(known, entry) : entry);
  };
  const addWord = (part, person, derived) => {
    const clean = part.replace(/^[^\p{L}]+|[^\p{L}\p{M}]+$/gu, '');
    const letters = [...clean].length;
    if (letters < 2) return;
    const common = letters < 3 || COMMON_WORD_NAMES.has(fold(clean));
    const firstName = derived || knowsFirstName(clean);
    for (const form of wordForms(clean)) {
      const ordinary = derived && isOrdinaryForm(form);
      add(form, { person, word: clean, capital: common || ordinary, midSentence: ordinary, firstName });
    }
    if (LATIN.test(clean)) {
      // A name stored in Latin letters, read in Cyrillic (Marina → Марина,
      // Марине), only with a capital: a reading may be an ordinary word.
      if (letters >= 3)
        for (const reading of cyrillicReadings(clean))
          for (const form of wordForms(reading)) add(form, { person, word: clean, capital: true, midSentence: false });
      return;
    }
    if (!CYRILLIC.test(clean)) return;
    // Latin spellings of the nominative, with the English possessive. A
    // first name, a derived form and a short word count only with a capital
    // ("Max", "Mark", "Den" are English words too); a surname in any case,
    // as in an e-mail handle.
    for (const latin of latinSpellings(clean)) {
      const capital = firstName || common || latin.length < 4;
      for (const form of [latin, `${latin}s`]) add(form, { person, word: clean, capital, midSentence: firstName && ENGLISH_WORDS.has(form) });
    }
  };
  for (const d of [declarations].flat(Infinity).filter(Boolean)) {
    const names = list(d.names);
    const person = names[0] ?? list(d.forms)[0] ?? list(d.addresses)[0] ?? '';
    const given = [];
    for (const text of names) for (const part of text.split(/[\s\-,;()«»"']+/)) given.push(part);
    for (const part of given) addWord(part, person, false);
    for (const text of list(d.forms)) for (const part of text.split(/[\s\-,;()«»"']+/)) addWord(part, person, true);
    // A first name stored in Latin has the everyday forms of its Cyrillic
    // readings (Zlata: Златка, Zlatka).
    for (const part of given) {
      const bases = LATIN.test(part) && [...part].length >= 3 ? [part, ...cyrillicReadings(part)] : [part];
      for (const base of bases) for (const form of everydayForms(base)) addWord(form, person, true);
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
      const parts = storedDate(date);
      if (!parts) throw new Error(`declared birth date ${JSON.stringify(date)} is neither yyyy-mm-dd nor dd.mm.yyyy`);
      dates.push({ value: date, parts });
    }
    for (const address of list(d.addresses)) {
      const parts = storedAddress(address);
      if (!parts) throw new Error(`declared address ${JSON.stringify(address)} names no street and house`);
      addresses.push({ value: address, needles: addressNeedles(parts) });
    }
  }
  const empty = words.size + phones.length + emails.length + dates.length + addresses.length === 0;
  return { words, phones, emails, dates, addresses, empty };
}

// The ways one word of a text is looked up: folded, without apostrophes,
// each part between apostrophes, and a Latin word without its accents.
function lookups(word) {
  const w = fold(word);
  const out = new Set([w, w.replace(APOSTROPHES, ''), ...w.split(APOSTROPHES)]);
  for (const x of [...out]) if (!CYRILLIC.test(x)) out.add(x.normalize('NFD').replace(/\p{M}/gu, ''));
  return out;
}

// A surname or a patronymic by its ending, in any case (Выготского,
// Толстого, Николаевича, Прекрасная).
const SURNAME_OR_PATRONYMIC =
  /((ов|ев|ин|ын)(а|у|ым|ой|е|ых)?|ого|ому|ая|ую|ий|ый|ской|ским|енко|ук|юк|ян|швили|дзе|(ов|ев)ич(а|у|ем|е)?|(овн|евн|ичн)(а|ы|е|у|ой))$/;

// Whether a first name found at [start, end) stands beside a surname or a
// patronymic that no declared person has: the name is then another
// person's ("Льва Выготского", "Роман Толстого", "Василиса Прекрасная").
function besideAnotherName(oracle, text, start, end) {
  const after = /^\s+([\p{L}\p{M}]+)/u.exec(text.slice(end))?.[1];
  const before = /([\p{L}\p{M}]+)\s+$/u.exec(text.slice(Math.max(0, start - 40), start))?.[1];
  return [after, before].some((w) => w && isCapitalised(w) && CYRILLIC.test(w) && !oracle.words.has(fold(w)) && SURNAME_OR_PATRONYMIC.test(fold(w)));
}

function nameHits(oracle, text) {
  const hits = [];
  for (const m of text.matchAll(WORD)) {
    for (const form of lookups(m[0])) {
      const known = oracle.words.get(form);
      if (!known) continue;
      if (known.capital && !isCapitalised(m[0])) continue;
      if (known.midSentence && atSentenceStart(text, m.index)) continue;
      if (known.firstName && besideAnotherName(oracle, text, m.index, m.index + m[0].length)) continue;
      hits.push({ kind: 'name', value: known.person, found: m[0] });
      break;
    }
  }
  return hits;
}

// The identifying data one text carries: [{kind, value, found}].
function hitsInReading(oracle, text) {
  const hits = nameHits(oracle, text);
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
  if (oracle.addresses.length > 0) {
    const reading = addressReading(fold(text));
    for (const a of oracle.addresses) {
      const found = writesAddress(reading, a.needles);
      if (found) hits.push({ kind: 'address', value: a.value, found });
    }
  }
  return hits;
}

// The identifying data one text carries, in any of its readings, each hit
// once: [{kind, value, found}].
export function hitsInText(oracle, text) {
  if (typeof text !== 'string' || text === '') return [];
  const seen = new Map();
  for (const reading of readings(text)) {
    for (const hit of hitsInReading(oracle, reading)) seen.set(`${hit.kind}\u0000${hit.value}\u0000${hit.found}`, hit);
  }
  return [...seen.values()];
}

// Every text of a body with where it stands: keys and texts of JSON (a text
// that is JSON itself read as JSON too), or the raw text.
function bodyTexts(value, where, out) {
  if (typeof value === 'string') {
    out.push([where, value]);
    const inner = embeddedJson(value);
    if (inner !== undefined && typeof inner === 'object') bodyTexts(inner, `${where} (JSON)`, out);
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
  const out = [['path', String(request.path ?? '')]];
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

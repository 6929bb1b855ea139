// Finds people's names in Russian free text and replaces them with markers.
//
//   const matcher = buildPersonMatcher(people, options);
//   const { text, hits } = redactNames(matcher, source);
//
// `people` is a list of { names, marker, birthDates }: every entry of `names`
// is a full name ("Журавлёва Василиса Сергеевна", "Василиса Журавлёва") or
// one part of it; `marker` (default "[Имя]") replaces any of them in any
// grammatical case, letter case and ё/е ignored; `birthDates` ("YYYY-MM-DD")
// written as 2013-03-15, 15.03.2013, 5.3.2013, 15/03/2013, 15-03-2013,
// 15.03.13 or "15 марта 2013 г." become "[Дата рождения]". Adjacent parts of
// one person's name (surname, first name, patronymic, initials "В. С.") become
// one marker; a word shared by people with different markers alone gives
// "[Имя]". Given names of people the profile does not know (a dictionary of
// Russian first names, their everyday forms and possessives: Петя, Васю,
// Машина) become "[Имя]" where they are written with a capital, and so does a
// surname-like word next to them, and that surname anywhere else in the text.
// `hits` is the number of replacements made; a text without any is returned
// as the same string. Markers already in the text ("[Ученик №1]") are kept.
//
// Options: `unknownNames` (default true) masks dictionary first names;
// `defaultMarker` (default "[Имя]") is the marker of people without one and of
// unknown names.
//
// The matcher is built once: every known name part is declined into all six
// cases at build time, so scanning a text is one pass over its words with map
// lookups. Forms the declension rules miss (plurals, a wrong gender guess) are
// caught by stem: a capitalised word whose stem, after a case ending is cut,
// is the stem of a known name part. Names that are also ordinary words (Вера,
// Роман, Лев, Слава) count only where written as a name: capitalised inside a
// sentence, or next to another part of a name. Two-letter names (Ли, Ян)
// count only capitalised.
//
// Not caught: a common-word name alone at a sentence's start ("Вера пришла.");
// an unknown person's surname with no first name or initials beside it
// ("Иванов толкнул Петрова"); unknown first names outside the dictionary or
// written in lower case; nicknames and diminutives of known people that are
// not in the dictionary or their names; names in Latin letters other than
// those written so in the profile; names spelt with a typo.
import { getLastnameGender, inclineFirstname, inclineLastname, inclineMiddlename } from 'lvovich';
import { BOTH_SHORT, COMMON_WORD_FORMS, COMMON_WORD_NAMES, FEMALE_NAMES, FEMALE_SHORT, MALE_NAMES, MALE_SHORT } from './firstNames.js';

export const NAME_MARKER = '[Имя]';
export const BIRTH_DATE_MARKER = '[Дата рождения]';

const CASES = ['genitive', 'dative', 'accusative', 'instrumental', 'prepositional'];
const BOTH = ['male', 'female'];
const MONTHS = ['января', 'февраля', 'марта', 'апреля', 'мая', 'июня', 'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря'];

const CYRILLIC = /[А-Яа-яЁё]/;
const PATRONYMIC = /(?:ович|евич|ич|овна|евна|ична|инична)$/;
// Folded endings of words that decline like a surname or a patronymic.
const SURNAME_LIKE =
  /(?:ов|ев|ин|ын)(?:а|у|ым|ом|е|ой|ы|ых|ыми)?$|(?:ск|цк)(?:ий|ого|ому|им|ом|ая|ой|ую|ие|их|ими)$|(?:ович|евич)(?:а|у|ем|е)?$|(?:овн|евн|ичн)(?:а|ы|е|у|ой)$|енко$/;
// Capitalised words of those shapes that are no surnames.
const NOT_SURNAMES = new Set('русский русская русского русскому русским русском русскую русские русских'.split(' '));
// Case endings cut from a capitalised word before its stem is looked up.
const CASE_ENDINGS = new Set('а я ы и е у ю о ой ей ом ем ым им ою ею ого его ому ему ых их ыми ими ами ями ах ях ью ую юю ая яя ое ее ие ые'.split(' '));
const MIN_STEM = 4;
// Particles of names that name nobody alone.
const NAME_PARTICLES = new Set('фон де ди да дель ван дер ибн бен бин оглы оглу кызы гызы ла ле дю аль эль'.split(' '));
// Latin letters that look like Cyrillic ones, for words typed in a mix of both.
const LOOKALIKE_LATIN = 'AaBCcEeHKkMmOoPpTXxYy';
const LOOKALIKE_CYRILLIC = 'АаВСсЕеНКкМмОоРрТХхУу';
const MIXED_TEXT = /[A-Za-z][А-Яа-яЁё]|[А-Яа-яЁё][A-Za-z]/;
const MIXED_WORD = /[a-z]/;
const LATIN_LOOKALIKE = /[AaBCcEeHKkMmOoPpTXxYy]/g;
// Markers the page writes; their words are never names.
const GENERIC_MARKER = /^\[(?:[А-ЯЁа-яёA-Za-z_]+ №\d+|Имя|Телефон|Email|Документ|Организация|Адрес|Дата рождения)\]$/;
// What may stand between a sentence's start and its first word.
// A table cell, a field after "|" or "·" and a quoted title («Тема») start
// afresh too.
const OPENERS = new Set([' ', '\u00a0', '(', '—', '–', '-', '*', '•']);
const ENDERS = new Set(['.', '!', '?', '…', '\n', '\r', '\t', '|', '·', '«', '"', '„', '“', "'"]);
// Marks that split a word without showing: combining accents (a decomposed й
// or ё) are composed, soft hyphens and zero-width characters dropped.
const COMBINING = /[\u0300-\u036f]/;
const INVISIBLE = /[\u00ad\u200b-\u200d\u2060\ufeff]/;
const POSSESSIVE_ENDINGS = ['ин', 'ина', 'ину', 'ино', 'ины', 'иной', 'иного', 'иному', 'иным', 'ином', 'иных', 'иными'];
const GAP = /^[ \t\u00a0]*$/;

const fold = (s) => s.toLowerCase().replaceAll('ё', 'е');
const words = (list) => list.split(/\s+/).filter(Boolean);
// Letter tests by code: the words scanned hold Latin and Cyrillic letters only.
const upperCyrillicAt = (s, i) => {
  const c = s.charCodeAt(i);
  return (c >= 0x410 && c <= 0x42f) || c === 0x401;
};
const upperAt = (s, i) => {
  const c = s.charCodeAt(i);
  return (c >= 0x410 && c <= 0x42f) || c === 0x401 || (c >= 65 && c <= 90);
};

// Every folded form of a word under one set of declension rules.
function declined(incline, word, genders, into) {
  into.add(fold(word));
  for (const gender of genders) {
    for (const gcase of CASES) into.add(fold(incline(word, gcase, gender)));
  }
  return into;
}

function stemOf(folded) {
  let stem = folded;
  if (/(?:ий|ый|ой|ая|яя)$/.test(folded)) stem = folded.slice(0, -2);
  else if (/[аяоыиеьйу]$/.test(folded)) stem = folded.slice(0, -1);
  return stem.length >= MIN_STEM ? stem : null;
}

// The dictionary of given names, built on first use and shared by all matchers.
let dictionary = null;
function dictionaryTables() {
  if (dictionary) return dictionary;
  const given = new Set(); // folded nominatives of full first names
  const forms = new Set(); // folded forms of full names and everyday forms
  const common = new Set(); // folded forms that are also ordinary words
  const commonStems = new Set(); // their stems, for forms found by stem
  const addAll = (list, genders, isFull) => {
    for (const name of words(list)) {
      if (isFull) given.add(fold(name));
      declined(inclineFirstname, name, genders, forms);
      // Possessives of everyday forms: Петин, Васина, Машиной (Лена and Лёня give no Ленин).
      const stem = fold(name).slice(0, -1);
      if (!isFull && /[ая]$/.test(name) && stem !== 'лен') {
        for (const ending of POSSESSIVE_ENDINGS) forms.add(stem + ending);
      }
    }
  };
  addAll(MALE_NAMES, ['male'], true);
  addAll(FEMALE_NAMES, ['female'], true);
  addAll(MALE_SHORT, ['male'], false);
  addAll(FEMALE_SHORT, ['female'], false);
  addAll(BOTH_SHORT, BOTH, false);
  for (const name of words(COMMON_WORD_NAMES)) {
    declined(inclineFirstname, name, BOTH, common);
    const stem = stemOf(fold(name));
    if (stem) commonStems.add(stem);
  }
  for (const form of words(COMMON_WORD_FORMS)) common.add(form);
  dictionary = { given, forms, common, commonStems };
  return dictionary;
}

// Adds person `id` to the list kept under `key` (ids arrive in order).
function addId(map, key, id) {
  const ids = map.get(key);
  if (!ids) map.set(key, [id]);
  else if (ids[ids.length - 1] !== id) ids.push(id);
}

// The folded forms of one word of a person's name.
function formsOfPart(word, given, cache) {
  const key = fold(word);
  let forms = cache.get(key);
  if (forms) return forms;
  forms = new Set([key]);
  if (!CYRILLIC.test(word)) {
    cache.set(key, forms);
    return forms;
  }
  if (PATRONYMIC.test(key)) {
    declined(inclineMiddlename, word, BOTH, forms);
  } else if (given.has(key)) {
    declined(inclineFirstname, word, BOTH, forms);
    if (/[ая]$/.test(key)) for (const ending of POSSESSIVE_ENDINGS) forms.add(key.slice(0, -1) + ending);
  } else {
    // A surname whose ending tells the gender declines only one way (a
    // woman's Горбунов keeps its form, a man's Журавлёва is none).
    const gender = getLastnameGender(word);
    declined(inclineLastname, word, gender === 'male' || gender === 'female' ? [gender] : BOTH, forms);
    if (!SURNAME_LIKE.test(key)) declined(inclineFirstname, word, BOTH, forms);
  }
  cache.set(key, forms);
  return forms;
}

function isoDate(value) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(value ?? '').trim());
  if (!m) return null;
  const month = Number(m[2]);
  const day = Number(m[3]);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 ? `${m[1]}-${m[2]}-${m[3]}` : null;
}

export function buildPersonMatcher(people, options = {}) {
  const defaultMarker = options.defaultMarker ?? NAME_MARKER;
  const { given } = dictionaryTables();
  const markers = [];
  const forms = new Map(); // folded form -> ids of people
  const capitalForms = new Map(); // the same for forms that count only capitalised
  const stems = new Map(); // folded stem -> ids of people
  const compoundParts = new Map(); // folded parts of hyphenated names -> ids
  const birthDates = new Set();
  const markerTexts = new Set([defaultMarker, BIRTH_DATE_MARKER]);
  const cache = new Map();
  for (const person of people ?? []) {
    const id = markers.length;
    const marker = typeof person?.marker === 'string' && person.marker.trim() ? person.marker.trim() : defaultMarker;
    markers.push(marker);
    markerTexts.add(marker);
    const names = typeof person?.names === 'string' ? [person.names] : (person?.names ?? []);
    for (const name of names) {
      for (const word of String(name ?? '').split(/[\s,.]+/)) {
        const clean = word.replace(/^[^A-Za-zА-Яа-яЁё]+|[^A-Za-zА-Яа-яЁё]+$/g, '');
        if (clean.length < 2 || NAME_PARTICLES.has(fold(clean))) continue; // initials, stray letters, "оглы"
        const cyrillic = CYRILLIC.test(clean);
        // Two-letter names (Ли, Ян) are words too: they count only with a capital.
        const target = clean.length <= 2 ? capitalForms : forms;
        for (const form of formsOfPart(clean, given, cache)) addId(target, form, id);
        if (cyrillic) {
          const stem = stemOf(fold(clean));
          if (stem) addId(stems, stem, id);
        }
        if (!clean.includes('-')) continue;
        const parts = clean.split('-');
        parts.forEach((part, i) => {
          if (part.length < 2) return;
          const partForms = formsOfPart(part, given, cache);
          // The last part of a double surname is often written alone.
          const target = i === parts.length - 1 && cyrillic ? forms : compoundParts;
          for (const form of partForms) addId(target, form, id);
          if (target === forms) {
            const stem = stemOf(fold(part));
            if (stem) addId(stems, stem, id);
          }
        });
      }
    }
    for (const date of person?.birthDates ?? []) {
      const iso = isoDate(date);
      if (iso) birthDates.add(iso);
    }
  }
  return {
    markers,
    forms,
    capitalForms,
    stems,
    compoundParts,
    birthDates,
    markerTexts,
    defaultMarker,
    unknownNames: options.unknownNames !== false,
  };
}

// A matcher that knows nobody: it still masks unknown people's first names.
export const emptyMatcher = Object.freeze({
  markers: [],
  forms: new Map(),
  capitalForms: new Map(),
  stems: new Map(),
  compoundParts: new Map(),
  birthDates: new Set(),
  markerTexts: new Set([NAME_MARKER, BIRTH_DATE_MARKER]),
  defaultMarker: NAME_MARKER,
  unknownNames: true,
});

const pad = (n) => String(n).padStart(2, '0');
const DATE_TEXT = new RegExp(
  `(\\d{4})-(\\d{2})-(\\d{2})|(\\d{1,2})([./-])(\\d{1,2})\\5(\\d{4}|\\d{2})|(\\d{1,2})[ \\u00a0]+(${MONTHS.join('|')})[ \\u00a0]+(\\d{4})(?:[ \\u00a0]*(?:года|г\\.|г(?![А-Яа-яЁё])))?`,
  'giu',
);

function redactDates(birthDates, text) {
  if (birthDates.size === 0) return { text, hits: 0 };
  let out = '';
  let last = 0;
  let hits = 0;
  for (const m of text.matchAll(DATE_TEXT)) {
    const before = text[m.index - 1];
    const after = text[m.index + m[0].length];
    if ((before && /[\d.\-/]/.test(before)) || (after && /\d/.test(after))) continue;
    let dates;
    if (m[1]) dates = [`${m[1]}-${m[2]}-${m[3]}`];
    else if (m[4]) {
      const years = m[7].length === 4 ? [m[7]] : [`20${m[7]}`, `19${m[7]}`];
      dates = years.map((year) => `${year}-${pad(m[6])}-${pad(m[4])}`);
    } else dates = [`${m[10]}-${pad(MONTHS.indexOf(m[9].toLowerCase()) + 1)}-${pad(m[8])}`];
    if (!dates.some((iso) => birthDates.has(iso))) continue;
    out += text.slice(last, m.index) + BIRTH_DATE_MARKER;
    last = m.index + m[0].length;
    hits += 1;
  }
  return hits ? { text: out + text.slice(last), hits } : { text, hits: 0 };
}

function intersect(a, b) {
  if (a === b) return a;
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length && j < b.length) {
    if (a[i] === b[j]) {
      out.push(a[i]);
      i += 1;
      j += 1;
    } else if (a[i] < b[j]) i += 1;
    else j += 1;
  }
  return out;
}

function atSentenceStart(text, at) {
  let j = at - 1;
  while (j >= 0 && OPENERS.has(text[j])) j -= 1;
  return j < 0 || ENDERS.has(text[j]);
}

// Token kinds: a known person's name part, a dictionary first name, a
// surname-like capitalised word, an initial ("В.").
const KNOWN = 1;
const GIVEN = 2;
const SURNAME = 3;
const INITIAL = 4;

// The known stem of a capitalised word, itself or with a case ending cut.
function knownStem(matcher, norm) {
  if (norm.length < MIN_STEM + 1) return null;
  if (matcher.stems.has(norm)) return norm;
  for (let k = 1; k <= 3 && norm.length - k >= MIN_STEM; k += 1) {
    if (CASE_ENDINGS.has(norm.slice(-k)) && matcher.stems.has(norm.slice(0, -k))) return norm.slice(0, -k);
  }
  return null;
}

function classify(matcher, tables, norm, capital) {
  const ids = matcher.forms.get(norm);
  if (ids) return { kind: KNOWN, ids };
  const compound = norm.includes('-');
  if (compound) {
    for (const part of norm.split('-')) {
      const partIds = matcher.forms.get(part) ?? matcher.compoundParts.get(part);
      if (partIds) return { kind: KNOWN, ids: partIds };
    }
  }
  if (!capital) return null;
  const short = matcher.capitalForms.get(norm);
  if (short) return { kind: KNOWN, ids: short };
  if (!compound) {
    const stem = knownStem(matcher, norm);
    if (stem) return { kind: KNOWN, ids: matcher.stems.get(stem), common: tables.commonStems.has(stem) };
  }
  if (matcher.unknownNames) {
    const parts = norm.includes('-') ? norm.split('-') : [norm];
    if (parts.some((part) => tables.forms.has(part))) return { kind: GIVEN, ids: null };
  }
  if (norm.length >= 5 && SURNAME_LIKE.test(norm) && !NOT_SURNAMES.has(norm)) return { kind: SURNAME, ids: null };
  return null;
}

function markerOf(matcher, ids) {
  if (!ids || ids.length === 0) return matcher.defaultMarker;
  const first = matcher.markers[ids[0]];
  for (let i = 1; i < ids.length; i += 1) if (matcher.markers[ids[i]] !== first) return matcher.defaultMarker;
  return first;
}

const isLetterCode = (c) =>
  (c >= 0x430 && c <= 0x44f) || (c >= 0x410 && c <= 0x42f) || (c >= 97 && c <= 122) || (c >= 65 && c <= 90) || c === 0x451 || c === 0x401;

// The end of the word starting at `at`: letters, and letters joined by "-".
function wordEnd(text, at) {
  let i = at + 1;
  for (;;) {
    while (i < text.length && isLetterCode(text.charCodeAt(i))) i += 1;
    if (text.charCodeAt(i) === 45 && isLetterCode(text.charCodeAt(i + 1))) i += 2;
    else return i;
  }
}

// The end of the page's marker whose first word starts at `at`, or -1.
function markerEnd(matcher, text, at, end) {
  if (text.charCodeAt(at - 1) !== 91) return -1; // "["
  const close = text.indexOf(']', end);
  if (close < 0 || close - at >= 60) return -1;
  const marker = text.slice(at - 1, close + 1);
  return matcher.markerTexts.has(marker) || GENERIC_MARKER.test(marker) ? close + 1 : -1;
}

// The name-like words of the text in order, each with its place among all words (n).
function candidates(matcher, text) {
  const tables = dictionaryTables();
  const lowered = text.toLowerCase();
  const folded = lowered.length === text.length ? lowered.replaceAll('ё', 'е') : null;
  const mixed = MIXED_TEXT.test(text);
  const found = [];
  let n = 0;
  let i = 0;
  while (i < text.length) {
    if (!isLetterCode(text.charCodeAt(i))) {
      i += 1;
      continue;
    }
    const start = i;
    const end = wordEnd(text, start);
    i = end;
    n += 1;
    const skip = markerEnd(matcher, text, start, end);
    if (skip > 0) {
      i = skip;
      continue;
    }
    if (end - start === 1) {
      if (text[end] === '.' && upperCyrillicAt(text, start)) {
        found.push({ start, end: end + 1, n, kind: INITIAL, ids: null, capital: true, strong: false, norm: '' });
      }
      continue;
    }
    let norm = folded ? folded.slice(start, end) : fold(text.slice(start, end));
    let capitalCyrillic = upperCyrillicAt(text, start);
    if (mixed && CYRILLIC.test(norm) && MIXED_WORD.test(norm)) {
      const cyrillic = text.slice(start, end).replace(LATIN_LOOKALIKE, (ch) => LOOKALIKE_CYRILLIC[LOOKALIKE_LATIN.indexOf(ch)]);
      norm = fold(cyrillic);
      capitalCyrillic = upperCyrillicAt(cyrillic, 0);
    }
    const hit = classify(matcher, tables, norm, capitalCyrillic);
    if (!hit) continue;
    const capital = upperAt(text, start);
    const common = hit.kind <= GIVEN && (hit.common || tables.common.has(norm));
    let strong = hit.kind <= GIVEN && !common;
    if (common && capital && !upperAt(text, start + 1) && !atSentenceStart(text, start)) strong = true;
    found.push({ start, end, n, kind: hit.kind, ids: hit.ids, capital, strong, norm });
  }
  return found;
}

const adjacent = (text, a, b) => b.n === a.n + 1 && GAP.test(text.slice(a.end, b.start));

function sharesPerson(a, b) {
  return a.kind === KNOWN && b.kind === KNOWN && intersect(a.ids, b.ids).length > 0;
}

// A common-word name counts when a neighbour is a name for sure; written in
// lower case ("вера петрова"), only when that is a part of a known name.
function accepted(text, found, i) {
  const t = found[i];
  if (t.kind > GIVEN || t.strong) return true;
  const supports = t.capital
    ? (o) => o.strong || o.kind === SURNAME || o.kind === INITIAL || sharesPerson(t, o)
    : (o) => (o.strong && o.kind === KNOWN) || sharesPerson(t, o);
  const prev = found[i - 1];
  const next = found[i + 1];
  return (prev && adjacent(text, prev, t) && supports(prev)) || (next && adjacent(text, t, next) && supports(next));
}

// Splits a run of adjacent name words where it passes from one person to another.
function people(run) {
  const groups = [];
  let group = { tokens: [], ids: null };
  for (const t of run) {
    if (t.kind === KNOWN) {
      if (group.ids === null) group.ids = t.ids;
      else {
        const both = intersect(group.ids, t.ids);
        if (both.length === 0) {
          groups.push(group);
          group = { tokens: [], ids: t.ids };
        } else group.ids = both;
      }
    }
    group.tokens.push(t);
  }
  groups.push(group);
  return groups;
}

// The stem a surname-like word shares with its other case forms.
const surnameStem = (norm) => norm.replace(/(?:а|у|ым|ом|е|ой|ы|ых|ыми|ий|ого|ому|им|ая|ую|ие|их|ими|ем)$/, '');

// The spans to replace, in text order: runs of adjacent name words, split
// where they pass from one person to another. A surname seen beside a first
// name ("Артём Лебедев") is a name elsewhere in the text too ("Лебедев ушёл").
function replacements(matcher, text, found) {
  const tokens = found.filter((_, i) => accepted(text, found, i));
  const spans = [];
  const learned = new Set();
  const masked = new Set();
  let i = 0;
  while (i < tokens.length) {
    let j = i + 1;
    while (j < tokens.length && adjacent(text, tokens[j - 1], tokens[j])) j += 1;
    for (const group of people(tokens.slice(i, j))) {
      const kinds = new Set(group.tokens.map((t) => t.kind));
      if (!(kinds.has(KNOWN) || kinds.has(GIVEN) || (kinds.has(SURNAME) && kinds.has(INITIAL)))) continue;
      const first = group.tokens[0];
      const last = group.tokens[group.tokens.length - 1];
      spans.push({ start: first.start, end: last.end, marker: markerOf(matcher, group.ids) });
      for (const t of group.tokens) {
        masked.add(t);
        if (t.kind === SURNAME) learned.add(surnameStem(t.norm));
      }
    }
    i = j;
  }
  if (learned.size === 0) return spans;
  const alone = tokens.filter((t) => t.kind === SURNAME && !masked.has(t) && learned.has(surnameStem(t.norm)));
  if (alone.length === 0) return spans;
  for (const t of alone) spans.push({ start: t.start, end: t.end, marker: matcher.defaultMarker });
  return spans.sort((a, b) => a.start - b.start);
}

function redactWords(matcher, text) {
  const found = candidates(matcher, text);
  if (found.length === 0) return { text, hits: 0 };
  const spans = replacements(matcher, text, found);
  if (spans.length === 0) return { text, hits: 0 };
  let out = '';
  let last = 0;
  for (const span of spans) {
    out += text.slice(last, span.start) + span.marker;
    last = span.end;
  }
  return { text: out + text.slice(last), hits: spans.length };
}

export function redactNames(matcher, text) {
  if (typeof text !== 'string' || text === '') return { text: text ?? '', hits: 0 };
  const m = matcher ?? emptyMatcher;
  let source = text;
  if (COMBINING.test(source)) source = source.normalize('NFC');
  if (INVISIBLE.test(source)) source = source.replace(new RegExp(INVISIBLE.source, 'g'), '');
  const dated = redactDates(m.birthDates, source);
  const named = redactWords(m, dated.text);
  const hits = dated.hits + named.hits;
  return { text: hits ? named.text : text, hits };
}

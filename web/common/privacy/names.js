// Finds people's names in free text and replaces them with markers: the
// people the matcher knows (knownNames.js: their names' forms and the
// lookups among them), contacts that hold a known name (nameContacts.js),
// what the words around a name say of it (plainText.js), and here the
// reading of a text's words: which are names, whose, and which marker each
// run of them gets.
//
//   const matcher = createPersonMatcher();
//   addPerson(matcher, key, { names, marker, birthDates, child });
//   removePerson(matcher, key);
//   const { text, hits } = redactNames(matcher, source, options);
//
// (`buildPersonMatcher(people)` makes one from a list, each person its own.)
// Every entry of `names` is a full name ("Журавлёва Василиса Сергеевна",
// "Василиса Журавлёва") or a part of it; any of its words is found in any
// grammatical case, letter case and ё/е ignored, and a first name also in
// its everyday forms (Вася, Васенька) written with a capital. Adjacent parts
// of one person's name (surname, first name, patronymic, initials "В. С.")
// become one marker. Letters are any Unicode letters with their marks.
// Birth dates of known people ("YYYY-MM-DD", "29.02.2012", …) become
// "[Дата рождения]" in every written form.
//
// People the profile does not know are found by the dictionary of names
// (nameDictionary.js, loaded after unlock; without it only surname shapes
// beside a first name and the kinship rule count): a capitalised first
// name, patronymic or surname, a surname-shaped word beside a first name or
// initials (and that surname anywhere else in the text), and a capitalised
// word after a kinship word ("мама Гульназ"). What is plainly nobody stays:
// a name after a street word or "имени" ("улица Гагарина", "Лицей имени
// Пушкина"), a well-known author or theorist (famousPeople.js) unless the
// profile holds such a person, and a word that is also an ordinary word
// ("Вера в себя", "Роман в библиотеке") alone at a sentence's start, unless
// it is a known child's name.
//
// Markers (numbering.js): each person of the text gets one marker of their
// own: a known person the marker of their role and number, or the next
// number of that role when another has it; people without a role and
// unknown names "[Имя №1]", "[Имя №2]", …; a word shared by several known
// people stands for none of them ("[Имя]", or "[Фамилия]" for a surname).
// Markers already in the text are kept and their numbers taken.
//
// Options of redactNames: `numbering` (shared by the texts of one request),
// `keepOwnMarkers` (known people always keep their markers: a case's notes),
// `only` ("known" or "unknown": replace only runs with or without a known
// person, for callers that run other rules in between), `birthDateWords`
// (a full date beside "родилась", "г. р." … is a birth date whoever it
// belongs to), `addresses` (addresses become "[Адрес]" before names are
// looked for in them), `unknownNames` (default true).
import { ADDRESS_MARKER, addressSpans } from './addresses.js';
import { birthWordsAt, writtenDates } from './dates.js';
import { emptyMatcher, knownParts, union } from './knownNames.js';
import { capitalAt, fold, isCyrillic, isLetterAt, isRussian, withoutApostrophes, wordEnd } from './letters.js';
import { BIRTH_DATE_MARKER, EMAIL_MARKER, NAME_MARKER } from './markers.js';
import { nameDictionary, nameDictionaryGeneration } from './nameDictionary.js';
import { PATRONYMIC, SURNAME_LIKE } from './nameForms.js';
import { createNumbering } from './numbering.js';
import { contactsIn, hasContactHint } from './nameContacts.js';
import { isOrdinaryNameWord } from './ordinaryNames.js';
import { readsAsPersonAfter, titleSpans } from './plainText.js';

export { addPerson, buildPersonMatcher, createPersonMatcher, emptyMatcher, lookupKeys, removePerson, wordKeys, wordsChanged } from './knownNames.js';
export { BIRTH_DATE_MARKER, NAME_MARKER };

// Whether a word is shaped like a surname or a patronymic (Миннахметова,
// Ринатовна): words of a title or a label count as a name so.
export function hasNameShape(word) {
  const w = fold(word);
  return isRussian(w) && w.length >= 5 && (SURNAME_LIKE.test(w) || PATRONYMIC.test(w)) && !NOT_SURNAMES.has(w);
}
export const SURNAME_MARKER = '[Фамилия]';

// Capitalised words of surname shapes that are no surnames.
const NOT_SURNAMES = new Set('русский русская русского русскому русским русском русскую русские русских'.split(' '));
// Latin letters that look like Cyrillic ones, for words typed in a mix of both.
const LOOKALIKE_LATIN = 'AaBCcEeHKkMmOoPpTXxYyËë';
const LOOKALIKE_CYRILLIC = 'АаВСсЕеНКкМмОоРрТХхУуЁё';
const MIXED_TEXT = /[A-Za-zËë][А-Яа-яЁё]|[А-Яа-яЁё][A-Za-zËë]/;
const MIXED_WORD = /[a-zë]/;
const LATIN_LOOKALIKE = /[AaBCcEeHKkMmOoPpTXxYyËë]/g;
// Markers the page writes; their words are never names.
const GENERIC_MARKER = /^\[(?:[\p{L}\p{M}_ /]+ №\d+|Имя|Фамилия|Телефон|Email|Документ|Организация|Адрес|Дата рождения)\]$/u;
// What may stand between a sentence's start and its first word. A table
// cell, a field after "|" or "·" and a quoted title («Тема») start afresh too.
const OPENERS = new Set([' ', '\u00a0', '(', '—', '–', '-', '*', '•']);
const ENDERS = new Set(['.', '!', '?', '…', '\n', '\r', '\t', '|', '·', '«', '"', '„', '“', "'", ':']);
// Marks that split a word without showing: combining marks are composed,
// soft hyphens and zero-width characters dropped.
const COMBINING = /\p{M}/u;
// Combining marks of Latin and Cyrillic letters and the invisible ones (a
// quick look before the whole text is normalised).
const UNUSUAL = /[\u0300-\u036f\u0483-\u0489\u00ad\u200b-\u200d\u2060\ufeff\u0400\u0450\u040d\u045d]/;
// Stress marks on Russian letters (Васи́лиса, Ѐва), which a teaching text
// writes and a name never holds.
const STRESSED = /([\u0400-\u04ff])[\u0300\u0301]/g;
const STRESSED_LETTERS = { '\u0400': 'Е', '\u0450': 'е', '\u040d': 'И', '\u045d': 'и' };
const STRESSED_LETTER = /[\u0400\u0450\u040d\u045d]/;
const STRESSED_LETTERS_ALL = /[\u0400\u0450\u040d\u045d]/g;
const INVISIBLE = /[\u00ad\u200b-\u200d\u2060\ufeff]/;
const INVISIBLE_ALL = /[\u00ad\u200b-\u200d\u2060\ufeff]/g;
const GAP = /^[ \t\u00a0]*$/;
const PLACE_GAP = /^[ \t\u00a0.]*$/;

// ------------------------------------------------------------------ scanning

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

// Token kinds.
const KNOWN = 1; // a word of a known person's name
const GIVEN = 2; // a first name of the dictionary
const PATR = 3; // a patronymic
const SURNAME = 4; // a surname of the dictionary
const SHAPE = 5; // a capitalised word shaped like a surname
const INITIAL = 6; // "В."
const KIN = 7; // a capitalised word after a kinship word

// Readings of the capitalised words seen lately: notes repeat their words.
const READINGS_KEPT = 20000;
let readings = { dictionary: null, map: new Map() };

// A dictionary reading of an unknown capitalised word: {kind, lemma}, or null.
function unknownReading(dictionary, norm) {
  if (!dictionary) return null;
  if (readings.dictionary !== dictionary || readings.map.size > READINGS_KEPT) readings = { dictionary, map: new Map() };
  let reading = readings.map.get(norm);
  if (reading === undefined) {
    reading = readWord(dictionary, norm);
    readings.map.set(norm, reading);
  }
  return reading;
}

// Endings of everyday forms, and the name's own endings that replace them
// (Настенька: Настя, Тимурчик: Тимур, Ниночка: Нина). Not the plain "-ка"
// and "-ик", which end too many ordinary words (Методика); the dictionary
// holds the everyday names made so (Сенька, Нинка).
const EVERYDAY_ENDINGS = ['енька', 'онька', 'ечка', 'очка', 'ушка', 'юшка', 'чик', 'уля', 'уся', 'юля', 'юся', 'уня'];
const NAME_ENDINGS = ['я', 'а', ''];

// A first name of the dictionary that an everyday form not in it is made from.
function everydayBase(dictionary, norm) {
  for (const ending of EVERYDAY_ENDINGS) {
    if (!norm.endsWith(ending) || norm.length - ending.length < 3) continue;
    const root = norm.slice(0, -ending.length);
    for (const e of NAME_ENDINGS) {
      const lemma = root + e;
      if (dictionary.parse(lemma).some((r) => r.kind === 'given' && r.lemma === lemma)) return lemma;
    }
  }
  return null;
}

function readWord(dictionary, norm) {
  if (!isRussian(norm)) return null;
  const readings = dictionary.parse(norm);
  if (readings.length === 0) {
    // A case form of an everyday name: its nominative's base.
    for (const cut of ['', 'и', 'е', 'у', 'ой', 'ей', 'ы', 'а', 'ом', 'ем']) {
      if (cut && !norm.endsWith(cut)) continue;
      const stem = norm.slice(0, norm.length - cut.length);
      for (const nominative of cut === '' ? [stem] : [`${stem}а`, `${stem}я`, stem]) {
        const base = everydayBase(dictionary, nominative);
        if (base) return { kind: GIVEN, lemma: base };
      }
    }
    return null;
  }
  // A nominative reading first (Лев is Лев, not a form of Лёва).
  const pick = (kind) => readings.find((r) => r.kind === kind && r.lemma === norm) ?? readings.find((r) => r.kind === kind);
  const surname = pick('surname');
  const given = pick('given');
  const patronymic = pick('patronymic');
  if (surname && surname.lemma === norm && (!given || given.lemma !== norm)) return { kind: SURNAME, lemma: surname.lemma };
  if (given) return { kind: GIVEN, lemma: given.lemma };
  if (patronymic) return { kind: PATR, lemma: patronymic.lemma };
  return { kind: SURNAME, lemma: surname.lemma };
}

const isOrdinary = (dictionary, norm) => isOrdinaryNameWord(norm) || (dictionary ? dictionary.isCommon(norm) : false);

// The end of the page's marker whose first word starts at `at`, or -1.
function markerEnd(m, text, at, end) {
  if (text.charCodeAt(at - 1) !== 91) return -1; // "["
  const close = text.indexOf(']', end);
  if (close < 0 || close - at >= 60) return -1;
  const marker = text.slice(at - 1, close + 1);
  return m.markerTexts.has(marker) || GENERIC_MARKER.test(marker) ? close + 1 : -1;
}

// The name-like words of the text in order, each with its place among all
// words (n) and what stands before it.
function candidates(m, text, dictionary, skip) {
  const lowered = text.toLowerCase();
  const folded = lowered.length === text.length ? lowered.replaceAll('ё', 'е') : null;
  const mixed = MIXED_TEXT.test(text);
  const unknown = m.unknownNames;
  const found = [];
  let n = 0;
  let i = 0;
  // The word before: its place, end and folded form.
  let prevN = 0;
  let prevEnd = 0;
  let prevNorm = null;
  let placeN = -1; // the last word of a street name or "имени …" run
  let s = 0; // next span of `skip` (addresses)
  while (i < text.length) {
    const c = text.charCodeAt(i);
    // Spaces, digits and punctuation of ASCII first, without the letter tables.
    if (c < 128 ? !((c >= 97 && c <= 122) || (c >= 65 && c <= 90)) : !isLetterAt(text, i)) {
      i += 1;
      continue;
    }
    while (skip && s < skip.length && skip[s].end <= i) s += 1;
    if (skip && s < skip.length && skip[s].start <= i) {
      i = skip[s].end;
      continue;
    }
    const start = i;
    const end = wordEnd(text, start);
    i = end;
    n += 1;
    if (start > 0 && text.charCodeAt(start - 1) === 91) {
      const close = markerEnd(m, text, start, end);
      if (close > 0) {
        i = close;
        prevNorm = null;
        continue;
      }
    }
    let norm = withoutApostrophes(folded ? folded.slice(start, end) : fold(text.slice(start, end)));
    const beforeN = prevN;
    const beforeEnd = prevEnd;
    const beforeNorm = prevNorm;
    prevN = n;
    prevEnd = end;
    prevNorm = norm;
    if (end - start === 1) {
      // A letter glued to a number ("3В.") is a class, no initial.
      const afterDigit = start > 0 && /\d/.test(text[start - 1]);
      if (text[end] === '.' && !afterDigit && capitalAt(text, start) && isCyrillic(text[start])) {
        found.push({ start, end: end + 1, n, kind: INITIAL, ids: null, capital: true, strong: false, norm });
        if (placeN === n - 1) placeN = n;
        prevEnd = end + 1;
      }
      continue;
    }
    let capital = capitalAt(text, start);
    if (mixed && isCyrillic(norm) && MIXED_WORD.test(norm)) {
      const cyrillic = text.slice(start, end).replace(LATIN_LOOKALIKE, (ch) => LOOKALIKE_CYRILLIC[LOOKALIKE_LATIN.indexOf(ch)]);
      norm = fold(cyrillic);
      capital = capitalAt(cyrillic, 0);
    }
    // "ИИ" and "AI" (the assistant) are never a name.
    if ((norm === 'ии' || norm === 'ai') && allCapsAt(text, start, end)) continue;
    const parts = knownParts(m, norm, capital);
    if (!capital && !parts) continue;
    const follows = beforeNorm !== null && beforeN === n - 1;
    const afterPlace =
      capital && dictionary !== null && follows && (placeN === beforeN || dictionary.isPlaceWord(beforeNorm)) && PLACE_GAP.test(text.slice(beforeEnd, start));
    if (afterPlace) placeN = n;
    if (parts) {
      const ids = union(parts);
      if (ids.length > 0) {
        found.push({ start, end, n, kind: KNOWN, ids, parts, capital, norm, text, dictionary });
        continue;
      }
    }
    if (!capital || !unknown) continue;
    const afterKin = dictionary !== null && follows && dictionary.isKinshipWord(beforeNorm) && GAP.test(text.slice(beforeEnd, start));
    const reading = unknownReading(dictionary, norm);
    let kind = reading?.kind ?? 0;
    if (!kind && PATRONYMIC.test(norm) && norm.length >= 7 && isCyrillic(norm)) kind = PATR;
    if (!kind && norm.length >= 5 && SURNAME_LIKE.test(norm) && !NOT_SURNAMES.has(norm)) kind = SHAPE;
    if (!kind && dictionary?.famousSurnameOfForm(norm)) kind = SHAPE;
    if (afterKin && kind !== SURNAME && kind !== SHAPE) kind = KIN;
    if (!kind) continue;
    const lemma = reading?.lemma ?? norm;
    const famous =
      dictionary && kind !== KIN ? (dictionary.famousPeopleOf(lemma) ?? dictionary.famousPeopleOf(dictionary.famousSurnameOfForm(norm) ?? '')) : null;
    found.push({ start, end, n, kind, ids: null, capital, norm, lemma, famous, place: afterPlace, afterKin, text, dictionary });
  }
  found.forEach((t, i) => {
    t.found = found;
    t.at = i;
  });
  return found;
}

const adjacent = (text, a, b) => b.n === a.n + 1 && GAP.test(text.slice(a.end, b.start));

function sharesPerson(a, b) {
  return a.kind === KNOWN && b.kind === KNOWN && intersect(a.ids, b.ids).length > 0;
}

const allCapsAt = (text, start, end) => text.slice(start, end) === text.slice(start, end).toUpperCase();
const allCaps = (t) => t.end - t.start > 1 && capitalAt(t.text, t.start + 1) && t.text[t.start + 1] !== t.text[t.start + 1].toLowerCase();

// Whether a token is a name by itself, without a neighbour to support it.
function strongAlone(m, t) {
  if (t.strong !== undefined) return t.strong;
  let strong;
  // A patronymic alone ("Олегович пришёл") names nobody.
  if (t.kind === INITIAL || t.kind === SHAPE || t.kind === PATR) strong = false;
  else if (t.kind === KIN) strong = true;
  else if (t.kind !== KNOWN && t.place) strong = false;
  else {
    const ordinary = isOrdinary(t.dictionary, t.norm);
    if (!ordinary) strong = t.kind === KNOWN || t.capital;
    else if (!t.capital || allCaps(t)) strong = false;
    else if (t.afterKin) strong = true;
    else if (!atSentenceStart(t.text, t.start)) strong = true;
    // At a sentence's start a known surname is a name; a known first name
    // that is also an ordinary word only when it is a child's and the text
    // reads as that child's ("Вера пришла", not "Вера в себя растёт").
    else strong = t.kind === KNOWN && (t.parts.every((p) => p.kind === 'surname') || (t.ids.some((id) => m.byId[id]?.child) && readsAsPerson(t)));
  }
  t.strong = strong;
  return strong;
}

// Whether the words around a word at a sentence's start read as a person's:
// a verb of the past agreeing with a name, or one of the present, right
// after it (the next word, or the one after a short word: "Лев сегодня
// пришёл"); a class in its sentence ("6А", "в 3 классе"); or the same
// person named nearby by another form of the word (Льва, Лёвой) or
// mid-sentence.
function readsAsPerson(t) {
  const { text } = t;
  if (readsAsPersonAfter(text, t.end)) return true;
  // Among the name-like words nearby (a note's few sentences).
  const found = t.found ?? [];
  for (let i = Math.max(0, t.at - NEARBY); i < Math.min(found.length, t.at + NEARBY); i += 1) {
    const o = found[i];
    if (o === t || o.kind !== KNOWN || !o.capital || (o.norm === t.norm && atSentenceStart(text, o.start))) continue;
    // Another form of the same word of a name (Льва of Лев, Верочка of Вера).
    if (o.parts.some((p) => t.parts.includes(p))) return true;
  }
  return false;
}
const NEARBY = 40;

// A word that is a name only with a neighbour counts when a neighbour is a
// name for sure; written in lower case, only when that is a part of the same
// known person.
function accepted(m, text, found, i) {
  const t = found[i];
  if (strongAlone(m, t)) return true;
  if (t.kind === SHAPE || t.kind === INITIAL || t.kind === PATR) return true; // judged by their run
  if (t.kind !== KNOWN && t.place) return false;
  const supports = t.capital
    ? (o) => (o.kind !== INITIAL && o.kind !== SHAPE && strongAlone(m, o)) || o.kind === SHAPE || o.kind === INITIAL || sharesPerson(t, o)
    : (o) => (o.kind === KNOWN && strongAlone(m, o)) || sharesPerson(t, o);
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

// A run of unknown words that names a well-known author or theorist: their
// surname, alone or with their own first name, patronymic or initials.
// Their first name may be a known person's too ("Лев Выготский" beside a
// known Лев), and a first name that is also a noun an author's name
// follows is that noun ("Роман Толстого", "Слава Пушкина").
const NOUNS_BEFORE_AUTHORS = new Set(
  'роман романа роману романом романе слава славы славе славу славой вера веры любовь любви надежда надежды мир мира'.split(' '),
);
function famousRun(tokens) {
  const surname = tokens.find((t) => t.famous && t.kind !== KNOWN);
  if (!surname) return false;
  const { dictionary } = surname;
  const fits = dictionary.fitsFamous;
  // A patronymic's reading is the father's name (Семёновича: семен), the
  // list holds the patronymic (семенович): they fit where the list's reads so.
  const fitsPatronymic = (father) =>
    surname.famous.some((parts) => parts.some((part) => dictionary.parse(part).some((r) => r.kind === 'patronymic' && r.lemma === father)));
  // Any reading of the word as a first name or patronymic (Карла: Карл).
  const fitsName = (t) =>
    (t.lemma && fits(surname.famous, t.lemma, false)) ||
    dictionary
      .parse(t.norm)
      .some(
        (r) =>
          (r.kind === 'given' || r.kind === 'patronymic') && (fits(surname.famous, r.lemma, false) || (r.kind === 'patronymic' && fitsPatronymic(r.lemma))),
      );
  return tokens.every(
    (t) =>
      t === surname ||
      (t.kind === INITIAL
        ? fits(surname.famous, t.norm, true)
        : t.kind === KNOWN
          ? t.parts.every((p) => p.kind === 'given') && fitsName(t)
          : (t.kind === GIVEN || t.kind === PATR) && (fitsName(t) || NOUNS_BEFORE_AUTHORS.has(t.norm))),
  );
}

// A run inside a title passes unless it names a known person by a surname
// or by more than a first name.
function titleRun(group, titles) {
  if (!titles) return false;
  const first = group.tokens[0];
  const last = group.tokens[group.tokens.length - 1];
  if (!titles.some((s) => s.start <= first.start && last.end <= s.end)) return false;
  const known = group.tokens.filter((t) => t.kind === KNOWN);
  return known.length <= 1 && group.tokens.length <= 2 && known.every((t) => t.parts.every((p) => p.kind === 'given'));
}

// Unknown people by what their words share: a first name's lemma or a
// surname's stem; a run holding both joins them into one person.
function unknownKey(state, tokens) {
  const keys = [];
  for (const t of tokens) {
    if (t.kind === GIVEN || t.kind === KIN) keys.push(`g:${t.lemma}`);
    else if (t.kind === SURNAME || t.kind === SHAPE) keys.push(`s:${surnameStem(t.lemma === t.norm ? t.norm : t.lemma)}`);
    else if (t.kind === PATR) keys.push(`p:${t.lemma}`);
  }
  let key = keys.map((k) => state.joined.get(k)).find(Boolean);
  if (!key) key = keys[0] ?? `t:${tokens[0].norm}`;
  for (const k of keys) if (!state.joined.has(k)) state.joined.set(k, key);
  return key;
}

function groupMarker(m, group, numbering, keepOwn) {
  if (group.ids.length === 1) {
    const p = m.byId[group.ids[0]];
    if (!p.generic && keepOwn) return p.marker;
    return numbering.markerOf(`k:${p.key}`, p.generic ? null : p.marker);
  }
  const known = group.tokens.filter((t) => t.kind === KNOWN);
  const surnames = known.length > 0 && known.every((t) => t.parts.every((p) => p.kind === 'surname'));
  return surnames ? SURNAME_MARKER : NAME_MARKER;
}

// The spans to replace, in text order.
function replacements(m, text, found, { numbering, keepOwn, only, titles }) {
  const tokens = found.filter((_, i) => accepted(m, text, found, i));
  const spans = [];
  const learned = new Set();
  const masked = new Set();
  const state = { joined: new Map() };
  let i = 0;
  while (i < tokens.length) {
    let j = i + 1;
    while (j < tokens.length && adjacent(text, tokens[j - 1], tokens[j])) j += 1;
    for (const group of people(tokens.slice(i, j))) {
      const kinds = new Set(group.tokens.map((t) => t.kind));
      const isKnown = kinds.has(KNOWN);
      const named = isKnown || kinds.has(GIVEN) || kinds.has(KIN) || kinds.has(SURNAME) || (kinds.has(SHAPE) && (kinds.has(INITIAL) || kinds.has(PATR)));
      if (!named) continue;
      if (famousRun(group.tokens) || titleRun(group, titles)) continue;
      if ((only === 'known' && !isKnown) || (only === 'unknown' && isKnown)) continue;
      // A known surname beside a first name that is none of its people's
      // ("Игорь Петрович Соколов" beside a known Кирилл Соколов) is someone else.
      const stranger =
        isKnown && (kinds.has(GIVEN) || kinds.has(KIN)) && group.tokens.every((t) => t.kind !== KNOWN || t.parts.every((p) => p.kind === 'surname'));
      const marker = isKnown && !stranger ? groupMarker(m, group, numbering, keepOwn) : numbering.markerOf(`u:${unknownKey(state, group.tokens)}`, null);
      spans.push({ start: group.tokens[0].start, end: group.tokens[group.tokens.length - 1].end, marker });
      for (const t of group.tokens) {
        masked.add(t);
        if (t.kind === SHAPE) learned.add(surnameStem(t.norm));
      }
    }
    i = j;
  }
  if (learned.size === 0 || only === 'known') return spans;
  const alone = tokens.filter((t) => t.kind === SHAPE && !masked.has(t) && !t.place && !t.famous && learned.has(surnameStem(t.norm)));
  if (alone.length === 0) return spans;
  for (const t of alone) spans.push({ start: t.start, end: t.end, marker: numbering.markerOf(`u:${unknownKey(state, [t])}`, null) });
  return spans.sort((a, b) => a.start - b.start);
}

// Birth dates: a known person's in any written form, and (birthDateWords)
// any full date the words beside it call a birth date.
function dateSpans(m, text, birthDateWords) {
  if (m.birthDates.size === 0 && !birthDateWords) return [];
  const spans = [];
  for (const date of writtenDates(text)) {
    if (date.dates.some((iso) => m.birthDates.has(iso))) spans.push({ start: date.start, end: date.end, marker: BIRTH_DATE_MARKER });
    // "12.04.2014 г. р.": the words after the date stay.
    else if (birthDateWords) {
      const words = birthWordsAt(text, date);
      if (words) spans.push({ start: date.start, end: words === 'after' ? date.numericEnd : date.end, marker: BIRTH_DATE_MARKER });
    }
  }
  return spans;
}

// E-mail addresses, links and @handles (nameContacts.js) that hold a known
// person's name part of four letters or more, in any spelling and letter
// case, go whole: an address as "[Email]", a link or a handle as the
// person's marker.
const MIN_CONTACT_PART = 4;

// The known parts a run of letters of a contact holds: itself, or two
// pieces it may be glued from (ulyanaberestova).
function contactParts(m, run) {
  const norm = fold(run);
  if (norm.length < MIN_CONTACT_PART) return null;
  const whole = knownParts(m, norm, true);
  if (whole?.length) return whole;
  for (let i = MIN_CONTACT_PART; i <= norm.length - MIN_CONTACT_PART; i += 1) {
    const hit = knownParts(m, norm.slice(0, i), true) ?? knownParts(m, norm.slice(i), true);
    if (hit?.length) return hit;
  }
  return null;
}

function contactSpans(m, text, numbering, keepOwn) {
  if (!hasContactHint(text)) return [];
  const spans = [];
  let last = 0;
  for (const c of contactsIn(text)) {
    if (c.start < last) continue;
    let parts = null;
    for (const run of c.hold.match(/[\p{L}\p{M}]+/gu) ?? []) {
      parts = contactParts(m, run);
      if (parts) break;
    }
    const ids = parts ? union(parts) : [];
    if (ids.length === 0) continue;
    const marker = c.kind === 'email' ? EMAIL_MARKER : groupMarker(m, { ids, tokens: [] }, numbering, keepOwn);
    spans.push({ start: c.start, end: c.end, marker });
    last = c.end;
  }
  return spans;
}

function applySpans(text, spans) {
  let out = '';
  let last = 0;
  for (const span of spans) {
    if (span.start < last) continue;
    out += text.slice(last, span.start) + span.marker;
    last = span.end;
  }
  return out + text.slice(last);
}

// Addresses that hold no known person's name; a known name inside one wins.
function addressesWithoutKnown(m, text, spans) {
  if (spans.length === 0) return spans;
  const known = candidates(m, text, null, null).filter((t) => t.kind === KNOWN);
  return spans.filter((s) => !known.some((t) => t.start >= s.start && t.end <= s.end));
}

// A word that a hyphen at a line end splits ("Бересто-\nву", as text copied
// from a document comes): read as the one word it is.
const LINE_SPLIT = /(\p{L})-[ \t]*\r?\n[ \t]*(?=\p{Ll})/gu;

function cleanSource(text) {
  let source = text;
  if (/-[ \t]*\r?\n/.test(text)) source = source.replace(LINE_SPLIT, '$1');
  if (!UNUSUAL.test(source)) return source;
  if (COMBINING.test(source)) source = source.normalize('NFC').replace(STRESSED, '$1');
  if (STRESSED_LETTER.test(source)) source = source.replace(STRESSED_LETTERS_ALL, (ch) => STRESSED_LETTERS[ch]);
  if (INVISIBLE.test(source)) source = source.replace(INVISIBLE_ALL, '');
  return source;
}

// A name glued to the next, as file names and handles write them
// ("ВасилисаЖуравлёва", "ZhuravlevaVasilisa.docx"): a word with a capital
// after a small letter is read as its pieces, spaced, when every piece is a
// word of a known name; any other such word (YouTube, iPhone) stays whole.
const GLUED = /\p{Ll}\p{M}*\p{Lu}/u;
const GLUED_WORD = /[\p{L}\p{M}]+/gu;
const GLUE_POINT = /(?<=\p{Ll}\p{M}*)(?=\p{Lu})/u;

// The pieces of a glued word, spaced, or null when one is no word of a known name.
function gluedPieces(m, word) {
  const pieces = word.split(GLUE_POINT);
  if (pieces.some((piece) => piece.length < 2)) return null;
  return pieces.every((piece) => knownParts(m, fold(piece), true)?.length) ? pieces.join(' ') : null;
}

function splitGluedNames(m, text) {
  if (!GLUED.test(text)) return text;
  return text.replace(GLUED_WORD, (word) => (GLUED.test(word) ? (gluedPieces(m, word) ?? word) : word));
}

// A name written letter by letter ("В а с и л и с а"): a run of four
// letters or more, each alone between single spaces, is read as the word
// they spell when that is a known name's word (or known names glued).
const SPACED = /(?<![\p{L}\p{M}])(?:\p{L}\p{M}* ){3,}\p{L}\p{M}*(?![\p{L}\p{M}])/gu;
const SPACED_ANY = /(?<![\p{L}\p{M}])(?:\p{L}\p{M}* ){3,}\p{L}\p{M}*(?![\p{L}\p{M}])/u;

// The word a run of letters spells, or the known names glued in it, if
// they are a known name's words; else null.
function spelt(m, letters) {
  const word = letters.join('');
  if (knownParts(m, fold(word), capitalAt(word, 0))?.length) return word;
  return GLUED.test(word) ? gluedPieces(m, word) : null;
}

// The run's letters with each stretch that spells a name joined, longest
// first (a preposition or a conjunction of one letter may stand beside it:
// "с В а с и л и с о й и Т и м о ф е е м"). A stretch is at most as long
// as names glued together are; a longer run than a few names is left.
const LONGEST_SPELT = 40;
const LONGEST_SPACED_RUN = 200;

function joinLetters(m, letters) {
  for (let length = Math.min(letters.length, LONGEST_SPELT); length >= 4; length -= 1) {
    for (let from = 0; from + length <= letters.length; from += 1) {
      const name = spelt(m, letters.slice(from, from + length));
      if (name) return [...joinLetters(m, letters.slice(0, from)), name, ...joinLetters(m, letters.slice(from + length))];
    }
  }
  return letters;
}

const joinSpacedRun = (m, run) => (run.length > 2 * LONGEST_SPACED_RUN ? run : joinLetters(m, run.split(' ')).join(' '));

function joinSpacedNames(m, text) {
  if (!SPACED_ANY.test(text)) return text;
  return text.replace(SPACED, (run) => joinSpacedRun(m, run));
}

export function redactNames(matcher, text, options = {}) {
  if (typeof text !== 'string' || text === '') return { text: text ?? '', hits: 0 };
  const m = matcher ?? emptyMatcher;
  const numbering = options.numbering ?? createNumbering([text], { keepOwn: options.keepOwnMarkers });
  const dictionary = m.unknownNames ? nameDictionary() : null;
  // Known names spelt apart or glued are read whole in the passes that mask
  // known names; the pass for unknown names alone leaves the text as it is.
  let source = cleanSource(text);
  if (options.only !== 'unknown') source = splitGluedNames(m, joinSpacedNames(m, source));
  let hits = 0;
  const contacts = options.only === 'unknown' || (m.persons.size === 0 && !m.onWord) ? [] : contactSpans(m, source, numbering, options.keepOwnMarkers);
  if (contacts.length > 0) {
    source = applySpans(source, contacts);
    hits += contacts.length;
  }
  const dates = options.only === 'unknown' ? [] : dateSpans(m, source, options.birthDateWords);
  if (dates.length > 0) {
    source = applySpans(source, dates);
    hits += dates.length;
  }
  let skip = null;
  if (options.addresses) {
    skip = addressesWithoutKnown(m, source, addressSpans(source));
    if (skip.length > 0) {
      source = applySpans(
        source,
        skip.map((s) => ({ ...s, marker: ADDRESS_MARKER })),
      );
      hits += skip.length;
      skip = null;
    }
  }
  const found = candidates(m, source, dictionary, skip);
  const titles = found.length > 0 ? titleSpans(source, dictionary) : null;
  const spans = found.length > 0 ? replacements(m, source, found, { numbering, keepOwn: options.keepOwnMarkers, only: options.only, titles }) : [];
  if (spans.length > 0) {
    source = applySpans(source, spans);
    hits += spans.length;
  }
  return { text: hits ? source : text, hits };
}

// Whether a matcher was built before the dictionary of names arrived.
export function isStale(matcher) {
  return matcher.generation !== nameDictionaryGeneration();
}

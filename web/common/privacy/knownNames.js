// The people a person matcher knows (names.js reads texts with it): each
// word of a known name is a "part" shared by everyone whose name holds it,
// entered once with its forms (every case, the everyday forms written with a
// capital, the parts of a hyphenated word, the spellings in the other
// alphabet), and the lookups of a text's word among them. Also the keys
// under which a caller files people it has not entered yet (wordKeys,
// lookupKeys).
import { isoDates } from './dates.js';
import { nameRoots } from './everydayForms.js';
import { cyrillicSpellings, latinKey, latinSpellings } from './latinNames.js';
import { cleanWord, fold, isCyrillic, isRussian } from './letters.js';
import { BIRTH_DATE_MARKER, NAME_MARKER } from './markers.js';
import { nameDictionary, nameDictionaryGeneration } from './nameDictionary.js';
import { MIN_STEM, SURNAME_LIKE, formsOfNameWord, kindOfNameWord, stemOf } from './nameForms.js';

// Case endings cut from a capitalised word before its stem is looked up.
const CASE_ENDINGS = new Set('а я ы и е у ю о ой ей ом ем ым им ою ею ого его ому ему ых их ыми ими ами ями ах ях ью ую юю ая яя ое ее ие ые'.split(' '));
// Particles of names that name nobody alone.
const NAME_PARTICLES = new Set('фон де ди да дель ван дер ибн бен бин оглы оглу кызы гызы ла ле дю аль эль'.split(' '));
// Role labels of the people written about as children.
const CHILD_LABELS = /^\[(?:Ученик|Клиент) №\d+\]$/;
// The length from which a first name's Latin spelling counts in any letter case.
const LATIN_ANY_CASE = 5;
// Words looked up lately that the matcher keeps (notes repeat their words).
const KEPT_WORDS = 20000;

// A matcher that changes person by person: each word of a name is a "part"
// shared by everyone whose name holds it, with its forms entered once.
export function createPersonMatcher(options = {}) {
  return {
    persons: new Map(), // key -> person
    byId: [], // id -> person
    parts: new Map(), // part key -> part
    forms: new Map(), // folded form -> parts (any letter case)
    capitalForms: new Map(), // folded form -> parts (written with a capital)
    stems: new Map(), // folded stem -> parts
    lazyStems: new Map(), // folded stem -> parts whose forms are not made yet
    lazyMissed: new Set(), // words no surname of lazyStems may be a form of
    wordParts: new Map(), // a word as written -> its part (null: no name's word)
    nameParts: new Map(), // a name as written -> the parts of its words
    compoundParts: new Map(), // parts of hyphenated names -> parts
    latinPending: new Map(), // spelling key -> [part, word, …] whose Latin spellings are not made yet
    birthDates: options.birthDates ?? new Map(), // ISO date -> count (or the caller's)
    onWord: options.onWord ?? null, // told of each word looked up (see wordKeys)
    asked: new Set(), // words onWord was told of
    markerTexts: new Map([
      [NAME_MARKER, 1],
      [BIRTH_DATE_MARKER, 1],
    ]),
    defaultMarker: options.defaultMarker ?? NAME_MARKER,
    unknownNames: options.unknownNames !== false,
    generation: nameDictionaryGeneration(),
  };
}

function enter(map, form, part) {
  const list = map.get(form);
  if (!list) map.set(form, [part]);
  else if (!list.includes(part)) list.push(part);
}

function leave(map, form, part) {
  const list = map.get(form);
  if (!list) return;
  const i = list.indexOf(part);
  if (i >= 0) list.splice(i, 1);
  if (list.length === 0) map.delete(form);
}

function newPart(m, key, kind) {
  const part = { key, kind, ids: [], entries: [] };
  m.parts.set(key, part);
  return part;
}

function register(m, part, map, form) {
  enter(map, form, part);
  part.entries.push([map, form]);
}

// The parts of one word of a name (its forms, its everyday forms, the parts
// of a hyphenated word), created on first use. A surname (Соколов,
// Соколова, Шевченко) is entered by its own form and stem only, and its
// case forms are made the first time a text holds a word of that stem: a
// profile's surnames are mostly its own, one per family, and declining each
// of them when the list is read would cost most of the read.
function partsOfWord(m, clean) {
  const word = fold(clean);
  const family = surnameFamily(word);
  const key = family ? `s:${family}` : word;
  const have = m.parts.get(key);
  if (have) {
    if (family && !have.words.has(word)) addSurnameWord(m, have, clean);
    return [have];
  }
  const dictionary = nameDictionary();
  if (isCyrillic(word) && !word.includes('-') && surnameAlone(word, family, dictionary)) {
    const part = newPart(m, key, 'surname');
    part.words = new Set([word]);
    part.lazy = [];
    enterUndeclined(m, part, clean, word);
    enterOtherSpellings(m, part, word, dictionary);
    return [part];
  }
  const { kind, forms, everyday, everydayLemmas } = formsOfNameWord(clean, dictionary);
  const part = newPart(m, key, kind);
  part.words = new Set([word]);
  // Two-letter names (Ли, Ян) are words too: they count only with a capital.
  const target = clean.length <= 2 ? m.capitalForms : m.forms;
  for (const form of forms) register(m, part, target, form);
  for (const form of everyday) register(m, part, m.capitalForms, form);
  enterOtherSpellings(m, part, word, dictionary);
  // The everyday forms in Latin too (Dunya, Sonya).
  for (const lemma of everydayLemmas) enterOtherSpellings(m, part, lemma, dictionary);
  const cyrillic = isCyrillic(clean);
  if (cyrillic) {
    const stem = stemOf(word);
    if (stem) register(m, part, m.stems, stem);
  }
  if (clean.includes('-')) {
    const pieces = clean.split('-');
    pieces.forEach((piece, i) => {
      if (piece.length < 2) return;
      const { forms: pieceForms } = formsOfNameWord(piece, dictionary);
      // Each part of a double surname is written alone too ("Сомовой" of
      // Сомова-Гаврилюк): the last in any letter case, the others (often
      // adjectives: Римская-Корсакова) only with a capital.
      const last = i === pieces.length - 1;
      for (const form of pieceForms) register(m, part, !cyrillic ? m.compoundParts : last ? m.forms : m.capitalForms, form);
      if (cyrillic) {
        const stem = stemOf(fold(piece));
        if (stem) register(m, part, m.stems, stem);
      }
    });
  }
  return [part];
}

// A Cyrillic word of a name in its Latin spellings (Ulyana, Uliana), a
// Latin one in its Cyrillic readings, declined (Ульяной): written with a
// capital, as names in the other alphabet are.
// The Latin spellings are made when a text first holds a Latin word of the
// same spelling key (latinNames.js): most texts hold none, and spelling
// every surname of a profile would cost most of learning it.
function enterOtherSpellings(m, part, word, dictionary) {
  if (word.includes('-')) {
    // Each part of a double name in the other alphabet (Somova, Gavrilyuk).
    for (const piece of word.split('-')) if (piece.length >= 2) enterOtherSpellings(m, part, piece, dictionary);
    return;
  }
  if (isRussian(word)) {
    const key = latinKey(word);
    const bucket = m.latinPending.get(key);
    if (bucket) bucket.push(part, word);
    else m.latinPending.set(key, [part, word]);
    return;
  }
  for (const reading of cyrillicSpellings(word)) {
    // A first name stored in Latin is written in its everyday forms too
    // (Zlata: Златка, Zlatka).
    const { forms, everyday, everydayLemmas } = formsOfNameWord(reading, dictionary);
    for (const form of forms) register(m, part, m.capitalForms, form);
    for (const form of everyday) register(m, part, m.capitalForms, form);
    for (const lemma of everydayLemmas) enterOtherSpellings(m, part, lemma, dictionary);
  }
}

function enterLatinSpellings(m, norm) {
  const key = latinKey(norm);
  const pending = m.latinPending.get(key);
  if (!pending) return;
  m.latinPending.delete(key);
  for (let i = 0; i < pending.length; i += 2) {
    const part = pending[i];
    if (m.parts.get(part.key) !== part) continue;
    for (const form of latinSpellings(pending[i + 1])) {
      if (form.length < 3) continue;
      // A surname or a patronymic counts in any letter case (berestova_u.pdf),
      // and so does a first name of five letters or more (fedor, yaroslav),
      // at the cost of a known Roman's "roman" now and then; a shorter one
      // may be an everyday English word (mark, vera, lev) and counts only
      // with a capital.
      const anyCase = part.kind === 'surname' || part.kind === 'patronymic' || form.length >= LATIN_ANY_CASE;
      register(m, part, anyCase ? m.forms : m.capitalForms, form);
      // A family in English: "the Shcheglovs" (of Shcheglov and Shcheglova).
      if (part.kind === 'surname' && form.length >= 4) register(m, part, m.capitalForms, `${/[ov]a$|ina$|yna$/.test(form) ? form.slice(0, -1) : form}s`);
    }
  }
}

// Whether a word is a surname and nothing else: a regular family's (no first
// name ends so but in "-ина": Алина, Марина) or the dictionary's.
function surnameAlone(word, family, dictionary) {
  if (family && !/[иы]на$/.test(word)) return true;
  return kindOfNameWord(word, dictionary).kind === 'surname';
}

// A surname's word entered by its own form and stem, to be declined later.
function enterUndeclined(m, part, clean, word) {
  part.lazy.push(clean);
  register(m, part, m.forms, word);
  const stem = stemOf(word);
  if (stem) {
    register(m, part, m.stems, stem);
    register(m, part, m.lazyStems, stem);
    m.lazyMissed.clear();
  }
}

// The case forms of a surname entered by its own form only.
function declinePart(m, part) {
  const words = part.lazy;
  part.lazy = null;
  for (const [map, form] of part.entries.filter(([map]) => map === m.lazyStems)) leave(map, form, part);
  part.entries = part.entries.filter(([map]) => map !== m.lazyStems);
  for (const clean of words) for (const form of formsOfNameWord(clean, nameDictionary()).forms) register(m, part, m.forms, form);
}

// The parts of a name's words, read once for every person of that name.
function partsOfName(m, name) {
  const had = m.nameParts.get(name);
  if (had) return had;
  const parts = [];
  for (const word of name.split(/[\s,.]+/)) {
    const part = partOfWord(m, word);
    if (part !== null && !parts.includes(part)) parts.push(part);
  }
  m.nameParts.set(name, parts);
  for (const part of parts) (part.inNames ??= []).push(name);
  return parts;
}

// The part of one word as written, or null for a word that is no name's
// (initials, stray letters, "оглы"); people share most of their words, so a
// word is read once.
function partOfWord(m, word) {
  const had = m.wordParts.get(word);
  if (had !== undefined) return had;
  const clean = cleanWord(word);
  const part = clean.length < 2 || NAME_PARTICLES.has(fold(clean)) ? null : partsOfWord(m, clean)[0];
  m.wordParts.set(word, part);
  if (part) (part.written ??= []).push(word);
  return part;
}

// The masculine form of a surname with a gendered ending (Соколова and
// Соколов are one family: one part, so that a surname two known people
// share stands for neither).
function surnameFamily(word) {
  if (!isRussian(word) || word.includes('-')) return null;
  let m = /^(.{2,}(?:ов|ев|ин|ын))а$/.exec(word);
  if (m) return m[1];
  m = /^(.{2,}(?:ск|цк))ая$/.exec(word);
  if (m) return `${m[1]}ий`;
  return /^.{2,}(?:ов|ев|ин|ын|ский|цкий)$/.test(word) ? word : null;
}

// Another gender's form of a family's surname joins its part.
function addSurnameWord(m, part, clean) {
  const word = fold(clean);
  part.words.add(word);
  enterOtherSpellings(m, part, word, nameDictionary());
  if (part.lazy) {
    enterUndeclined(m, part, clean, word);
    return;
  }
  const { forms } = formsOfNameWord(clean, nameDictionary());
  for (const form of forms) register(m, part, m.forms, form);
  const stem = stemOf(fold(clean));
  if (stem) register(m, part, m.stems, stem);
}

function dropPart(m, part) {
  for (const [map, form] of part.entries) leave(map, form, part);
  for (const word of part.written ?? []) m.wordParts.delete(word);
  for (const name of part.inNames ?? []) m.nameParts.delete(name);
  m.parts.delete(part.key);
}

const countUp = (map, key) => map.set(key, (map.get(key) ?? 0) + 1);
function countDown(map, key) {
  const n = (map.get(key) ?? 0) - 1;
  if (n > 0) map.set(key, n);
  else map.delete(key);
}

const markerOfPerson = (m, p) => (typeof p?.marker === 'string' && p.marker.trim() ? p.marker.trim() : m.defaultMarker);

// Adds the person of `key`, or replaces the one it names.
export function addPerson(m, key, person) {
  if (m.persons.has(key)) removePerson(m, key);
  const id = m.byId.length;
  const marker = markerOfPerson(m, person);
  const entry = {
    id,
    key,
    marker,
    generic: marker === NAME_MARKER || marker === m.defaultMarker,
    child: person?.child ?? CHILD_LABELS.test(marker),
    parts: [],
    dates: [],
  };
  m.byId.push(entry);
  m.persons.set(key, entry);
  countUp(m.markerTexts, marker);
  const names = typeof person?.names === 'string' ? [person.names] : (person?.names ?? []);
  for (const name of names) {
    for (const part of partsOfName(m, String(name ?? ''))) {
      if (entry.parts.includes(part)) continue;
      part.ids.push(id);
      entry.parts.push(part);
    }
  }
  for (const date of person?.birthDates ?? []) {
    for (const iso of isoDates(date)) {
      if (entry.dates.includes(iso)) continue;
      entry.dates.push(iso);
      countUp(m.birthDates, iso);
    }
  }
  return entry;
}

export function removePerson(m, key) {
  const entry = m.persons.get(key);
  if (!entry) return false;
  m.persons.delete(key);
  m.byId[entry.id] = null;
  countDown(m.markerTexts, entry.marker);
  if (!m.markerTexts.has(NAME_MARKER)) m.markerTexts.set(NAME_MARKER, 1);
  for (const part of entry.parts) {
    const i = part.ids.indexOf(entry.id);
    if (i >= 0) part.ids.splice(i, 1);
    if (part.ids.length === 0) dropPart(m, part);
  }
  for (const iso of entry.dates) countDown(m.birthDates, iso);
  return true;
}

// A matcher of a list: each entry its own person (key = its place).
export function buildPersonMatcher(people, options = {}) {
  const m = createPersonMatcher(options);
  (people ?? []).forEach((p, i) => addPerson(m, p?.key ?? i, p));
  return m;
}

// A matcher that knows nobody: it still masks unknown people's names.
export const emptyMatcher = createPersonMatcher();

export function union(parts) {
  if (parts.length === 1) return parts[0].ids;
  const all = new Set();
  for (const p of parts) for (const id of p.ids) all.add(id);
  return [...all].sort((a, b) => a - b);
}

// The known parts of a capitalised word's stem, itself or with a case ending cut.
function knownStem(m, norm) {
  if (norm.length < MIN_STEM + 1) return null;
  const direct = m.stems.get(norm);
  if (direct) return direct;
  for (let k = 1; k <= 3 && norm.length - k >= MIN_STEM; k += 1) {
    if (CASE_ENDINGS.has(norm.slice(-k))) {
      const parts = m.stems.get(norm.slice(0, -k));
      if (parts) return parts;
    }
  }
  return null;
}

// Tells the matcher's caller of a word looked up, once (until wordsChanged).
function askFor(m, norm, capital) {
  const ask = capital ? norm : `\u0001${norm}`;
  if (m.asked.has(ask)) return;
  if (m.asked.size > KEPT_WORDS) m.asked.clear();
  m.asked.add(ask);
  m.onWord(norm, capital);
}

// The caller's people changed: every word is told of again.
export function wordsChanged(m) {
  m.asked.clear();
}

// People known to a caller but not entered in a matcher yet are found by
// their words' keys: wordKeys gives the keys of a word of a known name (its
// folded form, its stem, the roots of its everyday forms, and those of the
// parts of a hyphenated word), lookupKeys those under which a word of a text
// may find such a word (itself, its stem with a case ending cut, the roots it
// may start with, the lemmas the dictionary reads it as). A word's own key
// is the word itself, the others carry a kind ("s:", "r:"); a word that
// looked like one of those would only enter a few people more. A person entered
// once one of these keys meets is matched as if they had been entered from
// the start: every person a word of the text may name is entered by then.
function otherSpellingKeys(word) {
  if (!isRussian(word) && !/^[\p{Script=Latin}]+$/u.test(word)) return [];
  const key = latinKey(word);
  if (key.length >= 2) return [`l:${key}`];
  return isRussian(word) ? [...latinSpellings(word)] : cyrillicSpellings(word);
}

export function wordKeys(clean) {
  const word = fold(clean);
  const keys = new Set([word]);
  const pieces = word.includes('-') ? word.split('-').filter((p) => p.length >= 2) : [];
  for (const w of [word, ...pieces]) {
    keys.add(w);
    // The key its spellings in the other alphabet share (a short one by
    // those spellings themselves).
    if (!w.includes('-')) for (const k of otherSpellingKeys(w)) keys.add(k);
    // A Latin word by its Cyrillic readings too (Zlata: Злата, Златка).
    for (const c of isCyrillic(w) ? [w] : w.includes('-') ? [] : cyrillicSpellings(w)) cyrillicKeys(c, keys);
  }
  return [...keys];
}

function cyrillicKeys(w, keys) {
  keys.add(w);
  const stem = stemOf(w);
  if (stem) keys.add(`s:${stem}`);
  const dictionary = nameDictionary();
  if (!SURNAME_LIKE.test(w)) {
    const { own, inner } = nameRoots(w, dictionary);
    for (const root of [...own, ...inner]) keys.add(`r:${root}`);
  }
  // The table's everyday forms by their nominatives, which a text's word of
  // them is read as (lookupKeys), and by the key of their Latin spellings
  // (Dunya).
  for (const lemma of dictionary?.everydayLemmasOf(w) ?? []) {
    keys.add(lemma);
    for (const k of otherSpellingKeys(lemma)) keys.add(k);
  }
}

export function lookupKeys(norm, capital) {
  const keys = [norm];
  const pieces = norm.includes('-') ? norm.split('-').filter((p) => p.length >= 2) : [];
  for (const w of [norm, ...pieces]) {
    if (w !== norm) keys.push(w);
    if (isRussian(w)) {
      for (let k = 0; k <= 3 && w.length - k >= MIN_STEM; k += 1) keys.push(`s:${k === 0 ? w : w.slice(0, -k)}`);
      const stem = stemOf(w);
      if (stem) keys.push(`s:${stem}`);
    } else {
      for (let k = 1; k <= 4 && w.length - k >= 4; k += 1) keys.push(w.slice(0, -k));
      if (isCyrillic(w)) {
        const stem = stemOf(w);
        if (stem) keys.push(`s:${stem}`);
      }
    }
  }
  if (capital) {
    for (const w of norm.includes('-') ? norm.split('-') : [norm]) {
      if (!isRussian(w) && !/^[\p{Script=Latin}]+$/u.test(w)) continue;
      const key = latinKey(w);
      if (key.length >= 2) keys.push(`l:${key}`);
      // "the Shcheglovs": a family's surname with the English plural.
      if (w.length > 4 && w.endsWith('s') && !isCyrillic(w)) keys.push(`l:${latinKey(w.slice(0, -1))}`);
    }
  }
  if (capital && isRussian(norm)) {
    for (let k = 3; k <= Math.min(5, norm.length - 1); k += 1) keys.push(`r:${norm.slice(0, k)}`);
    const dictionary = nameDictionary();
    if (dictionary) for (const r of dictionary.parse(norm)) keys.push(r.lemma);
  }
  return keys;
}

// Makes the case forms of the surnames not declined yet whose stem the word
// may be a form of; whether any were made.
function declineLazyOf(m, norm) {
  if (m.lazyStems.size === 0 || norm.length < MIN_STEM + 1 || m.lazyMissed.has(norm)) return false;
  let made = false;
  for (let k = 0; k <= 3 && norm.length - k >= MIN_STEM; k += 1) {
    const parts = m.lazyStems.get(k === 0 ? norm : norm.slice(0, -k));
    if (!parts) continue;
    for (const part of [...parts]) {
      declinePart(m, part);
      made = true;
    }
  }
  if (!made) {
    if (m.lazyMissed.size > KEPT_WORDS) m.lazyMissed.clear();
    m.lazyMissed.add(norm);
  }
  return made;
}

export function knownParts(m, norm, capital) {
  if (m.onWord) askFor(m, norm, capital);
  if (m.latinPending.size > 0 && norm.charCodeAt(0) < 128) {
    if (norm.includes('-')) for (const piece of norm.split('-')) enterLatinSpellings(m, piece);
    else enterLatinSpellings(m, norm);
    if (norm.length > 4 && norm.endsWith('s')) enterLatinSpellings(m, norm.slice(0, -1));
  }
  let parts = m.forms.get(norm);
  if (!parts && declineLazyOf(m, norm)) parts = m.forms.get(norm);
  if (parts) return parts;
  if (norm.includes('-')) {
    // Each part of a hyphenated word ("Уля-Улечка"), an everyday form too
    // when the word is written with a capital.
    for (const piece of norm.split('-')) {
      const hit = m.forms.get(piece) ?? m.compoundParts.get(piece) ?? (capital ? m.capitalForms.get(piece) : undefined);
      if (hit) return hit;
    }
  }
  if (!capital) return null;
  const hit = m.capitalForms.get(norm) ?? (norm.includes('-') ? null : knownStem(m, norm));
  if (hit || isRussian(norm) || /^[a-z-]+$/.test(norm)) return hit;
  // A name of another language with that language's ending (Айгүлге,
  // Әлфиягә, ნინოს, Łukaszem); not in plain Latin (John is no Johnson).
  for (let k = 1; k <= 4 && norm.length - k >= 4; k += 1) {
    const parts = m.forms.get(norm.slice(0, -k));
    if (parts) return parts;
  }
  return null;
}

// The dictionary of Russian first names, patronymics and surnames (every
// case form), read from the table the build generates from the OpenCorpora
// dictionaries (tools/name_table.mjs: {SOURCE, PARADIGMS, STEMS, COMMON,
// NOUN_FORMS}). This folder is a chunk of its own that the page loads after
// unlock (web/common/privacy/nameDictionary.js).
//
// Words are looked up folded (lower case, ё as е) the way a morphological
// dictionary does: a word is a stem and a suffix, the stem names the
// paradigms it takes, and the paradigm says whether the suffix is one of its
// forms and what the form is (a first name, a patronymic or a surname; its
// gender).
import { isKinshipWord, isPlaceWord } from './contextWords.js';
import { famousPeopleOf, famousSurnameOfForm, fitsFamous } from './famousPeople.js';
import { EVERYDAY_NAMES } from './everydayNames.js';
import { irregularRoots } from './irregularNames.js';

const NO_FORMS = Object.freeze(new Set());
const KINDS = { n: 'given', p: 'patronymic', s: 'surname' };
const CODES = { given: 'n', patronymic: 'p', surname: 's' };
// Endings an everyday form is made with, longest first: a form minus one of
// them is the root it shares with the full name (Любаша, Сенька, Лиза).
const EVERYDAY_ENDINGS = 'очка ечка енька онька ушка юшка ашка очек ечек уша юша аша уля уня уся юся юня ька чик ка ша ня ся ля ик ек а я'.split(' ');

function decode({ PARADIGMS, STEMS, COMMON, NOUN_FORMS }) {
  const everydayTable = decodeEveryday();
  const paradigms = PARADIGMS.split('\n').map((line) => {
    const entries = line.split(' ').map((entry) => {
      const at = entry.lastIndexOf(':');
      return [entry.slice(0, at), entry.slice(at + 1)];
    });
    return { lemma: entries[0][0], forms: new Map(entries.filter(([, code]) => code !== '')) };
  });
  let longest = 0;
  for (const p of paradigms) for (const suffix of p.forms.keys()) longest = Math.max(longest, suffix.length);
  // A stem -> its paradigm, or the list of them: most stems take one, and a
  // list for each of twenty thousand stems is memory the session keeps.
  const stems = new Map();
  STEMS.split('\n').forEach((line, p) => {
    for (const stem of line.split(' ')) {
      const had = stems.get(stem);
      if (had === undefined) stems.set(stem, p);
      else if (Array.isArray(had)) had.push(p);
      else stems.set(stem, [had, p]);
    }
  });
  const nouns = new Map(
    NOUN_FORMS.split(';')
      .filter(Boolean)
      .map((entry) => {
        const [lemma, forms] = entry.split(':');
        return [lemma, forms.split(',')];
      }),
  );
  return { paradigms, longest, stems, common: new Set(COMMON.split(' ')), nouns, everydayTable };
}

// Every reading of a folded word as a person's name: [{kind, gender, lemma}].
function parseWith(t, word) {
  const out = [];
  const last = Math.min(t.longest, word.length - 1);
  for (let cut = 0; cut <= last; cut += 1) {
    const stem = word.slice(0, word.length - cut);
    const found = t.stems.get(stem);
    if (found === undefined) continue;
    const suffix = word.slice(word.length - cut);
    const one = typeof found === 'number';
    for (let k = 0, n = one ? 1 : found.length; k < n; k += 1) {
      const p = one ? found : found[k];
      const paradigm = t.paradigms[p];
      const code = paradigm.forms.get(suffix);
      if (!code) continue;
      for (let i = 0; i < code.length; i += 2) {
        out.push({ kind: KINDS[code[i]], gender: code[i + 1], lemma: stem + paradigm.lemma, stem, paradigm: p });
      }
    }
  }
  // The everyday table's readings the dictionary lacks.
  for (const r of t.everydayTable.readings.get(word) ?? []) {
    if (!out.some((x) => x.kind === 'given' && x.lemma === r.lemma)) out.push(r);
  }
  return out;
}

// Most names have none: they share one empty list.
const NO_LEMMAS = Object.freeze([]);
function everydayLemmas(t, name) {
  const forms = t.everydayTable.formsOf.get(name);
  if (forms === undefined) return NO_LEMMAS;
  const out = [];
  for (const form of forms) {
    for (const r of t.everydayTable.readings.get(form) ?? []) if (r.lemma === form) out.push(form);
  }
  return out;
}

// Whether a folded person form is also an ordinary word: the dictionary's
// such forms, but for the table's names that are nothing else (Гордей and
// Мирон are also untagged nouns there), and the table's starred forms.
function isCommonWith(t, word) {
  const { ordinary, plain } = t.everydayTable;
  return ordinary.has(word) || (t.common.has(word) && !plain.has(word));
}

function formsWith(t, word, kind) {
  const forms = new Set();
  for (const reading of parseWith(t, word)) {
    if (reading.kind !== kind || reading.lemma !== word || reading.paradigm < 0) continue;
    for (const [suffix, code] of t.paradigms[reading.paradigm].forms) {
      if (code.includes(CODES[kind])) forms.add(reading.stem + suffix);
    }
  }
  for (const form of t.nouns.get(word) ?? []) forms.add(form);
  if (kind === 'given') for (const form of t.everydayTable.cases.get(word) ?? []) forms.add(form);
  return forms;
}

// First names of the dictionary made from a root by an everyday ending.
function everydayWith(t, root) {
  t.everyday ??= new Map();
  const had = t.everyday.get(root);
  if (had) return had;
  const out = [];
  t.everyday.set(root, out);
  for (const ending of EVERYDAY_ENDINGS) {
    const word = root + ending;
    for (const reading of parseWith(t, word)) {
      if (reading.kind === 'given' && reading.lemma === word) out.push({ lemma: word, gender: reading.gender });
    }
  }
  return out;
}

// The case forms of a folded nominative of the everyday table, by its
// ending (Уля: Уле, Улю, Улей; Санёк: Санька; Толик: Толику; Айгуль:
// Айгулью); a word ending in another vowel does not decline (Нино, Алсу).
function declineEveryday(word, gender) {
  const out = [word];
  const add = (stem, endings) => {
    for (const e of endings) out.push(stem + e);
  };
  if (word.endsWith('ия')) add(word.slice(0, -2), ['ии', 'ию', 'ией', 'иею']);
  else if (word.endsWith('я')) add(word.slice(0, -1), ['и', 'е', 'ю', 'ей', 'ею']);
  else if (word.endsWith('а')) {
    const stem = word.slice(0, -1);
    add(stem, [/[гкхжшчщ]$/.test(stem) ? 'и' : 'ы', 'е', 'у', 'ой', 'ою']);
    if (/[жшчщц]$/.test(stem)) add(stem, ['ей', 'ею']);
  } else if (/[аеиоуыэю]$/.test(word)) return out;
  else if (word.endsWith('ь')) add(word.slice(0, -1), gender === 'f' ? ['и', 'ью'] : ['я', 'ю', 'ем', 'е']);
  else if (word.endsWith('й')) add(word.slice(0, -1), ['я', 'ю', 'ем', 'е', 'и']);
  else if (gender === 'f') return out;
  else if (/[^жшчщц]ек$/.test(word) && word.length > 4) add(`${word.slice(0, -2)}ьк`, ['а', 'у', 'ом', 'е']);
  else if (/[жшчщц]ек$/.test(word) && word.length > 4) add(`${word.slice(0, -2)}к`, ['а', 'у', 'ом', 'е']);
  else add(word, [/[жшчщц]$/.test(word) ? 'ем' : 'ом', 'а', 'у', 'е']);
  return out;
}

// The everyday table (everydayNames.js) read into its lookups: each name's
// everyday forms with their case forms; every form (and every name) as a
// first name's reading; the forms that are also ordinary words; the table's
// nominatives that are names and nothing else.
function decodeEveryday() {
  const formsOf = new Map(); // name -> its everyday forms, every case
  const cases = new Map(); // a nominative of the table -> its case forms
  const readings = new Map(); // a case form -> [{kind, gender, lemma}]
  const ordinary = new Set();
  const plain = new Set();
  const read = (word, gender, starred) => {
    const forms = declineEveryday(word, gender);
    for (const form of forms) {
      const list = readings.get(form) ?? [];
      if (!list.some((r) => r.lemma === word)) list.push({ kind: 'given', gender, lemma: word, stem: null, paradigm: -1 });
      readings.set(form, list);
      if (starred) ordinary.add(form);
    }
    if (!starred) plain.add(word);
    cases.set(word, forms);
    return forms;
  };
  for (const line of EVERYDAY_NAMES.split('\n')) {
    const [nameWord, gender, ...formWords] = line.trim().split(/\s+/);
    if (!nameWord || !gender) continue;
    const name = nameWord.replace('*', '');
    read(name, gender, nameWord.endsWith('*'));
    const all = formsOf.get(name) ?? new Set();
    for (const w of formWords) for (const form of read(w.replace('*', ''), gender, w.endsWith('*'))) all.add(form);
    all.delete(name);
    formsOf.set(name, all);
  }
  for (const word of ordinary) plain.delete(word);
  return { formsOf, readings, ordinary, plain, cases };
}

// The table's lookups are made from its texts at the first word looked up,
// not when the chunk arrives: the page loads the dictionary beside its read
// of the profile's people after unlock, and the decoding (most of it the
// stems' map) is then off that read's path.
export function decodeNameTable(data) {
  let decoded = null;
  const t = () => (decoded ??= decode(data));
  return Object.freeze({
    source: data.SOURCE,
    // Decodes the table now: the page does so in its idle time after the
    // unlock, so that the first text guarded does not wait for it.
    prepare: () => void t(),
    // Every reading of a folded word as a name, surname or patronymic.
    parse: (word) => parseWith(t(), word),
    // Whether a folded person form is also an ordinary word or a place.
    isCommon: (word) => isCommonWith(t(), word),
    // The folded forms of a lemma of the given kind ("given", "patronymic",
    // "surname"), with the case forms of an ordinary noun it also is.
    formsOf: (lemma, kind) => formsWith(t(), lemma, kind),
    // First names of the dictionary made from a root by an everyday ending.
    everydayOf: (root) => everydayWith(t(), root),
    // The roots of a first name's everyday forms that change its letters.
    irregularRoots,
    // The everyday table's forms of a folded first name, every case (an
    // empty set for a name it lacks).
    everydayFormsOf: (name) => t().everydayTable.formsOf.get(name) ?? NO_FORMS,
    // The table's nominative forms of a name (the guard files people by them).
    everydayLemmasOf: (name) => everydayLemmas(t(), name),
    // Kinship words ("мама", "с братом"), street words and "имени".
    isKinshipWord,
    isPlaceWord,
    // Well-known authors and theorists by their surname.
    famousPeopleOf,
    famousSurnameOfForm,
    fitsFamous,
    get size() {
      const { paradigms, stems, common } = t();
      return { paradigms: paradigms.length, stems: stems.size, common: common.size };
    },
  });
}

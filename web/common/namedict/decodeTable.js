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
import { irregularRoots } from './irregularNames.js';

const KINDS = { n: 'given', p: 'patronymic', s: 'surname' };
const CODES = { given: 'n', patronymic: 'p', surname: 's' };
// Endings an everyday form is made with, longest first: a form minus one of
// them is the root it shares with the full name (Любаша, Сенька, Лиза).
const EVERYDAY_ENDINGS = 'очка ечка енька онька ушка юшка ашка очек ечек уша юша аша уля уня уся юся юня ька чик ка ша ня ся ля ик ек а я'.split(' ');

function decode({ PARADIGMS, STEMS, COMMON, NOUN_FORMS }) {
  const paradigms = PARADIGMS.split('\n').map((line) => {
    const entries = line.split(' ').map((entry) => {
      const at = entry.lastIndexOf(':');
      return [entry.slice(0, at), entry.slice(at + 1)];
    });
    return { lemma: entries[0][0], forms: new Map(entries.filter(([, code]) => code !== '')) };
  });
  let longest = 0;
  for (const p of paradigms) for (const suffix of p.forms.keys()) longest = Math.max(longest, suffix.length);
  const stems = new Map();
  STEMS.split('\n').forEach((line, p) => {
    for (const stem of line.split(' ')) {
      const list = stems.get(stem);
      if (list) list.push(p);
      else stems.set(stem, [p]);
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
  return { paradigms, longest, stems, common: new Set(COMMON.split(' ')), nouns };
}

// Every reading of a folded word as a person's name: [{kind, gender, lemma}].
function parseWith(t, word) {
  const out = [];
  const last = Math.min(t.longest, word.length - 1);
  for (let cut = 0; cut <= last; cut += 1) {
    const stem = word.slice(0, word.length - cut);
    const list = t.stems.get(stem);
    if (!list) continue;
    const suffix = word.slice(word.length - cut);
    for (const p of list) {
      const paradigm = t.paradigms[p];
      const code = paradigm.forms.get(suffix);
      if (!code) continue;
      for (let i = 0; i < code.length; i += 2) {
        out.push({ kind: KINDS[code[i]], gender: code[i + 1], lemma: stem + paradigm.lemma, stem, paradigm: p });
      }
    }
  }
  return out;
}

function formsWith(t, word, kind) {
  const forms = new Set();
  for (const reading of parseWith(t, word)) {
    if (reading.kind !== kind || reading.lemma !== word) continue;
    for (const [suffix, code] of t.paradigms[reading.paradigm].forms) {
      if (code.includes(CODES[kind])) forms.add(reading.stem + suffix);
    }
  }
  for (const form of t.nouns.get(word) ?? []) forms.add(form);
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

// The table's lookups are made from its texts at the first word looked up,
// not when the chunk arrives: the page loads the dictionary beside its read
// of the profile's people after unlock, and the decoding (most of it the
// stems' map) is then off that read's path.
export function decodeNameTable(data) {
  let decoded = null;
  const t = () => (decoded ??= decode(data));
  return Object.freeze({
    source: data.SOURCE,
    // Every reading of a folded word as a name, surname or patronymic.
    parse: (word) => parseWith(t(), word),
    // Whether a folded person form is also an ordinary word or a place.
    isCommon: (word) => t().common.has(word),
    // The folded forms of a lemma of the given kind ("given", "patronymic",
    // "surname"), with the case forms of an ordinary noun it also is.
    formsOf: (lemma, kind) => formsWith(t(), lemma, kind),
    // First names of the dictionary made from a root by an everyday ending.
    everydayOf: (root) => everydayWith(t(), root),
    // The roots of a first name's everyday forms that change its letters.
    irregularRoots,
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

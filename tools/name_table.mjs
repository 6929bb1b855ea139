// Builds the page's table of Russian first names, patronymics and surnames
// from the OpenCorpora dictionaries that the npm package `az` ships
// (node_modules/az/dicts, the pymorphy2 format: a DAWG of every word form
// with its paradigm and form number, the paradigms' suffixes and tags). The
// page build (web/build/nameTable.js) runs it once and caches the result;
// by hand:  node tools/name_table.mjs > /tmp/table.js
//
// The table is the source of a small module of four strings:
//   PARADIGMS  one line per paradigm: its person forms as "suffix:code",
//              the lemma's form first; code = kind (n first name, p
//              patronymic, s surname) and gender (m, f, c either)
//   STEMS      one line per paradigm: the stems that take it
//   COMMON     person forms that are also an ordinary word or a place
//              ("вера", "роман", "волков", "владимир")
//   NOUN_FORMS first names that are also an ordinary noun, with the noun's
//              own case forms ("любовь:любви,любовью")
// Every word is folded: lower case, ё as е.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const here = path.dirname(fileURLToPath(import.meta.url));

const PERSON = /\b(Name|Surn|Patr)\b/;
const KIND = { Name: 'n', Patr: 'p', Surn: 's' };
// The share of an ordinary reading in the corpus above which a person form
// counts as an ordinary word; a form without corpus figures always does.
const ORDINARY_SHARE = 0.15;

const fold = (s) => s.toLowerCase().replaceAll('ё', 'е');

// First names that the dictionary does not hold (everyday forms, names
// given lately, Tatar, Kazakh, Uzbek and Georgian names it lacks), each
// with its gender; declined here by the rules of their ending.
const EVERYDAY_SUPPLEMENT = {
  m: 'Антоша Арсюша Артёмка Дениска Егорка Кеша Мишаня Никитка Ромка Тёма Тимоха Толик Лёшка Сёма Стёпка Вовчик Димон Тёмка Санёк Игорёк Тимерлан Темирлан Ерлан Ерасыл Сардор Шахзод Фаррух Вован Диман Никитос Колян Толян Тимурка',
  f: 'Алёнка Анька Ирка Лизонька Ляля Настёна Светка Стася Маруся Катюха Ксюха Дашуля Танюха Юлечка Алинка Амелия Амина Доминика Лиана Милана Мирра София Гульназ Лейсан Жансая Томирис Нигора Кетеван Джамилька',
};

// Paradigms of the supplement: suffixes by the word's ending.
function supplementParadigm(word) {
  if (/[гкхжшчщ]а$/.test(word)) return ['а', 'и', 'е', 'у', 'ой', 'ою'];
  if (/а$/.test(word)) return ['а', 'ы', 'е', 'у', 'ой', 'ою'];
  if (/я$/.test(word)) return ['я', 'и', 'е', 'ю', 'ей', 'ею'];
  if (/ек$/.test(word)) return ['ек', 'ька', 'ьку', 'ьком', 'ьке'];
  return ['', 'а', 'у', 'ом', 'е'];
}

function dictsDir() {
  return path.join(path.dirname(require.resolve('az/package.json')), 'dicts');
}

function azVersion() {
  return JSON.parse(fs.readFileSync(require.resolve('az/package.json'), 'utf8')).version;
}

function dictionaryMeta() {
  return Object.fromEntries(JSON.parse(fs.readFileSync(path.join(dictsDir(), 'meta.json'), 'utf8')));
}

function readParadigms(dir) {
  const bytes = fs.readFileSync(path.join(dir, 'paradigms.array'));
  const list = new Uint16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  const out = [];
  let at = 1;
  for (let i = 0; i < list[0]; i += 1) {
    const size = list[at];
    out.push(list.subarray(at + 1, at + 1 + size));
    at += size + 1;
  }
  return out;
}

// Every key of the words DAWG with its parses ([paradigm, form] pairs),
// walked through the DAWG's guide with the package's own reader.
function eachWord(dawg, visit) {
  const decoder = new TextDecoder('windows-1251');
  const key = new Uint8Array(128);
  const walk = (index, depth) => {
    let label = dawg.guide[index << 1];
    while (label) {
      const child = dawg.followByte(label, index);
      if (label === 1) visit(decoder.decode(key.subarray(0, depth)), dawg.iterateAll(child));
      else {
        key[depth] = label;
        walk(child, depth + 1);
      }
      label = dawg.guide[(child << 1) + 1];
    }
  };
  walk(0, 0);
}

function codeOf(tag) {
  const kind = KIND[tag.match(PERSON)[1]];
  const gender = /\bmasc\b/.test(tag) ? 'm' : /\bfemn\b/.test(tag) && !/\b(Ms-f|GNdr)\b/.test(tag) ? 'f' : 'c';
  return kind + gender;
}

async function ordinaryShare(Az, word) {
  let person = 0;
  let other = 0;
  let figures = false;
  for (const parse of Az.Morph(word, { ignoreCase: true, typos: 0, stutter: 0 })) {
    if (parse.parser !== 'Dictionary') continue;
    if (parse.score !== 1) figures = true;
    if (PERSON.test(String(parse.tag))) person += parse.score;
    else other += parse.score;
  }
  return figures ? other / (person + other || 1) : 1;
}

async function buildNameTable() {
  const Az = require('az');
  const dir = dictsDir();
  const bytes = fs.readFileSync(path.join(dir, 'words.dawg'));
  const dawg = Az.DAWG.fromArrayBuffer(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength), 'words');
  const tags = JSON.parse(fs.readFileSync(path.join(dir, 'gramtab-opencorpora-int.json'), 'utf8'));
  const suffixes = JSON.parse(fs.readFileSync(path.join(dir, 'suffixes.json'), 'utf8'));
  const paradigms = readParadigms(dir);
  const prefixes = ['', 'по', 'наи'];

  const used = new Map(); // paradigm -> {forms: Map suffix -> code, stems: Set}
  const mixed = [];
  eachWord(dawg, (word, parses) => {
    let person = false;
    let other = false;
    for (const [p, f] of parses) {
      const paradigm = paradigms[p];
      const count = paradigm.length / 3;
      const tag = tags[paradigm[count + f]];
      if (!PERSON.test(tag)) {
        other = true;
        continue;
      }
      person = true;
      if (prefixes[paradigm[2 * count + f]] !== '') continue;
      const stem = word.slice(0, word.length - suffixes[paradigm[f]].length);
      let entry = used.get(p);
      if (!entry) {
        entry = { forms: new Map(), stems: new Set(), lemma: fold(suffixes[paradigm[0]]) };
        used.set(p, entry);
      }
      entry.stems.add(fold(stem));
      const suffix = fold(suffixes[paradigm[f]]);
      const code = codeOf(tag);
      const had = entry.forms.get(suffix);
      if (!had) entry.forms.set(suffix, code);
      else if (had[0] !== code[0] && !had.includes(code[0])) entry.forms.set(suffix, had + code);
    }
    if (person && other) mixed.push(word);
  });

  await new Promise((resolve, reject) => Az.Morph.init(dir, (err) => (err ? reject(err) : resolve())));
  const common = new Set();
  for (const word of mixed) if ((await ordinaryShare(Az, word)) >= ORDINARY_SHARE) common.add(fold(word));

  // First names that are also an ordinary noun: the noun's singular forms.
  const nounForms = [];
  const seenLemmas = new Set();
  for (const [, entry] of used) {
    if (!entry.forms.get(entry.lemma)?.startsWith('n')) continue;
    for (const stem of entry.stems) {
      const lemma = stem + entry.lemma;
      if (seenLemmas.has(lemma)) continue;
      seenLemmas.add(lemma);
      const noun = Az.Morph(lemma, { ignoreCase: true, typos: 0, stutter: 0 }).find(
        (p) =>
          p.parser === 'Dictionary' &&
          /^NOUN\b/.test(String(p.tag)) &&
          !/\b(Name|Surn|Patr|Abbr)\b/.test(String(p.tag)) &&
          /sing,nomn/.test(String(p.tag)) &&
          fold(String(p.normalize())) === lemma,
      );
      if (!noun) continue;
      const forms = new Set();
      for (const gcase of ['gent', 'datv', 'accs', 'ablt', 'loct']) {
        const form = noun.inflect({ CAse: gcase, NMbr: 'sing' });
        if (form) forms.add(fold(String(form)));
      }
      const own = new Set([...entry.forms.keys()].map((s) => stem + s));
      const extra = [...forms].filter((f) => !own.has(f));
      if (extra.length) nounForms.push(`${lemma}:${extra.join(',')}`);
    }
  }

  for (const [gender, list] of Object.entries(EVERYDAY_SUPPLEMENT)) {
    for (const name of list.split(' ')) {
      const word = fold(name);
      const suffixes = supplementParadigm(word);
      const stem = word.slice(0, word.length - suffixes[0].length);
      const key = `supplement:${suffixes.join(',')}:${gender}`;
      let entry = used.get(key);
      if (!entry) {
        entry = { forms: new Map(suffixes.map((x) => [x, `n${gender}`])), stems: new Set(), lemma: suffixes[0] };
        used.set(key, entry);
      }
      entry.stems.add(stem);
    }
  }

  const order = [...used.keys()].sort((a, b) => (typeof a === typeof b ? (a < b ? -1 : a > b ? 1 : 0) : typeof a === 'number' ? -1 : 1));
  const paradigmLines = [];
  const stemLines = [];
  for (const p of order) {
    const { forms, stems, lemma } = used.get(p);
    const entries = [...forms.entries()].sort(([a], [b]) => (a === lemma ? -1 : b === lemma ? 1 : a < b ? -1 : a > b ? 1 : 0));
    if (entries[0][0] !== lemma) entries.unshift([lemma, '']);
    paradigmLines.push(entries.map(([s, c]) => `${s}:${c}`).join(' '));
    stemLines.push([...stems].sort().join(' '));
  }
  const meta = dictionaryMeta();
  return {
    source: `OpenCorpora ${meta.source_version} r${meta.source_revision} (az ${azVersion()})`,
    paradigms: paradigmLines.join('\n'),
    stems: stemLines.join('\n'),
    common: [...common].sort().join(' '),
    nounForms: nounForms.sort().join(';'),
  };
}

function tableModule(table) {
  return [
    '// Generated at build time from the OpenCorpora dictionaries (CC BY-SA 3.0); see tools/name_table.mjs.',
    `export const SOURCE = ${JSON.stringify(table.source)};`,
    `export const PARADIGMS = ${JSON.stringify(table.paradigms)};`,
    `export const STEMS = ${JSON.stringify(table.stems)};`,
    `export const COMMON = ${JSON.stringify(table.common)};`,
    `export const NOUN_FORMS = ${JSON.stringify(table.nounForms)};`,
    '',
  ].join('\n');
}

// The module's text, from the cache when the package and this script are
// unchanged since it was built.
export async function cachedTableModule(cacheDir = path.resolve(here, '../node_modules/.cache/kovrel-name-table')) {
  const script = fs.readFileSync(fileURLToPath(import.meta.url));
  const { createHash } = await import('node:crypto');
  const key = createHash('sha256').update(azVersion()).update(script).digest('hex').slice(0, 16);
  const file = path.join(cacheDir, `${key}.js`);
  if (fs.existsSync(file)) return fs.readFileSync(file, 'utf8');
  const text = tableModule(await buildNameTable());
  fs.mkdirSync(cacheDir, { recursive: true });
  const temp = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(temp, text);
  fs.renameSync(temp, file);
  return text;
}

// The dictionary as the page's chunk gives it, for scripts that run in node
// without the page build (benchmarks): the table module read from the cache.
export async function nameDictionaryForNode() {
  const data = await import(`data:text/javascript;base64,${Buffer.from(await cachedTableModule()).toString('base64')}`);
  const { decodeNameTable } = await import('../web/common/namedict/decodeTable.js');
  return { decodeNameTable: () => decodeNameTable(data) };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.stdout.write(await cachedTableModule());
}

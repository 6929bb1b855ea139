// The Latin spellings of a Cyrillic name and the Cyrillic spellings of a
// Latin one, as people write them in documents for foreign schools, in the
// intl edition and in e-mail handles: Ульяна as Ulyana, Uliana, Ulijana;
// Фёдор as Fedor, Fyodor; Кожемякин as Kozhemyakin, Kozhemiakin.
//
// The schemes are those of the npm package `iuliia`: the passport scheme of
// 2013 (ICAO Doc 9303), the older passport schemes (MVD 310 and 782), BGN/PCGN,
// GOST 7.79 B, the Wikipedia scheme and the scientific one; apostrophes and
// primes they write for ь and ъ are dropped, and letters with diacritics are
// also taken without them (Kožemjakin, Kozemjakin). The informal spelling of
// j for й, я, ю and i for ь (Ulijana, Fjodor) is made here.
//
// A Latin word is read back into Cyrillic by a small table of letter groups
// (kh, zh, ts, ch, sh, shch, ya, yu, yo), with both readings where a "y" or
// an "i" after a consonant may stand for a soft sign (Ulyana: Уляна,
// Ульяна).
//
// `latinKey` is a rough key shared by every spelling of one word, Latin or
// Cyrillic: its consonants, letter groups folded, vowels and j, y, soft
// signs dropped. The guard files people by it (names.js, wordKeys).
import { BGN_PCGN, GOST_779_ALT, ICAO_DOC_9303, MVD_310, MVD_782, SCIENTIFIC, WIKIPEDIA, translate } from 'iuliia';

const SCHEMES = [ICAO_DOC_9303, MVD_310, MVD_782, BGN_PCGN, GOST_779_ALT, WIKIPEDIA, SCIENTIFIC];
const MARKS = /['`ʹʺ’"]/g;
const INFORMAL = {
  а: 'a',
  б: 'b',
  в: 'v',
  г: 'g',
  д: 'd',
  е: 'e',
  ё: 'jo',
  ж: 'zh',
  з: 'z',
  и: 'i',
  й: 'j',
  к: 'k',
  л: 'l',
  м: 'm',
  н: 'n',
  о: 'o',
  п: 'p',
  р: 'r',
  с: 's',
  т: 't',
  у: 'u',
  ф: 'f',
  х: 'h',
  ц: 'c',
  ч: 'ch',
  ш: 'sh',
  щ: 'sch',
  ъ: '',
  ы: 'y',
  ь: 'i',
  э: 'e',
  ю: 'ju',
  я: 'ja',
};
const stripDiacritics = (s) => s.normalize('NFD').replace(/\p{M}/gu, '');

// The letters people spell in more than one way, each way any scheme or
// common usage has; a name is written with its letters' ways mixed, the
// start of one scheme and the ending of another (Yevdokia: BGN's "ye",
// the informal "ia"). The other letters take the passport scheme's.
const VOWEL = /[аеёиоуыэюяьъ]/;
function letterWays(word, i) {
  const ch = word[i];
  const before = word[i - 1] ?? '';
  switch (ch) {
    case 'е':
      return i === 0 || VOWEL.test(before) ? ['e', 'ye', 'je'] : ['e'];
    case 'ё':
      return ['e', 'yo', 'jo', 'io'];
    case 'й':
      return ['y', 'i', 'j', ''];
    case 'ы':
      return ['y', 'i'];
    case 'ь':
    case 'ъ':
      return VOWEL.test(word[i + 1] ?? '') ? ['', 'i'] : [''];
    case 'я':
      return before === 'и' ? ['ya', 'ia', 'ja', 'a'] : ['ya', 'ia', 'ja'];
    case 'ю':
      return before === 'и' ? ['yu', 'iu', 'ju', 'u'] : ['yu', 'iu', 'ju'];
    case 'х':
      return ['kh', 'h'];
    case 'ц':
      return ['ts', 'c', 'tz'];
    case 'щ':
      return ['shch', 'sch', 'shh'];
    default:
      return [INFORMAL[ch] ?? ch];
  }
}
const MIXED_KEPT = 256;

// Every mix of the letters' ways, none for a word with too many mixes.
function mixedSpellings(word) {
  const ways = [...word].map((_, i) => letterWays(word, i));
  if (ways.reduce((n, w) => n * w.length, 1) > MIXED_KEPT) return [];
  let out = [''];
  for (const w of ways) out = out.flatMap((start) => w.map((x) => start + x));
  return out;
}

const spellings = new Map();
const SPELLINGS_KEPT = 20000;

// Every folded Latin spelling of a folded Russian word.
export function latinSpellings(word) {
  const had = spellings.get(word);
  if (had) return had;
  const out = new Set();
  if (/^[а-яё-]+$/.test(word)) {
    for (const scheme of SCHEMES) {
      const latin = translate(word, scheme).toLowerCase().replace(MARKS, '');
      out.add(latin);
      out.add(stripDiacritics(latin));
    }
    // A name typed without its ё (Федор) in the spelling of its ё (Fyodor).
    for (let i = word.indexOf('е'); i > 0; i = word.indexOf('е', i + 1)) {
      if (!/[аеёиоуыэюя]/.test(word[i - 1])) out.add(translate(`${word.slice(0, i)}ё${word.slice(i + 1)}`, WIKIPEDIA).toLowerCase());
    }
    // ь before a vowel as "i" (Ulijana), elsewhere dropped.
    out.add([...word].map((ch, i) => (ch === 'ь' && !/[аеёиоуыэюя]/.test(word[i + 1] ?? '') ? '' : (INFORMAL[ch] ?? ch))).join(''));
    for (const mixed of mixedSpellings(word)) out.add(mixed);
  }
  if (spellings.size > SPELLINGS_KEPT) spellings.clear();
  spellings.set(word, out);
  return out;
}

// Latin letter groups read back into Cyrillic, longest first; each with the
// readings it may have.
const GROUPS = [
  ['shch', ['щ']],
  ['sch', ['щ']],
  ['shh', ['щ']],
  ['kh', ['х']],
  ['zh', ['ж']],
  ['ts', ['ц']],
  ['tz', ['ц']],
  ['ch', ['ч']],
  ['sh', ['ш']],
  ['yu', ['ю', 'ью']],
  ['iu', ['ю', 'ью']],
  ['ju', ['ю', 'ью']],
  ['ya', ['я', 'ья']],
  ['ia', ['ия', 'я', 'ья']],
  ['ja', ['я', 'ья']],
  ['yo', ['ё', 'ьо']],
  ['jo', ['ё']],
  ['ye', ['е', 'ье']],
  ['je', ['е']],
  ['iya', ['ия', 'ья']],
  ['iy', ['ий']],
  ['yi', ['ий']],
  ['ii', ['ий', 'ии']],
  ['ey', ['ей']],
  ['ay', ['ай']],
  ['oy', ['ой']],
  ['x', ['кс']],
  ['w', ['в']],
  ['q', ['к']],
];
const LETTERS = {
  a: 'а',
  b: 'б',
  c: 'к',
  d: 'д',
  e: 'е',
  f: 'ф',
  g: 'г',
  h: 'х',
  i: 'и',
  j: 'й',
  k: 'к',
  l: 'л',
  m: 'м',
  n: 'н',
  o: 'о',
  p: 'п',
  r: 'р',
  s: 'с',
  t: 'т',
  u: 'у',
  v: 'в',
  y: 'ы',
  z: 'з',
};
const MAX_READINGS = 8;

// A few folded Cyrillic readings of a folded Latin word (none for a word
// with other letters).
export function cyrillicSpellings(word) {
  const latin = stripDiacritics(word);
  if (!/^[a-z]+$/.test(latin)) return [];
  let readings = [''];
  let i = 0;
  while (i < latin.length) {
    const group = GROUPS.find(([g]) => latin.startsWith(g, i));
    let options;
    if (group) {
      // Soft readings only after a consonant (Ulyana), never at the start.
      const afterConsonant = i > 0 && !/[aeiouy]/.test(latin[i - 1]);
      options = group[1].filter((o) => afterConsonant || !o.startsWith('ь'));
      i += group[0].length;
    } else {
      const ch = latin[i];
      // "y" after a vowel or at the end is й (Arkady, Andrey).
      options = ch === 'y' && (i === latin.length - 1 || /[aeiou]/.test(latin[i - 1] ?? '')) ? ['й', 'ий'] : [LETTERS[ch] ?? ''];
      i += 1;
    }
    const next = [];
    for (const r of readings) for (const o of options) if (next.length < MAX_READINGS) next.push(r + o);
    readings = next;
  }
  return readings.filter((r) => r.length >= 2);
}

// The key every spelling of a word shares: Cyrillic letters by a table of
// their own (no transliteration on this path: the guard asks it of every
// capitalised word of a text), Latin letter groups folded to the same.
const CYRILLIC_KEY = {
  б: 'b',
  в: 'v',
  г: 'g',
  д: 'd',
  ж: 'Z',
  з: 'z',
  к: 'k',
  л: 'l',
  м: 'm',
  н: 'n',
  п: 'p',
  р: 'r',
  с: 's',
  т: 't',
  ф: 'f',
  х: 'h',
  ц: 'c',
  ч: 'C',
  ш: 'S',
  щ: 'W',
};
const HAS_SMALL_CYRILLIC = /[а-яё]/;
// CYRILLIC_KEY by the letters' codes from U+0400.
const KEY_BY_CODE = [];
for (const [ch, k] of Object.entries(CYRILLIC_KEY)) KEY_BY_CODE[ch.charCodeAt(0) - 0x400] = k;

export function latinKey(word) {
  let key = '';
  if (HAS_SMALL_CYRILLIC.test(word)) {
    // Each key is one letter: the last one taken is kept aside, where
    // asking the growing key for its end made it anew letter by letter,
    // and the letters are read by their codes, with no text made for each
    // (the guard takes the key of every word of a large profile's names).
    let last = '';
    for (let i = 0; i < word.length; i += 1) {
      const at = word.charCodeAt(i) - 0x400;
      const k = at >= 0 && at < KEY_BY_CODE.length ? KEY_BY_CODE[at] : undefined;
      if (k && k !== last) {
        key += k;
        last = k;
      }
    }
    return key;
  }
  return stripDiacritics(word.toLowerCase().replace(/[žʐ]/g, 'zh').replace(/[šŝ]/g, 'sh').replace(/č/g, 'ch'))
    .replace(/shch|sch|shh/g, 'W')
    .replace(/kh|x/g, 'h')
    .replace(/zh/g, 'Z')
    .replace(/ch/g, 'C')
    .replace(/sh/g, 'S')
    .replace(/ts|tz/g, 'c')
    .replace(/w/g, 'v')
    .replace(/[^bcdfghklmnpqrstvzCSWZ]/g, '')
    .replace(/(.)\1+/g, '$1');
}

// Latin spellings of a Cyrillic name word, by the oracle's own table: each
// letter with the spellings of the schemes people use (the passport scheme
// of 2013, the older passport scheme, BGN/PCGN, GOST 7.79 B) and the
// informal ones (Fedor/Fyodor, Uliana/Ulyana, Kozhemiakin/Kozhemyakin,
// Ksenia/Xenia). Every combination is made, up to a bound, in lower case;
// apostrophes and primes (BGN's ʹ, GOST's ` and y') are dropped, as the
// matcher drops them from the text's words.

// Pairs first, so that "ий" can be "y" (Georgy) and "кс" can be "x".
const PAIRS = {
  ий: ['iy', 'ii', 'ij', 'i', 'y'],
  ый: ['yy', 'yi', 'iy', 'y'],
  кс: ['ks', 'x'],
  ия: ['iya', 'ia', 'ija', 'iia'],
  ье: ['ye', 'ie', 'je', 'e'],
  ьё: ['yo', 'io', 'jo', 'e'],
  ья: ['ya', 'ia', 'ja'],
  ью: ['yu', 'iu', 'ju'],
  ьи: ['yi', 'ii', 'i'],
};

const LETTERS = {
  а: ['a'],
  б: ['b'],
  в: ['v', 'w'],
  г: ['g'],
  д: ['d'],
  е: ['e', 'ye', 'je'],
  ё: ['e', 'yo', 'io', 'jo', 'ë', 'yë'],
  ж: ['zh', 'j', 'zj'],
  з: ['z'],
  и: ['i'],
  й: ['y', 'i', 'j', ''],
  к: ['k'],
  л: ['l'],
  м: ['m'],
  н: ['n'],
  о: ['o'],
  п: ['p'],
  р: ['r'],
  с: ['s'],
  т: ['t'],
  у: ['u'],
  ф: ['f'],
  х: ['kh', 'h', 'x'],
  ц: ['ts', 'tc', 'c', 'cz', 'tz'],
  ч: ['ch', 'tch'],
  ш: ['sh'],
  щ: ['shch', 'sch', 'shh'],
  ъ: ['', 'ie'],
  ы: ['y', 'i'],
  ь: ['', 'y', 'i'],
  э: ['e', 'eh'],
  ю: ['yu', 'iu', 'ju'],
  я: ['ya', 'ia', 'ja'],
};

const LIMIT = 4000;

// The Latin spellings of one word (lower case), or [] when it holds a letter
// the table lacks (a Tatar ә, a Latin or Georgian word).
export function latinSpellings(word) {
  const w = word.normalize('NFC').toLowerCase();
  // The ways to spell the rest of the word from position i, memoised.
  const memo = new Map();
  const from = (i) => {
    if (i === w.length) return [''];
    if (memo.has(i)) return memo.get(i);
    const out = new Set();
    const options = [];
    const pair = PAIRS[w.slice(i, i + 2)];
    if (pair) options.push([pair, 2]);
    if (LETTERS[w[i]]) options.push([LETTERS[w[i]], 1]);
    for (const [spellings, length] of options) {
      for (const rest of from(i + length)) {
        for (const s of spellings) {
          if (out.size >= LIMIT) break;
          out.add(s + rest);
        }
      }
    }
    const list = [...out];
    memo.set(i, list);
    return list;
  };
  if (![...w].every((c) => LETTERS[c])) return [];
  return from(0).filter((s) => s.length >= 2);
}

// Cyrillic readings of a name stored in Latin letters (Marina → Марина,
// Ayşe → Айше, Ondřej → Ондржей), the longest spellings read first; up to
// a bound. [] for a word with a letter the table lacks.
const READINGS = [
  ['shch', ['щ']],
  ['sch', ['щ', 'ш']],
  ['zh', ['ж']],
  ['kh', ['х']],
  ['ts', ['ц', 'тс']],
  ['tz', ['ц']],
  ['ch', ['ч', 'х']],
  ['sh', ['ш']],
  ['yu', ['ю']],
  ['iu', ['ю', 'иу']],
  ['ju', ['ю', 'джу']],
  ['ya', ['я', 'йа']],
  ['ia', ['ия', 'я']],
  ['ja', ['я', 'джа']],
  ['yo', ['ё', 'йо']],
  ['jo', ['ё', 'джо']],
  ['ye', ['е', 'йе']],
  ['ey', ['ей']],
  ['ay', ['ай']],
  ['oy', ['ой']],
  ['iy', ['ий']],
  ['ph', ['ф']],
  ['th', ['т']],
  ['ck', ['к']],
  ['a', ['а']],
  ['b', ['б']],
  ['c', ['к', 'ц']],
  ['d', ['д']],
  ['e', ['е', 'э']],
  ['f', ['ф']],
  ['g', ['г']],
  ['h', ['х']],
  ['i', ['и', 'й']],
  ['j', ['дж', 'й']],
  ['k', ['к']],
  ['l', ['л']],
  ['m', ['м']],
  ['n', ['н']],
  ['o', ['о']],
  ['p', ['п']],
  ['q', ['к']],
  ['r', ['р']],
  ['s', ['с']],
  ['t', ['т']],
  ['u', ['у']],
  ['v', ['в']],
  ['w', ['в']],
  ['x', ['кс']],
  ['y', ['ы', 'й', 'и']],
  ['z', ['з']],
  ['ş', ['ш']],
  ['ç', ['ч']],
  ['ğ', ['г']],
  ['ı', ['ы']],
  ['ö', ['ё']],
  ['ü', ['ю']],
  ['ä', ['э']],
  ['é', ['е']],
  ['á', ['а']],
  ['í', ['и']],
  ['ý', ['ы']],
  ['ř', ['рж']],
  ['š', ['ш']],
  ['č', ['ч']],
  ['ž', ['ж']],
  ['ě', ['е']],
  ['ů', ['у']],
  ['ť', ['ть']],
  ['ď', ['дь']],
  ['ň', ['нь']],
  ['ə', ['э', 'а']],
];

export function cyrillicReadings(word) {
  const w = word.normalize('NFC').toLowerCase();
  const memo = new Map();
  const from = (i) => {
    if (i === w.length) return [''];
    if (memo.has(i)) return memo.get(i);
    const out = new Set();
    for (const [latin, cyrillic] of READINGS) {
      if (!w.startsWith(latin, i)) continue;
      for (const rest of from(i + latin.length)) for (const c of cyrillic) if (out.size < 64) out.add(c + rest);
    }
    const list = [...out];
    memo.set(i, list);
    return list;
  };
  return from(0);
}

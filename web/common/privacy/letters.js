// Letters as the person matcher reads them: any Unicode letter with its
// combining marks (Cyrillic of Russian, Tatar, Kazakh and Bashkir, Georgian,
// Latin with diacritics). Words are compared folded: lower case, ё as е.

const LETTER = /[\p{L}\p{M}]/u;
const UPPER = /\p{Lu}|\p{Lt}/u;

// Fast paths for Latin and Russian letters; any other code unit is asked of
// the Unicode tables (a surrogate pair counts as a letter when it is one).
export function isLetterAt(s, i) {
  const c = s.charCodeAt(i);
  if (c < 128) return (c >= 97 && c <= 122) || (c >= 65 && c <= 90);
  if ((c >= 0x410 && c <= 0x44f) || c === 0x401 || c === 0x451) return true;
  if (c >= 0xd800 && c <= 0xdbff) return LETTER.test(s.slice(i, i + 2));
  if (c >= 0xdc00 && c <= 0xdfff) return LETTER.test(s.slice(i - 1, i + 1));
  return LETTER.test(s[i] ?? '');
}

export function isLetter(ch) {
  return ch !== undefined && ch !== '' && isLetterAt(ch, 0);
}

// Whether the word starting at i starts with a capital. Letters of a script
// without letter case (Arabic, Hebrew) and Georgian, whose capitals are not
// written in running text, count as capitals.
export function capitalAt(s, i) {
  const c = s.charCodeAt(i);
  if ((c >= 0x410 && c <= 0x42f) || c === 0x401 || (c >= 65 && c <= 90)) return true;
  if ((c >= 0x430 && c <= 0x44f) || c === 0x451 || (c >= 97 && c <= 122)) return false;
  const ch = s[i] ?? '';
  if (c >= 0x10d0 && c <= 0x10ff) return true;
  return UPPER.test(ch) || (ch.toLowerCase() === ch && ch.toUpperCase() === ch);
}

export function fold(s) {
  const lower = s.toLowerCase();
  return lower.includes('ё') ? lower.replaceAll('ё', 'е') : lower;
}

const APOSTROPHE = /['’ʹ]/;
const LATIN_LETTER = /[A-Za-z]/;

// The end of the word starting at `at`: letters, and letters joined by "-";
// in Latin also by an apostrophe some schemes write for ь (Sof'ya), but for
// the English possessive ("Sofya's").
export function wordEnd(text, at) {
  let i = at + 1;
  for (;;) {
    while (i < text.length && isLetterAt(text, i)) i += 1;
    if (text.charCodeAt(i) === 45 && i + 1 < text.length && isLetterAt(text, i + 1)) i += 2;
    else if (
      APOSTROPHE.test(text[i] ?? '') &&
      LATIN_LETTER.test(text[i - 1] ?? '') &&
      LATIN_LETTER.test(text[i + 1] ?? '') &&
      !(/[sS]/.test(text[i + 1]) && !isLetterAt(text, i + 2))
    )
      i += 2;
    else return i;
  }
}

// A word read without the apostrophes wordEnd lets into it.
export const withoutApostrophes = (norm) => (APOSTROPHE.test(norm) ? norm.replace(/['’ʹ]/g, '') : norm);

// A word with stray marks cut from both ends (quotes, dots, digits).
export function cleanWord(word) {
  let start = 0;
  let end = word.length;
  while (start < end && !isLetterAt(word, start)) start += 1;
  while (end > start && !isLetterAt(word, end - 1)) end -= 1;
  return word.slice(start, end);
}

export const isCyrillic = (s) => /[\u0400-\u04ff]/.test(s);
// Russian words: only the letters of the Russian alphabet (the dictionary's).
export const isRussian = (s) => /^[а-яё-]+$/i.test(s);

// Addresses in free text: a street, square or town keyword, the name after
// it and an optional house number ("ул. Ленина 5а", "проспект Мира 12б",
// "г. Москва"), letter case ignored. The keyword starts a word: it is never
// the end of a longer one ("на каждом уроке" holds no "дом"). One rule for
// stored notes and for the outgoing guard.
export const ADDRESS_MARKER = '[Адрес]';

const ADDRESS = /(?:г\.|город|ул\.|улица|пр\.|проспект|пер\.|переулок|пл\.|площадь|д\.|дом)\s+[а-яё][а-яё-]+(?:\s*\d+[а-яё]?)?/g;
const WORD_CHAR = /[\p{L}\p{M}\d_]/u;

// Every address of a text: [{start, end}]. A match whose keyword ends a
// longer word is tried again one character on.
export function addressSpans(text) {
  const out = [];
  // Looked for in lower case (one pass without case folding), where that
  // keeps every character's place.
  const lowered = text.toLowerCase();
  const same = lowered.length === text.length;
  const source = same ? lowered : text;
  const re = new RegExp(ADDRESS.source, same ? 'g' : 'gi');
  let m;
  while ((m = re.exec(source)) !== null) {
    if (m.index > 0 && WORD_CHAR.test(source[m.index - 1])) {
      re.lastIndex = m.index + 1;
      continue;
    }
    out.push({ start: m.index, end: m.index + m[0].length });
  }
  return out;
}

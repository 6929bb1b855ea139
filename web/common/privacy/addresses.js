// Addresses in free text: a street, square or town keyword, the name after
// it and an optional house number ("ул. Ленина 5а", "проспект Мира 12б",
// "г. Москва"), letter case ignored. The keyword starts a word: it is never
// the end of a longer one ("на каждом уроке" holds no "дом"). One rule for
// stored notes and for the outgoing guard.
export const ADDRESS_MARKER = '[Адрес]';

const ADDRESS = /(?:г\.|город|ул\.|улица|пр\.|проспект|пер\.|переулок|пл\.|площадь|д\.|дом)\s+[А-ЯЁа-яё][А-ЯЁа-яё-]+(?:\s*\d+[А-ЯЁа-яё]?)?/gi;
const WORD_CHAR = /[\p{L}\p{M}\d_]/u;

// Every address of a text: [{start, end}]. A match whose keyword ends a
// longer word is tried again one character on.
export function addressSpans(text) {
  const out = [];
  const re = new RegExp(ADDRESS.source, ADDRESS.flags);
  let m;
  while ((m = re.exec(text)) !== null) {
    if (m.index > 0 && WORD_CHAR.test(text[m.index - 1])) {
      re.lastIndex = m.index + 1;
      continue;
    }
    out.push({ start: m.index, end: m.index + m[0].length });
  }
  return out;
}

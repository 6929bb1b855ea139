// Addresses in free text: a street, square or town keyword, the name after
// it and an optional house number ("ул. Ленина 5а", "проспект Мира 12б",
// "г. Москва"), letter case ignored. The keyword starts a word: it is never
// the end of a longer one ("на каждом уроке" holds no "дом"). One rule for
// stored notes and for the outgoing guard.
export const ADDRESS_MARKER = '[Адрес]';

const ADDRESS = /(?<![\p{L}\p{M}\d_])(?:г\.|город|ул\.|улица|пр\.|проспект|пер\.|переулок|пл\.|площадь|д\.|дом)\s+[А-ЯЁа-яё][А-ЯЁа-яё-]+(?:\s*\d+[А-ЯЁа-яё]?)?/giu;

// Every address of a text: [{start, end}].
export function addressSpans(text) {
  const out = [];
  for (const m of text.matchAll(ADDRESS)) out.push({ start: m.index, end: m.index + m[0].length });
  return out;
}

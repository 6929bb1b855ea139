// Case forms of Russian name words by the way a word ends: the oracle's own
// rules, generous on purpose (a form that no Russian word has costs nothing):
// both spellings after hushing letters, plural forms of surnames, the
// adjectival forms of -ский and -ая (also street names: Кленовая → Кленовой).

// Letters are Unicode letters with their combining marks: a Tatar "Әлфия" or
// a Georgian name is one word, never cut at its first unusual letter.
export const CYRILLIC = /^[\p{Script=Cyrillic}\p{M}]+$/u;

export const fold = (s) => s.normalize('NFC').toLowerCase().replace(/ё/g, 'е');

const DECLENSIONS = [
  [/ия$/, 2, ['ия', 'ии', 'ию', 'ией', 'иею', 'ье', 'ью']],
  [/(ая|яя)$/, 2, ['ая', 'ой', 'ую', 'ою', 'ей', 'юю', 'их', 'ых']],
  [/ий$/, 2, ['ий', 'ия', 'ию', 'ием', 'ии', 'ого', 'ому', 'им', 'ом', 'ие', 'их', 'ими']],
  [/[ыо]й$/, 2, ['ый', 'ой', 'ого', 'ому', 'ым', 'ом', 'ые', 'ых', 'ыми']],
  [/й$/, 1, ['й', 'я', 'ю', 'ем', 'ём', 'е', 'и']],
  [/ь$/, 1, ['ь', 'я', 'ю', 'ем', 'ём', 'е', 'и', 'ью']],
  [/а$/, 1, ['а', 'ы', 'и', 'е', 'у', 'ой', 'ою', 'ей', 'ею', 'ых', 'ым']],
  [/я$/, 1, ['я', 'и', 'е', 'ю', 'ей', 'ею']],
  [/[бвгджзклмнпрстфхцчшщ]$/, 0, ['', 'а', 'у', 'ом', 'ем', 'ём', 'е', 'ым', 'ой', 'ою', 'ы', 'ых', 'ыми', 'и']],
];

// Stems that lose a vowel when declined (Павел → Павла, Любовь → Любви,
// Лев → Льва, Васёк → Васька, Олежек → Олежка, Галчонок → Галчонка).
// Only these: a general rule would make "игра" a form of "Игорь".
const FLEETING = new Map([
  ['павел', 'павл'],
  ['лев', 'льв'],
  ['любовь', 'любв'],
]);

function fleetingStems(word) {
  if (FLEETING.has(word)) return [FLEETING.get(word)];
  if (/[^аеёиоуыэюя]ек$/.test(word)) return [`${word.slice(0, -2)}ьк`, `${word.slice(0, -2)}к`];
  if (/онок$/.test(word)) return [`${word.slice(0, -2)}к`];
  return [];
}

// Every form of one word, folded. Words of other scripts, and words ending
// in a vowel Russian does not decline (-о, -е, -и, -у, -ю), stand as they are.
export function wordForms(word) {
  const w = fold(word);
  const forms = new Set([w]);
  if (!CYRILLIC.test(w)) return forms;
  // A name that loses a vowel declines from its short stem only.
  if (FLEETING.has(w)) {
    for (const e of ['а', 'у', 'ом', 'е', 'и', 'ы', 'ью']) forms.add(FLEETING.get(w) + e);
    return forms;
  }
  // A short name in -ая (Тая, Рая) declines as a noun, not as an adjective.
  const rules = /^[^аеёиоуыэюя]ая$/.test(w) ? DECLENSIONS.filter(([p]) => p.source === 'я$') : DECLENSIONS;
  for (const [pattern, cut, endings] of rules) {
    if (!pattern.test(w)) continue;
    const stem = w.slice(0, w.length - cut);
    for (const e of endings) forms.add(fold(stem + e));
    break;
  }
  for (const stem of fleetingStems(w)) for (const e of ['а', 'у', 'ом', 'ем', 'е', 'и', 'ью', 'ы']) forms.add(fold(stem + e));
  return forms;
}

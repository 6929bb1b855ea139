// A stored home address and the ways it is written again: the street's
// name in its case forms near the house number ("Кленовая 14-52", "улице
// Кленовой, дом 14, квартира 52", "живёт в доме 14 по Кленовой"), or the
// house and the flat with their keywords ("д. 14, кв. 52") or as a pair
// ("14-52") beside a street keyword. The oracle's own reading, shared with
// nothing of the page.
import { fold, wordForms } from './declension.mjs';

// Words of an address that are not the street's own name, folded.
const KEYWORDS = new Set(
  `ул улица улицы улице улицу улицей пр пр-т просп проспект проспекта проспекте пер переулок переулка переулке
  б-р бульвар бульвара бульваре ш шоссе пл площадь площади наб набережная набережной проезд проезда проезде
  мкр микрорайон микрорайона микрорайоне тупик аллея аллее линия г город города городе гор пос поселок
  поселка поселке п с село села селе дер деревня деревни деревне д дом дома доме кв квартира квартиры
  квартире корп корпус корпуса к стр строение обл область области край края р-н район района респ республика
  республики россия рф`
    .split(/\s+/)
    .filter(Boolean),
);
const FLAT = /^(кв|квартира|квартиры|квартире|квартиру|квартирой)$/;
const STREET_WORD = /^(ул|улиц|пр|просп|проспект|пер|переул|б-р|бульвар|ш|шоссе|пл|площад|наб|набережн|проезд|мкр|микрорайон|аллее?|линия)/;

// {street: [words], house, flat} of a stored address, or null.
export function storedAddress(text) {
  const words = [...String(text).matchAll(/[\p{L}\p{M}]+(?:-[\p{L}\p{M}]+)*|\d+[\p{L}]?(?:\/\d+)?/gu)].map((m) => m[0]);
  const street = [];
  let house = null;
  let flat = null;
  let previous = '';
  for (const word of words) {
    const w = fold(word);
    if (/^\d{5,}$/.test(w)) {
      // A postal code.
    } else if (/^\d/.test(w)) {
      if (FLAT.test(previous)) flat = w;
      else if (house === null) house = w;
      else if (flat === null && !/^(корп|корпус|к|стр|строение)$/.test(previous)) flat = w;
    } else if (!KEYWORDS.has(w) && house === null) street.push(word);
    previous = w;
  }
  // A city or region written before the street ("г. Казань, ул. Кленовая"):
  // the street is the part after the last street keyword when there is one.
  const lower = words.map(fold);
  const keywordAt = lower.findLastIndex((w, i) => STREET_WORD.test(w) && KEYWORDS.has(w) && i < (house === null ? lower.length : lower.indexOf(house)));
  const after = keywordAt >= 0 ? words.slice(keywordAt + 1).filter((w) => street.includes(w)) : [];
  const before = keywordAt >= 0 ? words.slice(0, keywordAt).filter((w) => street.includes(w)) : street;
  const streetWords = after.length > 0 ? after : before.slice(-2);
  if (streetWords.length === 0 || house === null) return null;
  return { street: streetWords, house, flat };
}

// What the matcher looks for: the street's forms, the house and the flat.
export function addressNeedles(address) {
  const forms = new Set();
  for (const word of address.street) if ([...word].length >= 3) for (const f of wordForms(word)) forms.add(f);
  return { forms, house: address.house, flat: address.flat };
}

// What may stand between the street and its house: punctuation, keywords
// and the little words of "дом 14 по Кленовой", "Кленовая, д. 14".
const GAP = /^(?:[\s,.;:№]|ул|улица|улице|улицы|улицу|пр|просп|проспект|проспекте|пер|переулок|переулке|б-р|бульвар|бульваре|д|дом|доме|дома|по|на|в)*$/u;

// The numbers and words of a (normalised, folded) text, read once for all
// the addresses looked for in it.
export function addressReading(text) {
  const numbers = [...text.matchAll(/(?<![\d\p{L}])(\d+[\p{L}]?)(?![\d\p{L}])/gu)].map((m) => ({ value: m[1], at: m.index, end: m.index + m[1].length }));
  const words = numbers.length === 0 ? [] : [...text.matchAll(/[\p{L}\p{M}]+/gu)].map((m) => ({ value: m[0], at: m.index, end: m.index + m[0].length }));
  return { text, numbers, words };
}

// Whether a text (its addressReading) writes the address: the street beside
// the house number, or the house and flat numbers beside their keywords.
export function writesAddress({ text, numbers, words }, needles) {
  const houses = numbers.filter((n) => n.value === needles.house);
  if (houses.length === 0) return null;
  for (const w of words) {
    if (!needles.forms.has(w.value)) continue;
    const beside = houses.find((h) => (h.at >= w.end ? GAP.test(text.slice(w.end, h.at)) : h.end <= w.at && GAP.test(text.slice(h.end, w.at))));
    if (beside) return text.slice(Math.min(beside.at, w.at), Math.max(beside.end, w.end));
  }
  if (needles.flat) {
    // "д. 14, кв. 52", "дом 14 квартира 52", "14-52" after a street keyword
    // or a marker the guard put in the street's place.
    const pattern = new RegExp(
      `(?:(?:д|дом|доме|дома)\\.?\\s*№?\\s*${needles.house}\\s*[,;]?\\s*(?:(?:корп|к|стр)\\.?\\s*\\d+\\s*[,;]?\\s*)?(?:кв|квартира|квартире|квартиры)\\.?\\s*№?\\s*${needles.flat})` +
        `|(?:(?:ул|улица|улице|\\])[^\\d]{0,30}${needles.house}\\s*[-/]\\s*${needles.flat}(?!\\d))` +
        // "14-52 по Кленовой": house and flat, then the street.
        `|(?:(?<!\\d)${needles.house}\\s*[-/]\\s*${needles.flat}(?!\\d)(?=\\s+(?:по|на)\\s+(?:улице\\s+)?(?:${[...needles.forms].join('|')})(?![\\p{L}])))`,
      'u',
    );
    const m = pattern.exec(text);
    if (m) return m[0];
  }
  return null;
}

// The stored home addresses of the open profile's people, found in outgoing
// text however they are written: the street by its name in any case, with
// its house number before or after it and only street, house and flat
// words or separators between ("Кленовая 14-52", "улице Кленовой, дом 14,
// квартира 52", "живёт в доме 14 по Кленовой" of a stored "ул. Кленовая,
// д. 14, кв. 52"), with the flat, block and building numbers beside it.
// A text is looked at only where a known house number stands, so the time
// follows the text, not the number of people.
import { ADDRESS_MARKER } from './addresses.js';
import { CountedTexts } from './hashBag.js';
import { cyrillicSpellings } from './latinNames.js';
import { fold } from './letters.js';

// Words of an address that are no street's name (small letters, ё as е,
// without a dot).
const STREET_WORDS = new Set(
  'ул улица улицы улице улицу улицей пр просп проспект проспекта проспекте проспекту пр-т пр-кт пер переулок переулка переулке переулку пл площадь площади б-р бульвар бульвара бульваре наб набережная набережной шоссе мкр микрорайон микрорайона микрорайоне проезд проезда проезде тупик аллея'.split(
    ' ',
  ),
);
const HOUSE_WORDS = new Set(['д', 'дом', 'доме', 'дома']);
const FLAT_WORDS = new Set('кв квартира квартире квартиры корп корпус к стр строение'.split(' '));
const TOWN_WORDS = new Set(['г', 'город', 'гор', 'пос', 'поселок', 'с', 'село', 'дер', 'деревня', 'пгт']);
const REGION_WORDS = new Set('обл область край р-н район республика респ россия рф ао'.split(' '));
// Words that may stand between a street and its house in a text.
const BETWEEN_WORDS = new Set([
  ...STREET_WORDS,
  ...HOUSE_WORDS,
  'по',
  'на',
  'номер',
  'no',
  ...'street st ulitsa ul avenue ave prospekt house dom d'.split(' '),
]);

const ENDINGS = 'ого его ому ему ыми ими ая яя ый ий ой ое ее ую юю ым им ых их ые ие ом ем а я ы и у ю е о ь'.split(' ');

// A street's name without its case ending: "кленовая" -> "кленов", "мира" -> "мир".
export function streetStem(word) {
  const w = fold(word);
  for (const end of ENDINGS) if (w.endsWith(end) && w.length - end.length >= 3) return w.slice(0, -end.length);
  return w;
}

// A word of the text is the street of a stem: the stem and a case ending;
// a street written in Latin letters (Sirenevaya 23-117) by its Cyrillic
// readings.
function isStreetWord(word, house) {
  const w = fold(word);
  for (const reading of /^[a-z]+$/.test(w) ? cyrillicSpellings(w) : [w]) {
    for (let cut = 0; cut <= 3 && reading.length - cut >= 3; cut += 1) {
      const stem = reading.slice(0, reading.length - cut);
      if (has(streets, house + SEP + stem)) return stem;
    }
  }
  return null;
}

// The letters of an address's words, in small letters (as fold leaves
// them; ſ is an s).
function isAddressLetter(c) {
  return (c >= 0x61 && c <= 0x7a) || (c >= 0x430 && c <= 0x44f) || c === 0x451 || c === 0x17f;
}
const isDigit = (c) => c >= 0x30 && c <= 0x39;

// The parts of a folded address (split at "," and ";"), each a list of its
// tokens: a number (a letter right after it and alone, "14а", belongs to
// it), a word (letters, and letters joined by "-"; a dot after it is
// dropped), or a dash ("-" or "/"); anything else stands between tokens.
// Read by its characters: a profile's thousands of addresses cost no
// matches of a regular expression.
function addressTokens(text) {
  const parts = [[]];
  for (let i = 0; i < text.length;) {
    const c = text.charCodeAt(i);
    if (isDigit(c)) {
      let end = i + 1;
      while (end < text.length && isDigit(text.charCodeAt(end))) end += 1;
      parts[parts.length - 1].push({ number: text.slice(i, end) });
      i = end;
      if (i < text.length && isAddressLetter(text.charCodeAt(i)) && !(i + 1 < text.length && isAddressLetter(text.charCodeAt(i + 1)))) i += 1;
    } else if (isAddressLetter(c)) {
      let end = i + 1;
      for (;;) {
        while (end < text.length && isAddressLetter(text.charCodeAt(end))) end += 1;
        if (end + 1 < text.length && text.charCodeAt(end) === 0x2d && isAddressLetter(text.charCodeAt(end + 1))) end += 2;
        else break;
      }
      parts[parts.length - 1].push({ word: text.slice(i, end) });
      i = end < text.length && text.charCodeAt(end) === 0x2e ? end + 1 : end;
    } else {
      if (c === 0x2c || c === 0x3b) parts.push([]);
      else if (c === 0x2d || c === 0x2f) parts[parts.length - 1].push({ dash: true });
      i += 1;
    }
  }
  return parts;
}

// A stored address as {stems (the street's words), house, flat}, or null
// when it names no numbered house on a street ("Совпадает", "г. Казань").
export function parseAddress(stored) {
  const parts = addressTokens(fold(String(stored ?? '')));
  let house = null;
  let flat = null;
  let street = null; // the words after a street keyword
  let before = []; // the words of the part that holds the house, or of the part before it
  let previous = [];
  for (const part of parts) {
    const words = [];
    let expect = null; // what the next number is: 'house', 'flat', 'other'
    let skip = false;
    for (let i = 0; i < part.length; i += 1) {
      const t = part[i];
      if (t.word !== undefined) {
        if (TOWN_WORDS.has(t.word) || REGION_WORDS.has(t.word)) skip = true;
        else if (STREET_WORDS.has(t.word)) street ??= [];
        else if (HOUSE_WORDS.has(t.word)) expect = 'house';
        else if (FLAT_WORDS.has(t.word)) expect = t.word.startsWith('кв') ? 'flat' : 'other';
        else if (!skip && t.word.length >= 3) {
          words.push(t.word);
          if (street && house === null) street.push(t.word);
        }
        continue;
      }
      if (t.dash) continue;
      // "ул. 8 Марта": a number that starts a street's name.
      if (street && street.length === 0 && house === null && expect === null && part[i + 1]?.word !== undefined) continue;
      if (expect === 'other') {
        expect = null;
        continue;
      }
      if (expect === 'flat' || (expect === null && house !== null)) {
        flat ??= t.number;
      } else if (house === null) {
        house = t.number;
        before = words.length > 0 ? [...words] : previous;
        // "14-52", "14/52": the flat after the house.
        if (part[i + 1]?.dash && part[i + 2]?.number) {
          flat ??= part[i + 2].number;
          i += 2;
        }
      }
      expect = null;
    }
    if (!skip && words.length > 0) previous = words;
  }
  const names = street && street.length > 0 ? street : before;
  if (house === null || names.length === 0) return null;
  return { stems: [...new Set(names.map(streetStem))], house, flat };
}

// The parsed addresses in three flat tables of counts, keyed by texts kept
// as their hashes (a large profile has thousands of houses, each with one
// address or a few: maps nested per house and per street took a map or two
// apiece, and a map's entry and its text each key): a house number, a house
// number and a street's stem, and those with a flat ('' for none).
const SEP = '\u0001';
let houses = new CountedTexts(); // house -> count
let streets = new CountedTexts(); // house SEP stem -> count
let flats = new CountedTexts(); // house SEP stem SEP flat -> count
const has = (texts, key) => texts.idOf(key) >= 0;
// Row key -> its stored addresses (one text or a list), parsed, or not yet:
// a large profile's list is read in the time of keeping them, and they are
// parsed after it (parseSomeAddresses), at the latest before a text is
// looked at. A row's parsed addresses are parsed again when it is forgotten,
// to count them out.
let byKey = new Map();
let unparsed = new Map();

function step(texts, key, by) {
  if (by > 0) texts.countUp(key);
  else texts.countDown(key);
}

function countAll(parsed, by) {
  for (const a of parsed) {
    const flat = a.flat ?? '';
    for (const stem of a.stems) {
      step(houses, a.house, by);
      step(streets, a.house + SEP + stem, by);
      step(flats, a.house + SEP + stem + SEP + flat, by);
    }
  }
}

const parsedOf = (addresses) => (Array.isArray(addresses) ? addresses : [addresses]).map(parseAddress).filter(Boolean);

// The row of `key` no longer holds its addresses.
export function forgetAddresses(key) {
  if (unparsed.delete(key)) return;
  const had = byKey.get(key);
  if (had === undefined) return;
  byKey.delete(key);
  countAll(parsedOf(had), -1);
}

// The addresses of the row of `key` (a list of stored texts, or one text),
// replacing those it had.
export function learnAddresses(key, addresses) {
  forgetAddresses(key);
  if (Array.isArray(addresses) ? addresses.length > 0 : typeof addresses === 'string' && addresses !== '') unparsed.set(key, addresses);
}

function parseStored(key, addresses) {
  const parsed = parsedOf(addresses);
  if (parsed.length === 0) return;
  byKey.set(key, addresses);
  countAll(parsed, 1);
}

// Parses up to `limit` rows' addresses learned since the last call; whether
// any are left.
export function parseSomeAddresses(limit = Infinity) {
  let n = 0;
  for (const [key, addresses] of unparsed) {
    if (n >= limit) return true;
    unparsed.delete(key);
    parseStored(key, addresses);
    n += 1;
  }
  return false;
}

export const addressesUnparsed = () => unparsed.size > 0;

export function resetKnownAddresses() {
  houses = new CountedTexts();
  streets = new CountedTexts();
  flats = new CountedTexts();
  byKey = new Map();
  unparsed = new Map();
}

export function knownAddressCount() {
  parseSomeAddresses();
  return byKey.size;
}

const SEPARATOR = /[\s,.:№–—-]/u;
const LETTER = /[\p{L}\p{M}]/u;

// The word that ends at `end` (its start, its text), past separators.
function wordBefore(text, end) {
  let i = end;
  while (i > 0 && SEPARATOR.test(text[i - 1])) i -= 1;
  const wordEnd = i;
  while (i > 0 && (LETTER.test(text[i - 1]) || (text[i - 1] === '-' && LETTER.test(text[i - 2] ?? '')))) i -= 1;
  return wordEnd > i ? { start: i, end: wordEnd, word: text.slice(i, wordEnd) } : null;
}

function wordAfter(text, start) {
  let i = start;
  while (i < text.length && SEPARATOR.test(text[i])) i += 1;
  const wordStart = i;
  while (i < text.length && (LETTER.test(text[i]) || (text[i] === '-' && LETTER.test(text[i + 1] ?? '')))) i += 1;
  return i > wordStart ? { start: wordStart, end: i, word: text.slice(wordStart, i) } : null;
}

// The street of a house number: the first word before (or after) it that is
// no street or house word, within a few words; null when that word is none
// of the house's streets. What stands between may be only such words and
// separators.
function streetBeside(text, at, house, after) {
  let pos = at;
  for (let steps = 0; steps < 4; steps += 1) {
    const w = after ? wordAfter(text, pos) : wordBefore(text, pos);
    if (!w || w.end - w.start > 40) return null;
    const between = after ? text.slice(pos, w.start) : text.slice(w.end, pos);
    if (/\d/.test(between)) return null;
    const norm = fold(w.word);
    if (BETWEEN_WORDS.has(norm)) {
      pos = after ? w.end : w.start;
      continue;
    }
    return isStreetWord(w.word, house) ? w : null;
  }
  return null;
}

// The words and numbers of an address that may stand beside its street and
// house: the keywords before, the flat, block and building after.
const KEYWORDS_BEFORE =
  /(?:(?:ул|пр|пер|пл|наб|д|просп)\.\s*|(?:улиц\p{L}*|проспект\p{L}*|переул\p{L}*|площад\p{L}*|бульвар\p{L}*|набережн\p{L}*|дом|доме)\s+|(?:кв\.?|квартир\p{L}*)\s*\d+[\s,]*)$/iu;
const FLATS_AFTER =
  /\s*[-/]\s*\d+[а-яё]?(?!\d)|[\s,]*(?:кв\.?|квартир\p{L}*|корп\.?|корпус\p{L}*|к\.|стр\.?|строени\p{L}*|flat|apt\.?|apartment|kv\.?)\s*\d+[а-яё]?(?!\d)/iuy;

function extendBefore(text, start) {
  let s = start;
  for (let guard = 0; guard < 4; guard += 1) {
    const m = KEYWORDS_BEFORE.exec(text.slice(Math.max(0, s - 24), s));
    if (!m || m[0].length === 0) break;
    const at = s - m[0].length;
    if (at > 0 && LETTER.test(text[at - 1])) break;
    s = at;
  }
  return s;
}

function extendAfter(text, end, street) {
  let e = end;
  for (let guard = 0; guard < 4; guard += 1) {
    FLATS_AFTER.lastIndex = e;
    const m = FLATS_AFTER.exec(text);
    if (!m) break;
    e += m[0].length;
  }
  // A known flat after a comma or a blank alone ("Кленовая 14, 52").
  const bare = /^[\s,]+(\d+)(?!\d)/.exec(text.slice(e, e + 12));
  if (bare && has(flats, street + SEP + bare[1])) e += bare[0].length;
  return e;
}

const HOUSE_NUMBER = /\d+/g;
const MONTH_AFTER = /^\s+(?:январ|феврал|март|апрел|ма[яй]|июн|июл|август|сентябр|октябр|ноябр|декабр)/iu;

// The text with every known address replaced by "[Адрес]".
export function maskKnownAddresses(text) {
  parseSomeAddresses();
  if (houses.size === 0 || typeof text !== 'string' || text === '') return text;
  const spans = [];
  HOUSE_NUMBER.lastIndex = 0;
  let m;
  while ((m = HOUSE_NUMBER.exec(text)) !== null) {
    const house = m[0];
    if (!has(houses, house)) continue;
    const start = m.index;
    let end = start + m[0].length;
    if (/[а-яё]/i.test(text[end] ?? '') && !LETTER.test(text[end + 1] ?? '')) end += 1;
    if (LETTER.test(text[start - 1] ?? '') || /\d/.test(text[start - 1] ?? '')) continue;
    // "Победы 9 мая" is a date.
    if (MONTH_AFTER.test(text.slice(end, end + 12))) continue;
    // "23-117 по Сиреневой": the flat may stand between the house and the street after it.
    const flatAfter = /^\s*[-/]\s*\d+[а-яё]?(?!\d)/iu.exec(text.slice(end, end + 12))?.[0].length ?? 0;
    const street = streetBeside(text, start, house, false) ?? streetBeside(text, end + flatAfter, house, true);
    if (!street) continue;
    const stem = isStreetWord(street.word, house);
    const from = extendBefore(text, Math.min(street.start, start));
    const to = extendAfter(text, Math.max(street.end, end), house + SEP + stem);
    if (spans.length > 0 && from < spans[spans.length - 1].end) spans[spans.length - 1].end = Math.max(to, spans[spans.length - 1].end);
    else spans.push({ start: from, end: to });
    HOUSE_NUMBER.lastIndex = to;
  }
  if (spans.length === 0) return text;
  let out = '';
  let last = 0;
  for (const s of spans) {
    out += text.slice(last, s.start) + ADDRESS_MARKER;
    last = s.end;
  }
  return out + text.slice(last);
}

// Addresses in free text, letter case ignored: a street, square or town
// keyword and the name after it, with the house, flat, block and building
// numbers that follow ("ул. Ленина 5а", "проспект Мира 12б", "г. Москва",
// "ул. Кленовая, д. 14, кв. 52"); a declined street keyword with a
// capitalised name and a house number ("улице Кленовой, дом 14, квартира
// 52"); a house keyword with a number in any case ("д. 14", "доме 14 по
// Кленовой"), and a flat ("кв. 52"). A street named without a house ("на
// улице Гагарина") is a place, not someone's home, and stays. The keyword
// starts a word: it is never the end of a longer one ("на каждом уроке"
// holds no "дом"). One rule for stored notes and for the outgoing guard.
export const ADDRESS_MARKER = '[Адрес]';

// Looked for in small letters. The keywords a name follows as in the rule
// of old (nominative or cut short; "дом ребёнка" is one too).
const TOWN = 'г\\.|город';
const PLAIN = 'ул\\.|улица|пр\\.|проспект|пер\\.|переулок|пл\\.|площадь|д\\.|дом';
// Street keywords in another case, or of other kinds of street: a house
// number must follow the name.
const DECLINED =
  'улиц[еуы]|улицей|проспект(?:а|е|у|ом)|переул(?:ка|ке|ку|ком)|площад(?:и|ью)|бульвар(?:а|е|у|ом)?|б-р|наб\\.|набережн(?:ая|ой|ую)|пр-т|пр-кт|просп\\.|мкр\\.?|микрорайон(?:а|е|у|ом)?|проезд(?:а|е|у|ом)?|шоссе';
const HOUSE_WORD = 'д\\.|дом|доме';
const FLAT_WORD = 'кв\\.?|квартир(?:а|е|у|ы|ой)|корп\\.?|корпус(?:а|е)?|к\\.|стр\\.?|строени(?:е|я|и)';
// A number with at most one letter ("5а"), not the start of a date or a
// fraction ("12.03.2024").
const NUMBER = '\\d+(?:[а-яё](?![а-яё]))?(?!\\d|[.,]\\d)';
const NAME = '[а-яё][а-яё-]+';
// A house number after a street's name, and the flat after it ("14",
// ", д. 14", " 14-52", " 14/2").
const HOUSE = `[\\s,]*(?:(?:${HOUSE_WORD})\\s*)?${NUMBER}(?:\\s*[/-]\\s*${NUMBER})?`;
// Flats, blocks and buildings, each with its number.
const FLATS = `(?:[\\s,]*(?:${FLAT_WORD})\\s*${NUMBER})*`;

// The rules, each looked for by a pattern of its own (one pattern of them
// all scans a long text in twice the time); group 1 is the name after the
// keyword, where the rule has one.
const RULES = [
  { source: `(?:${TOWN})\\s+(${NAME})` },
  { source: `(?:${PLAIN})\\s+(${NAME})(?:${HOUSE})?${FLATS}` },
  { source: `(?:${DECLINED})\\s+(${NAME})${HOUSE}${FLATS}`, capitalName: true },
  { source: `(?:${HOUSE_WORD})\\s*${NUMBER}(?:\\s*[/-]\\s*${NUMBER})?${FLATS}`, streetAfter: true },
  { source: `(?:кв\\.|квартир(?:а|е|у|ы|ой))\\s*${NUMBER}${FLATS}`, streetAfter: true },
];
const WORD_CHAR = /[\p{L}\p{M}\d_]/u;
// "… доме 14 по Кленовой": the street after a house.
const STREET_AFTER = /[ \u00a0]+по[ \u00a0]+(?:(?:улице|ул\.|проспекту|пр\.|переулку|пер\.|бульвару)[ \u00a0]+)?[А-ЯЁ][а-яё-]+/y;

const isCapital = (c) => c !== undefined && ((c >= 'А' && c <= 'Я') || c === 'Ё' || (c >= '0' && c <= '9'));

// Every address of a text: [{start, end}], in order, none overlapping. A
// match whose keyword ends a longer word, or whose declined keyword has no
// capitalised name, is tried again one character on.
export function addressSpans(text) {
  const found = [];
  // Looked for in small letters (one pass without case folding), where that
  // keeps every character's place.
  const lowered = text.toLowerCase();
  const same = lowered.length === text.length;
  const source = same ? lowered : text;
  for (const rule of RULES) {
    const re = new RegExp(rule.source, same ? 'g' : 'gi');
    let m;
    while ((m = re.exec(source)) !== null) {
      const nameAt = rule.capitalName ? m.index + m[0].indexOf(m[1]) : -1;
      if ((m.index > 0 && WORD_CHAR.test(source[m.index - 1])) || (nameAt >= 0 && !isCapital(text[nameAt]))) {
        re.lastIndex = m.index + 1;
        continue;
      }
      let end = m.index + m[0].length;
      if (rule.streetAfter) {
        STREET_AFTER.lastIndex = end;
        if (STREET_AFTER.test(text)) end = STREET_AFTER.lastIndex;
        re.lastIndex = end;
      }
      found.push({ start: m.index, end });
    }
  }
  if (found.length <= 1) return found;
  // The earliest of overlapping matches, and of those starting together the longest.
  found.sort((x, y) => x.start - y.start || y.end - x.end);
  const out = [];
  for (const span of found) {
    const last = out[out.length - 1];
    if (last && span.start < last.end) continue;
    out.push(span);
  }
  return out;
}

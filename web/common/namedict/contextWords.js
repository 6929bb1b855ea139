// Words that tell what the capitalised word after them is: a kinship word
// ("мама Гульназ", "с братом Тимуром") is followed by a person's name; a
// street word ("улица Гагарина", "на проспекте Мира") and "имени" ("Лицей
// имени Пушкина") by a name that stands for a place or an institution. All
// folded (lower case, ё as е), in every case form of the singular.

// Nouns of the first declension (-а/-я) and of the second (a consonant),
// declined here; irregular ones are listed with their forms.
const KIN_FEMININE =
  'мама мамочка мамуля папа папочка бабушка бабуля баба дедушка дедуля сестра сестренка сестричка тетя тетушка дядя дядюшка мачеха опекунша дочка дочурка внучка племянница кузина крестная'.split(
    ' ',
  );
const KIN_MASCULINE = 'брат братик братишка опекун отчим сын сынок внук племянник кузен крестный дед муж супруг попечитель'.split(' ');
const KIN_IRREGULAR =
  'мать матери матерью отец отца отцу отцом отце дочь дочери дочерью супруга супруги супруге супругу супругой жена жены жене жену женой'.split(' ');

const STREET_FEMININE = 'улица площадь набережная аллея станция деревня'.split(' ');
const STREET_MASCULINE = 'проспект переулок бульвар проезд тупик микрорайон поселок город район'.split(' ');
const STREET_FIXED = 'ул пр пер пл наб просп мкр пос б-р пр-т шоссе метро им имени'.split(' ');

function firstDeclension(word, into) {
  const stem = word.slice(0, -1);
  const soft = /я$/.test(word);
  const hushed = /[гкхжшчщ]$/.test(stem);
  const endings = soft ? ['я', 'и', 'е', 'ю', 'ей', 'ею'] : ['а', hushed ? 'и' : 'ы', 'е', 'у', 'ой', 'ою', 'ей'];
  for (const e of endings) into.add(stem + e);
}

function secondDeclension(word, into) {
  into.add(word);
  if (/ок$/.test(word)) {
    const stem = word.slice(0, -2) + 'к';
    for (const e of ['а', 'у', 'ом', 'е']) into.add(stem + e);
  } else if (/(ый|ий|ой)$/.test(word)) {
    const stem = word.slice(0, -2);
    for (const e of ['ого', 'ому', 'ым', 'ом', 'ий', 'ая', 'ой', 'ую']) into.add(stem + e);
  } else if (/ь$/.test(word)) {
    const stem = word.slice(0, -1);
    for (const e of ['и', 'ью']) into.add(stem + e);
  } else {
    for (const e of ['а', 'у', 'ом', 'е', 'ем']) into.add(word + e);
  }
}

function declinedSet(feminine, masculine, fixed) {
  const out = new Set(fixed);
  for (const w of feminine) {
    if (/ая$/.test(w)) for (const e of ['ая', 'ой', 'ую']) out.add(w.slice(0, -2) + e);
    else if (/ь$/.test(w)) secondDeclension(w, out);
    else firstDeclension(w, out);
  }
  for (const w of masculine) secondDeclension(w, out);
  return out;
}

let kin = null;
let streets = null;

export function isKinshipWord(folded) {
  kin ??= declinedSet(KIN_FEMININE, KIN_MASCULINE, KIN_IRREGULAR);
  return kin.has(folded);
}

// Street words and "имени": the name after them is no person's.
export function isPlaceWord(folded) {
  streets ??= declinedSet(STREET_FEMININE, STREET_MASCULINE, STREET_FIXED);
  return streets.has(folded);
}

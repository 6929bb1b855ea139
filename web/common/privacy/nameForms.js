// The word forms of one word of a known person's name: every case of a
// first name, patronymic or surname (by the declension rules of `lvovich`
// and by the dictionary of names when it is loaded), and, for a first name
// the dictionary holds, its everyday forms (everydayForms.js), which count
// only written with a capital.
import { getLastnameGender, inclineFirstname, inclineLastname, inclineMiddlename } from 'lvovich';
import { everydayForms } from './everydayForms.js';
import { fold, isCyrillic } from './letters.js';

const CASES = ['genitive', 'dative', 'accusative', 'instrumental', 'prepositional'];
const BOTH = ['male', 'female'];
export const PATRONYMIC = /(?:ович|евич|ич|овна|евна|ична|инична)$/;
// Folded endings of words that decline like a surname or a patronymic, and
// the endings of Georgian surnames (Гвасалия, Окуджава, Церетели, Джапаридзе).
export const SURNAME_LIKE =
  /(?:ов|ев|ин|ын)(?:а|у|ым|ом|е|ой|ы|ых|ыми)?$|(?:ск|цк)(?:ий|ого|ому|им|ом|ая|ой|ую|ие|их|ими)$|(?:ович|евич)(?:а|у|ем|е)?$|(?:овн|евн|ичн)(?:а|ы|е|у|ой)$|енко$|швили$|дзе$|ели$|[лнрсх]ия$|ава$/;
const POSSESSIVE_ENDINGS = ['ин', 'ина', 'ину', 'ино', 'ины', 'иной', 'иного', 'иному', 'иным', 'ином', 'иных', 'иными'];
export const MIN_STEM = 4;

function declined(incline, word, genders, into) {
  into.add(fold(word));
  for (const gender of genders) {
    for (const gcase of CASES) {
      try {
        into.add(fold(incline(word, gcase, gender)));
      } catch {
        // A word the rules cannot decline keeps the forms found so far.
      }
    }
  }
  return into;
}

export function stemOf(folded) {
  let stem = folded;
  if (/(?:ий|ый|ой|ая|яя)$/.test(folded)) stem = folded.slice(0, -2);
  else if (/[аяоыиеьйу]$/.test(folded)) stem = folded.slice(0, -1);
  return stem.length >= MIN_STEM ? stem : null;
}

// What a word of a name is: "given", "patronymic" or "surname", or
// "unknown" for a word the dictionary does not hold (or without the
// dictionary) that has no surname's ending: it declines both as a surname
// and as a first name. With its gender.
export function kindOfNameWord(folded, dictionary) {
  if (PATRONYMIC.test(folded) && folded.length >= 6) return { kind: 'patronymic', gender: /[ая]$/.test(folded) ? 'f' : 'm' };
  const readings = dictionary ? dictionary.parse(folded).filter((r) => r.lemma === folded) : [];
  for (const kind of ['given', 'patronymic', 'surname']) {
    const r = readings.find((x) => x.kind === kind);
    if (r) return { kind, gender: r.gender, known: true };
  }
  return { kind: SURNAME_LIKE.test(folded) ? 'surname' : 'unknown', gender: 'c', known: false };
}

// {kind, forms (any letter case), everyday (capital only), everydayLemmas
// (the everyday forms' nominatives the dictionary and the table hold)} of
// one word.
export function formsOfNameWord(word, dictionary) {
  const key = fold(word);
  const forms = new Set([key]);
  const everydayLemmas = new Set();
  if (!isCyrillic(word)) return { kind: 'other', forms, everyday: new Set(), everydayLemmas };
  const { kind, gender, known } = kindOfNameWord(key, dictionary);
  let everyday = new Set();
  if (kind === 'patronymic') {
    declined(inclineMiddlename, word, BOTH, forms);
  } else if (kind === 'given') {
    declined(inclineFirstname, word, gender === 'm' ? ['male'] : gender === 'f' ? ['female'] : BOTH, forms);
    if (/[ая]$/.test(key)) for (const ending of POSSESSIVE_ENDINGS) forms.add(key.slice(0, -1) + ending);
    everyday = everydayForms(key, gender, dictionary, everydayLemmas);
  } else {
    // A surname whose ending tells the gender declines only one way (a
    // woman's Горбунов keeps its form, a man's Журавлёва is none).
    const g = getLastnameGender(word);
    declined(inclineLastname, word, g === 'male' || g === 'female' ? [g] : BOTH, forms);
    // A word the dictionary does not hold may be a first name too; its
    // everyday forms are looked for only for the dictionary's names.
    if (kind === 'unknown') declined(inclineFirstname, word, BOTH, forms);
  }
  if (dictionary && known) for (const form of dictionary.formsOf(key, kind)) forms.add(form);
  for (const form of forms) everyday.delete(form);
  return { kind, forms, everyday, everydayLemmas };
}

// The everyday forms of a first name: the forms of the oracle's table
// (everyday-names.mjs) and the regular diminutives of the name and of each
// of those forms, made by the suffixes Russian adds (Тася → Таська,
// Тасенька, Тасечка, Тасюша; Тимур → Тимурка, Тимурчик; Айгуль → Айгулька).
// Nominatives only: the caller declines each.
import { EVERYDAY_TABLE, ORDINARY_FORMS } from './everyday-names.mjs';
import { fold } from './declension.mjs';

function readTable(text) {
  const table = new Map();
  for (const line of text.split('\n')) {
    const [names, forms] = line.split(':');
    if (!forms) continue;
    for (const name of names.trim().split(/\s+/)) {
      const key = fold(name);
      table.set(key, [...new Set([...(table.get(key) ?? []), ...forms.trim().split(/\s+/)])]);
    }
  }
  return table;
}

const TABLE = readTable(EVERYDAY_TABLE);

const VOWELS = 'аеёиоуыэюя';
// A form that is a diminutive already gets no more suffixes.
const DIMINUTIVE = /([^аеёиоуыэюя]ка|чик|ик|ок|ек|ёк|уля|юля|уся|юся|юша)$/;
const VELAR = /[гкхц]$/;

// The regular diminutives of one form, in the form's own letters.
export function diminutives(form) {
  const w = form.normalize('NFC');
  const lower = w.toLowerCase();
  const out = [];
  const last = lower.at(-1);
  const before = lower.at(-2) ?? '';
  if (last === 'я' && !VOWELS.includes(before) && before !== 'ь') {
    const stem = w.slice(0, -1);
    out.push(`${stem}ька`, `${stem}енька`, `${stem}ечка`, `${stem}юша`, `${stem}юшка`, `${stem}юля`);
  } else if (last === 'а' && !VOWELS.includes(before)) {
    const stem = w.slice(0, -1);
    if (!VELAR.test(stem.toLowerCase())) out.push(`${stem}ка`, `${stem}очка`, `${stem}онька`);
    out.push(`${stem}енька`, `${stem}ечка`, `${stem}уля`, `${stem}уся`, `${stem}ушка`);
  } else if (last === 'ь') {
    const stem = w.slice(0, -1);
    out.push(`${stem}ька`, `${stem}ечка`, `${stem}юшка`);
  } else if (last === 'й') {
    out.push(`${w}ка`, `${w.slice(0, -1)}юшка`);
  } else if (!VOWELS.includes(last) && /\p{Script=Cyrillic}/u.test(last)) {
    out.push(`${w}ка`, `${w}чик`, `${w}ик`, `${w}ушка`);
  }
  return out;
}

// Endings of surnames and patronymics: a word of a name that has none of
// them and that the table lacks is taken for a first name, and gets the
// regular diminutives (Алсу, Даврон → Даврончик, Давронка).
const NOT_A_FIRST_NAME =
  /(ов|ова|ев|ева|ёв|ёва|ин|ина|ын|ына|ский|ская|цкий|цкая|ской|ых|их|енко|ко|ук|юк|чук|ич|вич|вна|чна|шна|ична|инична|оглы|кызы|улы|уулу|швили|дзе|ян|янц|уни|ия)$/;

// The everyday forms of a name word, without the word itself: the table's
// forms and the regular diminutives of each, or, for a word the table lacks
// that reads as a first name, its own regular diminutives.
export function everydayForms(word) {
  const forms = TABLE.get(fold(word));
  if (!forms) return /^\p{Lu}/u.test(word) && !NOT_A_FIRST_NAME.test(fold(word)) && [...word].length >= 3 ? diminutives(word) : [];
  const out = new Set();
  for (const f of [word, ...forms]) {
    if (f !== word) out.add(f);
    if ([...f].length <= 4 || !DIMINUTIVE.test(fold(f))) for (const d of diminutives(f)) out.add(d);
  }
  return [...out];
}

export const isOrdinaryForm = (folded) => ORDINARY_FORMS.has(folded);
export const knowsFirstName = (word) => TABLE.has(fold(word));
export const tableSize = () => TABLE.size;

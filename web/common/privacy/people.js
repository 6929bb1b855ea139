// People written in free lines ("Петрова Анна Сергеевна, мать, 8 916
// 123-45-67"), for the texts the page has not stored: the screens' own marker
// maps, and the people a form names before it is saved, which its own AI
// requests pass to the outgoing guard. What is stored, the back end reads
// itself (the table of people, src/lib/cases/people_rows.h).

const text = (v) => (typeof v === 'string' ? v.trim() : '');

const EMAIL = /(?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const PHONE = /\+?\d[\d\s\-().]{5,}\d/g;
const CHUNK_BREAK = /[,;:/()[\]«»"“”„\n]+/;
// One word of a name: parts joined by "-", each a capital (or a letter of a
// script without letter case; Georgian counts so) and one or more small
// letters, caseless letters and marks; or initials ("А.", "А.В.").
const NAME_PART = /^(?:\p{Lu}|\p{Lt}|\p{Lo}|[\u10d0-\u10ff])(?:\p{Ll}|\p{Lo}|\p{M}|\p{Lm}|[\u00ad\u200b-\u200d\u2060\ufeff])*$/u;
const HAS_SMALL = /\p{Ll}|\p{Lo}/u;
const INITIALS = /^(?:(?:\p{Lu}|\p{Lt})\.)+$/u;

// Words that say who a person is, written with a capital at the start of a
// line or a preset choice ("Мама — …", "Опекун Эльмира …", "Ребёнок /
// подросток", "Классный руководитель …"): no part of a name. The back end
// keeps the same list (src/lib/cases/person_lines.cpp).
const RELATION_WORDS = new Set(
  'Мама Папа Мать Отец Бабушка Дедушка Брат Сестра Тётя Тетя Дядя Опекун Опекунша Попечитель Отчим Мачеха Муж Жена Супруг Супруга Сын Дочь Ребёнок Ребенок Подросток Сам Сама Клиент Клиентка Партнёр Партнер Родитель Родители Родственник Родственница Представитель Учитель Учительница Классный Классная Воспитатель Завуч Директор'.split(
    ' ',
  ),
);

const RELATION_WORDS_BY_LENGTH = [];
for (const w of RELATION_WORDS) (RELATION_WORDS_BY_LENGTH[w.length] ??= []).push(w);

function startsWithRelationWord(text, words) {
  if (words === undefined) return false;
  for (let i = 0; i < words.length; i += 1) if (text.startsWith(words[i])) return true;
  return false;
}

// A stored name without the relation or role words at its start: the
// lists of profiles written before the readers left these words out still
// hold "Мама" or "Опекун Эльмира …" as names. Empty when nothing is left.
export function nameWithoutRelationWords(name) {
  let rest = name;
  for (;;) {
    const space = rest.indexOf(' ');
    const length = space < 0 ? rest.length : space;
    // A profile's whole list passes here: a first word is compared with the
    // relation words of its length, without a copy of it.
    if (!startsWithRelationWord(rest, RELATION_WORDS_BY_LENGTH[length])) return rest;
    rest = space < 0 ? '' : rest.slice(space + 1).trimStart();
  }
}

function isNameWord(word) {
  if (RELATION_WORDS.has(word)) return false;
  const parts = word.split('-');
  return parts.every((p) => NAME_PART.test(p) && HAS_SMALL.test(p.slice(1)));
}

// The names written in a free line such as "Петрова Анна Сергеевна, мать,
// 8 916 123-45-67" or "супруг, Петров А. В.": each run of name words and
// initials, with at least one whole word; phones (their digits) and e-mail
// addresses (in small letters) apart. The back end reads stored lines by the
// same rules (src/lib/cases/person_lines.h; tests/fixtures/person-lines.json
// holds the cases both are checked against).
export function contactsIn(line) {
  const s = text(line);
  const emails = (s.match(EMAIL) ?? []).map((e) => e.toLowerCase());
  const rest = s.replace(EMAIL, ' ');
  const phones = (rest.match(PHONE) ?? []).map((p) => p.replace(/\D/g, '')).filter((d) => d.length >= 7);
  const names = [];
  for (const chunk of rest.replace(PHONE, ' ').split(CHUNK_BREAK)) {
    let run = [];
    let whole = false;
    const flush = () => {
      if (whole) names.push(run.join(' '));
      run = [];
      whole = false;
    };
    for (const token of chunk.split(/\s+/).filter(Boolean)) {
      if (INITIALS.test(token)) {
        run.push(token);
        continue;
      }
      // A word at the end of a sentence keeps its name without the stop.
      const word = token.length > 1 && token.endsWith('.') ? token.slice(0, -1) : token;
      if (isNameWord(word)) {
        run.push(word);
        whole = true;
      } else flush();
    }
    flush();
  }
  return { names, phones, emails };
}

// The people of a form's lines, each line one person ({names, phones,
// emails}); lines that name nobody are left out.
export function peopleOfLines(lines) {
  const out = [];
  for (const line of lines ?? []) {
    const { names, phones, emails } = contactsIn(line);
    if (names.length + phones.length + emails.length > 0) out.push({ names, phones, emails });
  }
  return out;
}

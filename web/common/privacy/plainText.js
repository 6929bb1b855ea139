// What the words of a text say about a name in it, read from the text alone:
// whether the words after a word at a sentence's start read as a person's
// (a verb right after it, a class in its sentence), and which quotes are
// titles of books, tales, films and programmes. The person matcher
// (names.js) decides with them whether a namesake's word or a name inside a
// quote is a person.
import { fold, isLetterAt, wordEnd } from './letters.js';

const PAST_VERB = /(?:ал|ел|ил|ыл|ул|ял|ел|ла|лся|лась)$/;
const PRESENT_VERB = /(?:ет|ит|ут|ют|ат|ят|ется|ится)$/;
const CLASS_MENTION = /(?:^|[^\p{L}\p{N}])(?:\d{1,2}\s?[А-Яа-яA-Za-z](?![\p{L}\p{N}])|\d{1,2}[-\s]?(?:й|м|го)?\s?класс|класс)/u;
// The first two words of a text, folded.
function firstWords(text) {
  const out = [];
  for (let i = 0; i < text.length && out.length < 2;) {
    if (!isLetterAt(text, i)) {
      i += 1;
      continue;
    }
    const end = wordEnd(text, i);
    out.push(fold(text.slice(i, end)));
    i = end;
  }
  return out;
}

const SENTENCE_AHEAD = 300;

// Whether the words after `end` (in its sentence) read as a person's: a verb
// of the past or the present next, or after one short word ("Лев сегодня
// пришёл"), or a class ("6А", "в 3 классе").
export function readsAsPersonAfter(text, end) {
  const ahead = text.slice(end, end + SENTENCE_AHEAD);
  const stop = ahead.search(/[.!?…\n]/);
  const sentence = stop < 0 ? ahead : ahead.slice(0, stop);
  const [first = '', second = ''] = firstWords(sentence);
  if (PAST_VERB.test(first) || PRESENT_VERB.test(first)) return true;
  if (first.length <= 7 && (PAST_VERB.test(second) || PRESENT_VERB.test(second)) && !/^(?:и|а|но|на|в|во|к|о|об|от|до|за|из|с|со|у|по|для)$/.test(first))
    return true;
  return (/\d/.test(sentence) || sentence.includes('класс')) && CLASS_MENTION.test(sentence);
}

// Quoted titles of books, tales, films, programmes ("сказка «Морозко»",
// «Денискины рассказы» Драгунского): a quote after a title word or before a
// famous author's surname. Quoted speech (after a colon, or before a dash)
// is no title.
const TITLE_WORDS =
  /(?:книг|сказк|рассказ|роман|повест|фильм|мультфильм|мультик|спектакл|стихотворени|песн|произведени|пьес|поэм|басн|журнал|программ|методик|тест|игр|фонд|центр|проект|акци|клуб|кружк|кружок|студи|конкурс|сборник|цикл|сериал|опер|балет|театр)[\p{L}]*[\s\p{P}]*$/iu;
const QUOTES = /«([^«»\n]{1,120})»|“([^“”\n]{1,120})”|"([^"\n]{1,120})"/g;
export function titleSpans(text, dictionary) {
  if (!/[«“"]/.test(text)) return null;
  const spans = [];
  for (const q of text.matchAll(QUOTES)) {
    const start = q.index;
    const end = start + q[0].length;
    const before = text.slice(Math.max(0, start - 40), start);
    if (/:\s*$/.test(before) || /^\s*[,]?\s*[—–-]/.test(text.slice(end, end + 4))) continue;
    const after = /^\s+([\p{L}\p{M}]+)/u.exec(text.slice(end, end + 40));
    const byAuthor = after && dictionary && dictionary.famousSurnameOfForm(fold(after[1]));
    const lastWords = before.split(/\s+/).slice(-3).join(' ');
    if (byAuthor || TITLE_WORDS.test(lastWords) || TITLE_WORDS.test(before.split(/\s+/).slice(-2).join(' '))) spans.push({ start, end });
  }
  return spans.length > 0 ? spans : null;
}

// The four section texts of the annual report, kept for the whole unlocked
// session: in this module's memory only, never in web storage (the texts
// describe the specialist's case work), so leaving the screen and coming
// back finds them again and closing the window ends them. Replacing a text
// the user wrote is asked about first (discardedSections names what would go).
import { uiText } from '../../common/edition.js';

const EMPTY = Object.freeze(['', '', '', '']);

const fourTexts = (list) => EMPTY.map((_, i) => (typeof list?.[i] === 'string' ? list[i] : ''));

export function createDraftKeeper() {
  let texts = EMPTY;
  return {
    get texts() {
      return texts;
    },
    keep(next) {
      texts = Object.freeze(fourTexts(next));
    },
    clear() {
      texts = EMPTY;
    },
  };
}

// The one keeper of the page.
export const annualDrafts = createDraftKeeper();

// The numbers (1 to 4) of the sections whose written text `next` would
// replace: a section counts when it holds non-blank text that `next` changes,
// unless that text went into what produced `next` (inputs[i] true: the final
// assembly polishes the texts it was sent).
export function discardedSections(current, next, inputs = []) {
  const now = fourTexts(current);
  const after = fourTexts(next);
  const out = [];
  for (let i = 0; i < 4; i += 1) {
    if (now[i].trim() !== '' && after[i] !== now[i] && inputs[i] !== true) out.push(i + 1);
  }
  return out;
}

// The sections the final assembly took its input from: those that still
// read as they were sent.
export const assemblyInputs = (sent, current) => fourTexts(current).map((t, i) => t === fourTexts(sent)[i]);

export function discardQuestion(numbers) {
  const list = numbers.join(', ');
  return uiText(
    `Заменить текст ${numbers.length > 1 ? 'разделов' : 'раздела'} ${list} ответом ИИ? Написанное там сейчас будет потеряно.`,
    `Replace the text of section${numbers.length > 1 ? 's' : ''} ${list} with the AI answer? What is written there now will be lost.`,
  );
}

export const KEPT_STATUS = [
  'Ответ ИИ не подставлен: тексты разделов оставлены как были.',
  'The AI answer was not applied: the section texts were kept as they were.',
];

// The four section texts of the annual report on their way to the profile's
// encrypted database (never web storage: the texts describe the
// specialist's case work). Each change is saved after a short pause in
// typing, one save at a time and the newest texts last; texts not stored
// yet stay here, so leaving the screen and coming back shows them rather
// than the older stored ones, and a failed save is tried again with the
// next change. Replacing a text the user wrote is asked about first
// (discardedSections names what would go).
import { uiText } from '../../common/edition.js';
import { errorText } from '../../common/invoke.js';
import { fourTexts, reportTexts } from './annualReport.js';
import { saveAnnualReport } from './api.js';

export const SAVE_DELAY_MS = 500;

// The saving state: 'saved' (all stored), 'waiting' (a change waits for
// the pause), 'saving', or 'failed' with the error's text.
const SAVED = Object.freeze({ phase: 'saved', error: null });

export function createDraftKeeper({ save, delayMs = SAVE_DELAY_MS, timers = globalThis }) {
  let year = null;
  let texts = null; // the newest texts of `year`
  let unsaved = false; // whether `texts` still waits to be stored
  let timer = null;
  let running = null;
  let state = SAVED;
  const listeners = new Set();
  const set = (next) => {
    state = Object.freeze(next);
    for (const l of listeners) l(state);
  };

  const stopTimer = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };

  // Stores the newest texts until none waits; a failure stops and keeps them.
  const drain = () => {
    if (running) return running;
    running = (async () => {
      while (unsaved) {
        const sending = texts;
        set({ phase: 'saving', error: null });
        try {
          await save(year, sending);
        } catch (err) {
          set({ phase: 'failed', error: errorText(err) });
          return;
        }
        if (texts === sending) unsaved = false;
      }
      set(SAVED);
    })().finally(() => {
      running = null;
    });
    return running;
  };

  return {
    get state() {
      return state;
    },
    // The report to show once `record` (the stored report of the current
    // year) is read: {year, texts}, the texts not stored yet (of their own
    // year, even when a new school year has begun meanwhile) before its own.
    adopt(record) {
      if (!unsaved) {
        year = typeof record?.school_year === 'string' && record.school_year !== '' ? record.school_year : null;
        texts = Object.freeze(reportTexts(record));
      }
      return { year, texts };
    },
    // A change of the texts of the adopted year: saved after the pause.
    change(next) {
      if (year === null) return;
      texts = Object.freeze(fourTexts(next));
      unsaved = true;
      stopTimer();
      if (!running && state.phase !== 'waiting') set({ phase: 'waiting', error: null });
      timer = timers.setTimeout(() => {
        timer = null;
        drain();
      }, delayMs);
    },
    // Stores what waits now (leaving the screen, a field left, the page
    // going away); resolves when the saving has ended either way.
    flush() {
      stopTimer();
      return unsaved ? drain() : (running ?? Promise.resolve());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

// The one keeper of the page.
export const annualDrafts = createDraftKeeper({ save: (year, texts) => saveAnnualReport(year, texts) });

// The line that tells where the texts stand.
export function savingText(state) {
  if (state.phase === 'failed') {
    return uiText(
      `Не сохранено: ${state.error}. Текст остаётся на экране; сохранение повторится при следующей правке.`,
      `Not saved: ${state.error}. The text stays on screen; saving is tried again at the next edit.`,
    );
  }
  if (state.phase === 'saved') return uiText('Тексты сохранены в профиле.', 'The texts are saved in the profile.');
  return uiText('Сохранение...', 'Saving...');
}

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

// The annual report screen's state apart from drawing: the stored report
// being read, the four texts, the status line, and an AI answer the user
// declined to put in (kept with its button until applied or dismissed).
import { uiText } from '../../common/edition.js';
import { EMPTY_TEXTS, fourTexts } from './annualReport.js';
import { KEPT_STATUS, assemblyInputs, discardedSections } from './annualDrafts.js';

// phase: 'loading' until the stored report is read, 'ready', or
// 'unreadable' (the texts cannot be edited, so nothing stored is written
// over); revision counts the changes of the texts since they were read.
export const initialScreen = Object.freeze({
  phase: 'loading',
  year: null,
  texts: EMPTY_TEXTS,
  revision: 0,
  readError: null,
  status: null,
  offer: null,
});

// An AI answer: `kind` 'drafts' (four texts), 'assembly' (section 4, from
// the texts `sent`) or 'panel' (section 4, applied from the AI panel, which
// keeps a declined answer itself); `done` the status once it is put in.
export const draftsAnswer = (texts, done) => ({ kind: 'drafts', texts: fourTexts(texts), done });
export const assemblyAnswer = (text, sent, done) => ({ kind: 'assembly', text, sent: fourTexts(sent), done });
export const panelAnswer = (text) => ({ kind: 'panel', text, done: null });

// What `answer` makes of the texts `current`: the texts after it and the
// numbers of the written sections it would discard.
export function replacement(current, answer) {
  const now = fourTexts(current);
  if (answer.kind === 'drafts') return { next: answer.texts, lost: discardedSections(now, answer.texts) };
  const next = [now[0], now[1], now[2], answer.text];
  const inputs = answer.kind === 'assembly' ? assemblyInputs(answer.sent, now) : [];
  return { next, lost: discardedSections(now, next, inputs) };
}

export function screenReducer(state, action) {
  switch (action.type) {
    case 'loading':
      return { ...state, phase: 'loading', readError: null };
    // Another year's report: the status line and an answer on offer were of
    // the year before, and go with it.
    case 'loaded': {
      const same = action.year === state.year;
      return {
        ...state,
        phase: 'ready',
        year: action.year,
        texts: fourTexts(action.texts),
        revision: 0,
        readError: null,
        status: same ? state.status : null,
        offer: same ? state.offer : null,
      };
    }
    case 'unreadable':
      return { ...state, phase: 'unreadable', readError: action.error };
    case 'edit':
      if (state.phase !== 'ready') return state;
      return { ...state, texts: state.texts.map((t, i) => (i === action.index ? action.text : t)), revision: state.revision + 1 };
    case 'status':
      return { ...state, status: action.status };
    // The answer is put in; an offer of the same step goes with it (the
    // answer itself, or an older one the new answer supersedes).
    case 'replaced':
      if (state.phase !== 'ready') return state;
      return {
        ...state,
        texts: fourTexts(action.next),
        revision: state.revision + 1,
        status: action.answer.done ?? state.status,
        offer: state.offer?.kind === action.answer.kind ? null : state.offer,
      };
    // The user said no: the texts stay, and an answer of a step stays on
    // offer (the panel keeps its own).
    case 'declined':
      return {
        ...state,
        status: uiText(...KEPT_STATUS),
        offer: action.answer.kind === 'panel' ? state.offer : action.answer,
      };
    case 'dismissed':
      return { ...state, offer: null };
    default:
      return state;
  }
}

// The sections an offer would change, as {number, text}, for showing it.
export function offerSections(offer) {
  if (!offer) return [];
  if (offer.kind === 'drafts') return offer.texts.map((text, i) => ({ number: i + 1, text }));
  return [{ number: 4, text: offer.text }];
}

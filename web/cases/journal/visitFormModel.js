// The state of the consultation visit form: the visit being edited, the save
// status, the last save's confirmation and the layout key of its steps (each
// opened or new visit lays its steps out afresh). A reducer and small pure
// helpers; the form component dispatches and renders.
import { initialVisitState, openedVisitState } from './visitForm.js';

const IDLE = { state: 'idle', message: null };
const NEW_PAIR = { mode: 'joint', coParticipant: '' };
const blank = (v) => String(v ?? '').trim() === '';
// An edit of the note takes away the error line of the last save.
const clearedError = (status) => (status.state === 'error' ? IDLE : status);

export function initialVisitFormState(now = new Date()) {
  return { form: initialVisitState(now), status: IDLE, saveOk: null, visitKey: 0 };
}

// Actions:
//   {type: 'new', now?}              a new visit
//   {type: 'open', entry, now?}      a listed visit opened
//   {type: 'change', patch}          fields of the form (date, minutes, tags)
//   {type: 'draft', patch, clean?}   fields of the note; `clean` is a clean-text field no longer AI-filled
//   {type: 'modality', modality}     the pair block appears with 'pair' and goes otherwise
//   {type: 'pair', patch}            the pair block's fields
//   {type: 'form', form}             the whole form (an applied AI result)
//   {type: 'saving'} / {type: 'saveFailed', error} / {type: 'saved', entryId, message} / {type: 'idle'}
//                                    (a save's answer binds only the visit it was begun for)
//   {type: 'confirm', message}       the confirmation line
//   {type: 'clear', now?}            clear the draft (a saved visit gives way to a new one)
export function visitFormReducer(state, action) {
  switch (action.type) {
    case 'new':
      return { form: initialVisitState(action.now), status: IDLE, saveOk: null, visitKey: state.visitKey + 1 };
    case 'open':
      return { form: openedVisitState(action.entry, action.now), status: IDLE, saveOk: null, visitKey: state.visitKey + 1 };
    case 'change':
      return { ...state, form: { ...state.form, ...action.patch } };
    case 'draft': {
      const f = state.form;
      const aiFilledKeys = action.clean ? f.aiFilledKeys.filter((k) => k !== action.clean) : f.aiFilledKeys;
      return { ...state, form: { ...f, draft: { ...f.draft, ...action.patch }, aiFilledKeys }, status: clearedError(state.status) };
    }
    case 'modality': {
      const f = state.form;
      const pairMeta = action.modality === 'pair' ? (f.pairMeta ?? NEW_PAIR) : null;
      return { ...state, form: { ...f, draft: { ...f.draft, modality: action.modality }, pairMeta }, status: clearedError(state.status) };
    }
    case 'pair':
      return { ...state, form: { ...state.form, pairMeta: { ...(state.form.pairMeta ?? NEW_PAIR), ...action.patch } } };
    case 'form':
      return { ...state, form: action.form };
    case 'saving':
      return { ...state, status: { state: 'saving', message: null }, saveOk: null, savingKey: state.visitKey };
    case 'saveFailed':
      return { ...state, status: { state: 'error', message: action.error } };
    case 'saved':
      // The answer binds the visit whose save it is: once the form shows
      // another visit (a new one, or one opened from the strip meanwhile), it
      // binds nothing, or the next save would write that visit over it.
      if (state.savingKey !== state.visitKey) return state;
      return { ...state, form: { ...state.form, savedEntryId: action.entryId }, saveOk: action.message };
    case 'idle':
      return { ...state, status: IDLE };
    case 'confirm':
      return { ...state, saveOk: action.message };
    case 'clear': {
      if (state.form.savedEntryId) return visitFormReducer(state, { type: 'new', now: action.now });
      const fresh = initialVisitState(action.now);
      const form = { ...state.form, draft: fresh.draft, minutes: fresh.minutes, sessionTags: fresh.sessionTags, aiFilledKeys: [] };
      return { ...state, form, status: IDLE };
    }
    default:
      return state;
  }
}

// Whether the form's second and third steps hold anything, and whether the
// second opens (its draft notes alone open it too).
export function visitSteps(form) {
  const d = form.draft;
  const tags = form.sessionTags;
  const two = !blank(d.observations) || !blank(d.intervention) || tags.formats.catalog.length > 0 || tags.methods.catalog.length > 0;
  const three = !blank(d.assessmentResponse) || !blank(d.plan) || !blank(form.artifacts?.report_text);
  return { two, three, twoOpen: two || !blank(d.observations_notes) || !blank(d.intervention_notes) };
}

// The state of the IPR screen and of its card editor, and how each changes.
// The screen's reads of the person (list, profile, visits, case artifacts)
// come from the data hook; what stays here is the person's plans, the chosen
// plan and its working copies, the busy count, the error line and the view's
// own choices (orders, demo slot, editor tab, open sections).
import { markerFor, withNameParts } from '../../common/cases/model/roles.js';
import { planContentKey, planWorkingCopies } from './iprPlans.js';

export function initialIprScreenState() {
  return {
    plans: [],
    selectedPlanId: null,
    editorOpen: false,
    pending: 0,
    error: null,
    subjectOrder: 'name_asc',
    planOrder: 'created_desc',
    showDemo: false,
    working: planWorkingCopies(null),
    // The plan and content the working copies were taken from.
    workingKey: planContentKey(null),
    exported: null,
  };
}

// Actions: subject, begin, end, error, plansRead {rows}, created {planId},
// open {planId}, close, subjectOrder/planOrder {value}, toggleDemo,
// workingFrom {plan}, card {card}, saved {planId, artifacts}, exportStarted,
// exported {path}.
export function iprScreenReducer(state, action) {
  switch (action.type) {
    case 'subject':
      return { ...state, plans: [], selectedPlanId: null, editorOpen: false, showDemo: false };
    case 'begin':
      return { ...state, pending: state.pending + 1 };
    case 'end':
      return { ...state, pending: Math.max(0, state.pending - 1) };
    case 'error':
      return { ...state, error: action.error ?? null };
    case 'plansRead': {
      const rows = Array.isArray(action.rows) ? action.rows : [];
      const selectedPlanId = rows.some((p) => p.id === state.selectedPlanId) ? state.selectedPlanId : null;
      return { ...state, plans: rows, selectedPlanId };
    }
    case 'created':
      return { ...state, selectedPlanId: action.planId, editorOpen: true };
    case 'open':
      return { ...state, selectedPlanId: action.planId, editorOpen: true, error: null, exported: null };
    case 'close':
      return { ...state, editorOpen: false, error: null, exported: null };
    case 'subjectOrder':
      return { ...state, subjectOrder: action.value };
    case 'planOrder':
      return { ...state, planOrder: action.value };
    case 'toggleDemo':
      return { ...state, showDemo: !state.showDemo };
    case 'workingFrom':
      return { ...state, working: planWorkingCopies(action.plan ?? null), workingKey: planContentKey(action.plan ?? null) };
    case 'card':
      return { ...state, working: { ...state.working, card: action.card } };
    // The artifacts stored for plan `planId`: the working copies take them
    // only while that plan is still the one selected.
    case 'saved':
      if (action.planId !== state.selectedPlanId) return state;
      return { ...state, working: { ...state.working, artifacts: action.artifacts } };
    case 'exportStarted':
      return { ...state, exported: null };
    case 'exported':
      return { ...state, exported: action.path };
    default:
      return state;
  }
}

export const isBusy = (state) => state.pending > 0;

// Whether the screen's working copies have yet to follow the plans just read
// (`rows`, the read's answer): until they have, an edit would be typed into
// copies that are about to be replaced.
export function followingTheRead(state, rows) {
  if (Array.isArray(rows) && rows !== state.plans) return true;
  return state.workingKey !== planContentKey(selectedPlanOf(state));
}

export function selectedPlanOf(state) {
  return state.plans.find((p) => p.id === state.selectedPlanId) ?? null;
}

// Reads `read(subjectId)` and tags the answer with the selection it was
// asked for: each choice of a person is a new selection, so the answer of an
// earlier one (even of the same person) never shows for the current one.
export async function taggedRead(selection, subjectId, read) {
  return { selection, value: await read(subjectId) };
}

// A tagged answer for the current selection, else the fallback.
export function answerFor(tagged, selection, fallback) {
  return tagged && tagged.selection === selection ? tagged.value : fallback;
}

// The selection counter: a change of the chosen person (to none included)
// starts a new selection.
export function nextSelection(last, subjectId) {
  return last.subjectId === subjectId ? last : { subjectId, count: last.count + 1 };
}

// The person's name on the Word document: the profile's name, else the
// registry row's situation title.
export function documentSubjectName(profile, subjects, subjectId) {
  return profile?.full_name || subjects.find((s) => s.case_id === subjectId)?.situation_title || '';
}

// The outgoing-text rule of the card's AI panels: the person's name (and each
// part of it) and the contact person become markers, then phones, e-mails,
// documents and addresses are masked.
export function outgoingNames(profile, commercial) {
  const names = new Map();
  const full = String(profile?.full_name ?? '').trim();
  if (full !== '') names.set(full, markerFor(commercial ? 'client' : 'student', 1));
  const contact = String(profile?.contact_person ?? '').trim();
  if (contact !== '' && !names.has(contact)) names.set(contact, markerFor('parent', 1));
  return withNameParts(names);
}

// The card editor: the tab shown and which sections are open.
export function initialCardEditorState() {
  return { tab: 'profile', open: { demographics: true } };
}

export function cardEditorReducer(state, action) {
  switch (action.type) {
    case 'tab':
      return { ...state, tab: action.tab };
    case 'toggle':
      return { ...state, open: { ...state.open, [action.id]: !state.open[action.id] } };
    default:
      return state;
  }
}

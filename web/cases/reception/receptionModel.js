// The reception journal's screen state and its transitions: the draft of the
// next record, the status line (loading, saving, saved, an error), the website
// lead chosen for the card, the AI actions under way, the consultation plan
// text and whether the full history is open. The records themselves are the
// screen's read of the back end and live outside this state.
//
// An AI answer arrives while the user may still be typing: it is laid over
// the draft as it is then, and a field changed since the request started
// keeps what the user typed there.
import { emptyIntakeDraft } from './intakeDraft.js';

export function initialReceptionState() {
  return {
    draft: emptyIntakeDraft(),
    status: { kind: 'loading' },
    contextText: '',
    planText: '',
    // The plan text last read from or saved into the case; null before the
    // first read of this case. planText differs from it while the user has
    // typed something not saved yet.
    planStored: null,
    planNotice: '',
    leadMark: null,
    leads: [],
    chosenLead: '',
    // AI actions under way: 'primaryDescription', 'riskNotes', 'reasons'.
    busy: {},
    // The draft each AI action under way started from, by block.
    aiBase: {},
    aiNotice: '',
    showAll: false,
  };
}

const idle = { kind: 'idle' };
const error = (message) => ({ kind: 'error', message });

// The current draft with an AI answer laid over it: `answered` is the answer
// applied to `base`, the draft its request started from. A field the answer
// changed takes the answer's value unless the user changed it meanwhile.
export function mergeAiDraft(current, base, answered) {
  const next = { ...current };
  for (const key of Object.keys(answered)) {
    if (answered[key] !== base[key] && current[key] === base[key]) next[key] = answered[key];
  }
  return next;
}

const without = (map, key) => {
  const { [key]: _dropped, ...rest } = map;
  return rest;
};

// Actions:
//   {type: 'caseChanged'}                  another case: its lead and notice go
//   {type: 'loadStarted'} / {type: 'loaded'} / {type: 'loadFailed', message}
//                                          (caseChanged and loaded drop the answers under way:
//                                          the draft they were asked for is gone)
//   {type: 'edited', key, value}           one draft field typed or chosen
//   {type: 'failed', message}              a check before an action failed
//   {type: 'contextLoaded', contextText, planText, leadMark, leads}
//   {type: 'leadMarked', mark} / {type: 'leadChosen', id}
//   {type: 'leadApplied', draft, notice}
//   {type: 'aiStarted', block, draft}      draft: the one the request is asked with (else the current one)
//   {type: 'aiDone', block, draft, notice} draft: the answer applied to that draft
//   {type: 'aiFailed', block, message}
//   {type: 'saveStarted'} / {type: 'saved'}
//   {type: 'planEdited', text} / {type: 'planSaved', text, notice}
//   {type: 'historyToggled'}
export function receptionReducer(state, action) {
  switch (action.type) {
    case 'caseChanged':
      return { ...state, leadMark: null, chosenLead: '', aiNotice: '', aiBase: {}, planStored: null };
    case 'loadStarted':
      return { ...state, status: { kind: 'loading' } };
    case 'loaded':
      return { ...state, draft: emptyIntakeDraft(), status: idle, aiBase: {} };
    case 'loadFailed':
    case 'failed':
      return { ...state, status: error(action.message) };
    case 'edited':
      return { ...state, draft: { ...state.draft, [action.key]: action.value }, status: idle };
    // A read of the context (again when the visits change) keeps the plan
    // text typed and not saved yet.
    case 'contextLoaded': {
      const mark = action.leadMark ?? null;
      const stored = action.planText ?? '';
      const typed = state.planStored !== null && state.planText !== state.planStored;
      return {
        ...state,
        contextText: action.contextText ?? '',
        planText: typed ? state.planText : stored,
        planStored: stored,
        leadMark: mark,
        leads: action.leads ?? [],
        chosenLead: mark?.lead_id ? String(mark.lead_id) : state.chosenLead,
      };
    }
    case 'leadMarked':
      return { ...state, leadMark: action.mark };
    case 'leadChosen':
      return { ...state, chosenLead: action.id };
    case 'leadApplied':
      return { ...state, draft: action.draft, status: idle, aiNotice: action.notice };
    case 'aiStarted':
      return {
        ...state,
        busy: { ...state.busy, [action.block]: true },
        aiBase: { ...state.aiBase, [action.block]: action.draft ?? state.draft },
        aiNotice: '',
        status: idle,
      };
    case 'aiDone': {
      const base = state.aiBase[action.block];
      const busy = { ...state.busy, [action.block]: false };
      const aiBase = without(state.aiBase, action.block);
      if (base === undefined) return { ...state, busy, aiBase };
      return { ...state, draft: mergeAiDraft(state.draft, base, action.draft), aiNotice: action.notice, busy, aiBase };
    }
    case 'aiFailed':
      return { ...state, status: error(action.message), busy: { ...state.busy, [action.block]: false }, aiBase: without(state.aiBase, action.block) };
    case 'saveStarted':
      return { ...state, status: { kind: 'saving' } };
    case 'saved':
      return { ...state, status: { kind: 'saved' } };
    case 'planEdited':
      return { ...state, planText: action.text };
    case 'planSaved':
      return {
        ...state,
        planText: action.typed === undefined || state.planText === action.typed ? (action.text ?? '') : state.planText,
        planStored: action.text ?? '',
        planNotice: action.notice,
      };
    case 'planSaveStarted':
      return { ...state, planNotice: '' };
    case 'historyToggled':
      return { ...state, showAll: !state.showAll };
    default:
      return state;
  }
}

// What the AI workspace holds between renders and how each step changes it:
// the tab, the chips, the document category and stage, the reply, the typed
// message, the two requests under way and the error line.
//
// A reset (the educator switch, "Change document type") voids a request
// under way and clears the reply and the error line, so an answer is not
// shown on the side the user has left. A tab of the tab row, a protocol chip
// or a sub-mode chip is no reset: the reply, its buttons, the error line and
// a request under way stay (an expert reply can be saved from the architect
// tab). Voiding the request itself is the guard's work; the state only drops
// the sending flag.

// The two sides of the educator switch and the mode each selects.
export const EDUCATOR_SIDES = [
  ['case', 'consultant'],
  ['groupPlan', 'architect'],
];

// lock: the document category the host fixes, or null.
export function initialWorkspaceState({ fixedMode = null, lock = null } = {}) {
  return {
    tab: fixedMode ?? 'consultant',
    subMode: 'case',
    protocol: 'audit',
    category: lock,
    stage: null,
    reply: null,
    message: '',
    sending: false,
    handingOff: false,
    error: '',
  };
}

// The educator side shown for a mode.
export const educatorSideOf = (mode) => (mode === 'architect' ? 'groupPlan' : 'case');

const resetDocument = (state, lock) => ({ ...state, sending: false, category: lock ?? null, stage: null, reply: null, error: '' });

// Actions that reset carry the host's lock: {type: 'resetDocument', lock}.
export function workspaceReducer(state, action) {
  switch (action.type) {
    case 'tab':
      return { ...state, tab: action.tab };
    case 'subMode':
      return { ...state, subMode: action.subMode };
    case 'protocol':
      return { ...state, protocol: action.protocol };
    case 'message':
      return { ...state, message: action.message };
    case 'educatorSide':
      return resetDocument({ ...state, tab: EDUCATOR_SIDES.find(([side]) => side === action.side)[1] }, action.lock);
    case 'resetDocument':
      return resetDocument(state, action.lock);
    case 'category':
      return { ...state, sending: false, category: action.category, stage: null, reply: null };
    case 'stage':
      return { ...state, sending: false, stage: action.stage, reply: null };
    case 'otherCategory':
      return { ...state, category: null };
    case 'sendStart':
      return { ...state, sending: true, error: '' };
    case 'sendDone':
      return { ...state, reply: action.reply, message: '' };
    case 'sendFailed':
      return { ...state, reply: null, error: action.error };
    case 'sendEnd':
      return { ...state, sending: false };
    case 'handoffStart':
      return { ...state, handingOff: true, error: '' };
    case 'handoffFailed':
      return { ...state, error: action.error };
    case 'handoffEnd':
      return { ...state, handingOff: false };
    case 'clearError':
      return { ...state, error: '' };
    default:
      return state;
  }
}

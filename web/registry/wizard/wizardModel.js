// The registry wizard's state and moves, as a pure reducer: five steps that
// must each be acknowledged (the key-storage step also needs a choice), then
// the creation step. The dismissal flag is the only thing remembered.

export const WIZARD_DISMISSED_KEY = 'kovrel_registry_wizard_dismissed';
export const STEP_COUNT = 5;

export const initialWizardState = Object.freeze({
  phase: 'intro',
  stepIndex: 0,
  acks: Object.freeze({}),
  keyStorage: null,
  createAck: false,
  guideOpen: false,
  stepHint: null,
  createHint: null,
});

// texts: the record of pickRegistryWizardTexts; action: {type, …}.
export function wizardReducer(state, action, texts) {
  const step = texts.steps[state.stepIndex];
  switch (action.type) {
    case 'continue':
      return { ...state, phase: 'steps' };
    case 'next': {
      let hint = null;
      if (!state.acks[step.id]) hint = texts.stepAckRequiredHint;
      else if (step.id === 'save-key' && state.keyStorage === null) hint = texts.keyStorageRequiredHint;
      if (hint) return { ...state, stepHint: hint };
      if (state.stepIndex < STEP_COUNT - 1) return { ...state, stepHint: null, stepIndex: state.stepIndex + 1 };
      return { ...state, stepHint: null, phase: 'create' };
    }
    case 'back':
      if (state.phase === 'create') return { ...state, stepHint: null, createHint: null, phase: 'steps', stepIndex: STEP_COUNT - 1 };
      if (state.stepIndex === 0) return { ...state, stepHint: null, createHint: null, phase: 'intro' };
      return { ...state, stepHint: null, createHint: null, stepIndex: state.stepIndex - 1 };
    case 'ack':
      return { ...state, acks: { ...state.acks, [step.id]: action.checked }, stepHint: action.checked ? null : state.stepHint };
    case 'keyStorage':
      return { ...state, keyStorage: action.id, stepHint: null };
    case 'createAck':
      return { ...state, createAck: action.checked, createHint: action.checked ? null : state.createHint };
    case 'create':
      return state.createAck ? { ...state, createHint: null } : { ...state, createHint: texts.createAckRequiredHint };
    case 'toggleGuide':
      return { ...state, guideOpen: !state.guideOpen };
    default:
      return state;
  }
}

// Which controls are marked in error while the step hint shows.
export function stepErrorMarks(state, texts) {
  const step = texts.steps[state.stepIndex];
  if (state.stepHint === null || state.phase !== 'steps') return { ack: false, options: false };
  return { ack: !state.acks[step.id], options: step.id === 'save-key' && state.keyStorage === null };
}

// The six progress dots (five steps and the creation step): done up to the
// position, current at it; none in the intro.
export function progressDots(state) {
  if (state.phase === 'intro') return [];
  const position = state.phase === 'create' ? STEP_COUNT + 1 : state.stepIndex + 1;
  return Array.from({ length: STEP_COUNT + 1 }, (_, i) => ({ done: i + 1 <= position, current: i + 1 === position }));
}

function storage() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function isRegistryWizardDismissed() {
  try {
    return storage()?.getItem(WIZARD_DISMISSED_KEY) === '1';
  } catch {
    return false;
  }
}

export function markRegistryWizardDismissed() {
  try {
    storage()?.setItem(WIZARD_DISMISSED_KEY, '1');
  } catch {
    /* storage unavailable: nothing remembered */
  }
}

export function clearRegistryWizardDismissed() {
  try {
    storage()?.removeItem(WIZARD_DISMISSED_KEY);
  } catch {
    /* storage unavailable: nothing to clear */
  }
}

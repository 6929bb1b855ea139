// The profile gate's state as one reducer: which profiles are listed and
// chosen, the phase the chosen one is in, the typed fields, the message and
// whether a command is running. `choice` numbers each choice of a profile, so
// the gate re-reads the chosen profile's state even when it is chosen again.
import { gateFromList, phaseFor } from './gateLogic.js';

export const CHECK_FAILED = 'Не удалось проверить состояние профиля.';

export function initialGateState(firstList, bridgePresent) {
  const first = firstList ? gateFromList(firstList, bridgePresent) : null;
  return {
    phase: first?.phase ?? 'loading',
    profiles: first?.profiles ?? [],
    selected: first?.selected ?? null,
    message: first?.message ?? null,
    newName: '',
    password: '',
    repeat: '',
    busy: false,
    choice: null,
    // Whether the list came with the page, so the gate need not ask for it.
    listed: first !== null,
  };
}

function chosen(state, entry) {
  return {
    ...state,
    selected: entry,
    password: '',
    repeat: '',
    message: null,
    phase: 'loading',
    choice: { entry, n: (state.choice?.n ?? 0) + 1 },
  };
}

// The view's change handlers (gateView.js) and the action each asks for with
// the changed element's value: the list's choice by the chosen slug (none
// for a slug not listed), a field's text as it is.
export const CHANGE_HANDLERS = Object.freeze(['select', 'newName', 'password', 'repeat']);

export function changeAction(state, name, value) {
  if (name !== 'select') return { type: 'field', name, value };
  const entry = state.profiles.find((p) => p.slug === value);
  return entry ? { type: 'select', entry } : null;
}

export function gateReducer(state, action) {
  switch (action.type) {
    case 'listed': {
      const shown = action.shown;
      return { ...state, profiles: shown.profiles, selected: shown.selected, phase: shown.phase, message: shown.message };
    }
    case 'checked': {
      const { entry, failed } = action.answer;
      if (failed) return { ...state, phase: phaseFor(entry), message: CHECK_FAILED };
      return {
        ...state,
        profiles: state.profiles.map((p) => (p.slug === entry.slug ? entry : p)),
        selected: entry,
        phase: phaseFor(entry),
      };
    }
    case 'select':
      return chosen(state, action.entry);
    case 'field':
      return { ...state, [action.name]: action.value };
    case 'started':
      return { ...state, busy: true, message: null };
    case 'failed':
      return { ...state, busy: false, message: action.message };
    case 'created':
      return chosen({ ...state, profiles: [...state.profiles, action.entry], newName: '', busy: false }, action.entry);
    case 'removed': {
      const rest = state.profiles.filter((p) => p.slug !== action.slug);
      const after = { ...state, profiles: rest, busy: false };
      if (rest.length === 0) return { ...after, selected: null, phase: 'profile-required' };
      return chosen(after, rest[0]);
    }
    case 'unlocked':
      return { ...state, password: '', repeat: '', busy: false };
    default:
      return state;
  }
}

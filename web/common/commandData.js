// What a screen knows of one piece of back-end data: the last answer, the
// error line of the last failed read, whether a read is under way, and which
// read is the latest (its number and the key it was made for). A screen's
// data hook keeps this record through commandReducer; an answer of a read
// that a later one overtook, or that was dropped, is ignored, so a slow first
// read never overwrites the fresh one.
import { errorText } from './invoke.js';

export function initialCommandState(initialData = null) {
  return { data: initialData, error: null, isLoading: false, seq: 0, key: null };
}

// Actions: {type: 'start', seq, key}, {type: 'done', seq, data},
// {type: 'failed', seq, error}, {type: 'drop'} (the running read no longer
// counts: the screen left or its key changed), {type: 'set', update} (a local
// change: a value or a function of the data).
export function commandReducer(state, action) {
  switch (action.type) {
    case 'start':
      return { ...state, isLoading: true, error: null, seq: action.seq, key: action.key ?? null };
    case 'done':
      if (action.seq !== state.seq) return state;
      return { ...state, data: action.data, isLoading: false, error: null };
    case 'failed':
      if (action.seq !== state.seq) return state;
      return { ...state, isLoading: false, error: errorText(action.error) };
    case 'drop':
      return { ...state, isLoading: false, seq: null };
    case 'set': {
      const data = typeof action.update === 'function' ? action.update(state.data) : action.update;
      return data === state.data ? state : { ...state, data };
    }
    default:
      return state;
  }
}

// What the screen is shown for the key it asks for now. A key whose read has
// not started yet (the first frame, or the frame right after the key changed)
// counts as loading, with no error line; the last data stays until the answer.
export function commandView(state, key, enabled = true) {
  const waiting = enabled && state.key !== key;
  return { data: state.data, error: waiting ? null : state.error, isLoading: state.isLoading || waiting };
}

// The key a read is filed under, as text: ['cases', {kind: 'x'}] and an equal
// key made anew are the same key.
export function keyText(key) {
  return JSON.stringify(Array.isArray(key) ? key : [key]);
}

// Whether a read filed under `key` is made stale by a write that names
// `prefix`: every part of the prefix equals the key's part at its place.
export function keyMatches(key, prefix) {
  const k = Array.isArray(key) ? key : [key];
  const p = Array.isArray(prefix) ? prefix : [prefix];
  return p.length <= k.length && p.every((part, i) => JSON.stringify(part) === JSON.stringify(k[i]));
}

// In-place changes of a list held by a screen, so that a save does not need
// the whole list read again. idOf gives an entry's id.
export function upsertEntry(list, entry, idOf = (e) => e.id, { atStart = true } = {}) {
  const items = Array.isArray(list) ? list : [];
  const id = idOf(entry);
  const at = items.findIndex((e) => idOf(e) === id);
  if (at < 0) return atStart ? [entry, ...items] : [...items, entry];
  const next = items.slice();
  next[at] = { ...items[at], ...entry };
  return next;
}

export function removeEntry(list, id, idOf = (e) => e.id) {
  const items = Array.isArray(list) ? list : [];
  return items.some((e) => idOf(e) === id) ? items.filter((e) => idOf(e) !== id) : items;
}

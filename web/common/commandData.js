// What a screen knows of one piece of back-end data: the last answer and the
// key it answered, the error line of the last failed read, whether a read is
// under way, and which read is the latest (its number and the key it was made
// for). A screen's data hook keeps this record through commandReducer; an
// answer of a read that a later one overtook, or that was dropped, is
// ignored, so a slow first read never overwrites the fresh one. The screen is
// shown the data of the key it asks for only (commandView): after a change of
// tab, period or filter nothing of the old key is shown, exported or saved.
import { errorText } from './invoke.js';

export function initialCommandState(initialData = null) {
  return { data: initialData, initial: initialData, dataKey: null, error: null, isLoading: false, seq: 0, key: null };
}

// Actions: {type: 'start', seq, key}, {type: 'done', seq, data},
// {type: 'failed', seq, error}, {type: 'drop'} (the running read no longer
// counts: the screen left or its key changed), {type: 'set', update, key} (a
// local change of the data of `key`: a value or a function of that data).
export function commandReducer(state, action) {
  switch (action.type) {
    case 'start':
      return { ...state, isLoading: true, error: null, seq: action.seq, key: action.key ?? null };
    case 'done':
      if (action.seq !== state.seq) return state;
      return { ...state, data: action.data, dataKey: state.key, isLoading: false, error: null };
    case 'failed':
      if (action.seq !== state.seq) return state;
      return { ...state, isLoading: false, error: errorText(action.error) };
    case 'drop':
      return { ...state, isLoading: false, seq: null };
    case 'set': {
      const key = action.key ?? state.dataKey;
      const current = key === state.dataKey ? state.data : state.initial;
      const data = typeof action.update === 'function' ? action.update(current) : action.update;
      return data === state.data && key === state.dataKey ? state : { ...state, data, dataKey: key };
    }
    default:
      return state;
  }
}

// What the screen is shown for the key it asks for now: the data answered
// for that key (the initial data until one is), the error line, whether a
// read is under way. A key whose read has not started yet (the first frame,
// or the frame right after the key changed) counts as loading, with no error
// line. `answered`: the data shown is a stored answer for this key (a failed
// read again keeps it); `isFresh`: answered and no read of it under way or
// failed, so what is shown is what the back end holds now: what an export
// writes out.
export function commandView(state, key, enabled = true) {
  const waiting = enabled && state.key !== key;
  const answered = state.dataKey === key;
  const isLoading = state.isLoading || waiting;
  const error = waiting ? null : state.error;
  return { data: answered ? state.data : state.initial, error, isLoading, answered, isFresh: answered && !isLoading && !error };
}

// Where a form that edits a stored record stands: 'loading' until its read
// has answered, 'failed' when its read failed before any answer (the form
// shows the error and a retry, no fields and no save), else 'ready' (a later
// read again, and its failure, leave the form as it is).
export function recordStatus(view) {
  if (view.answered) return 'ready';
  return view.error && !view.isLoading ? 'failed' : 'loading';
}

// A form's edits over the record it read: the fields the user changed, kept
// apart, so that a save sends what was read with them and never a blank
// default for a field the form did not read, and a read that answers again
// (after a save, or one that was under way while the user typed) keeps them.
export function recordWithEdits(base, edits) {
  if (base === null || base === undefined) return null;
  return edits && Object.keys(edits).length > 0 ? { ...base, ...edits } : base;
}

// The edits after the form changed its record to `next`: every field whose
// value differs from what was read.
export function editsOf(base, next) {
  const edits = {};
  for (const [field, value] of Object.entries(next ?? {})) if (!Object.is(value, base?.[field])) edits[field] = value;
  return edits;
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

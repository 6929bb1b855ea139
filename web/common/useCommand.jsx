// A screen's data from the back end, asked for by key:
//
//   const cases = useCommand(caseListKey(), () => listCaseSummaries());
//   cases.data, cases.error, cases.isLoading, cases.reload(), cases.setData(fn)
//
// The read runs when the screen mounts and whenever its key changes (a key
// made anew with the same parts is the same key); an answer that a later read
// overtook, or that arrives after the screen left or its key changed, is
// dropped; a failed read leaves the last data and sets the error line
// (describeError gives the line's text when the screen words it its own way).
// With enabled false the read waits: it runs only when reload() is called.
// onSettled(data, error) hears the answer of the read that counts (never one
// that was overtaken or dropped), before reload's promise settles: a screen
// whose own state follows the read says so there instead of keeping a guard.
// reload(...args) hands its arguments to the read and gives its answer
// (undefined when it failed).
//
// A write that changes what a key holds calls invalidate(prefix): every
// mounted read under that prefix reads again, and the promise it gives
// settles when they have. useCommandList is the same for a list, with
// in-place upsert and remove for saves that need no reload.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { commandReducer, commandView, initialCommandState, keyMatches, keyText, removeEntry, upsertEntry } from './commandData.js';

const mounted = new Set();

// Every mounted read filed under `prefix` reads again.
export function invalidate(prefix) {
  const stale = [...mounted].filter((entry) => keyMatches(entry.key, prefix));
  return Promise.all(stale.map((entry) => entry.reload()));
}

export function useCommand(key, load, { enabled = true, initialData = null, describeError = null, onSettled = null } = {}) {
  const [state, dispatch] = useReducer(commandReducer, initialData, initialCommandState);
  const seq = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;
  const describeRef = useRef(describeError);
  describeRef.current = describeError;
  const settledRef = useRef(onSettled);
  settledRef.current = onSettled;
  const keyRef = useRef(key);
  keyRef.current = key;
  const text = keyText(key);
  const textRef = useRef(text);
  textRef.current = text;

  const reload = useCallback(async (...args) => {
    const mine = ++seq.current;
    dispatch({ type: 'start', seq: mine, key: textRef.current });
    try {
      const data = await loadRef.current(...args);
      dispatch({ type: 'done', seq: mine, data });
      if (mine === seq.current) settledRef.current?.(data, null);
      return data;
    } catch (error) {
      const describe = describeRef.current;
      dispatch({ type: 'failed', seq: mine, error: describe ? describe(error) : error });
      if (mine === seq.current) settledRef.current?.(undefined, error);
      return undefined;
    }
  }, []);

  useEffect(() => {
    const entry = { key: keyRef.current, reload };
    if (enabled) {
      mounted.add(entry);
      reload();
    }
    return () => {
      mounted.delete(entry);
      seq.current += 1;
      dispatch({ type: 'drop' });
    };
  }, [enabled, text, reload]);

  const setData = useCallback((update) => dispatch({ type: 'set', update, key: textRef.current }), []);
  return { ...commandView(state, text, enabled), reload, setData };
}

export function useCommandList(key, load, { idOf = (e) => e.id, ...options } = {}) {
  const query = useCommand(key, load, { initialData: [], ...options });
  const idRef = useRef(idOf);
  idRef.current = idOf;
  const { setData } = query;
  const upsert = useCallback((entry, opts) => setData((list) => upsertEntry(list, entry, idRef.current, opts)), [setData]);
  const remove = useCallback((id) => setData((list) => removeEntry(list, id, idRef.current)), [setData]);
  return { ...query, items: query.data ?? [], upsert, remove };
}

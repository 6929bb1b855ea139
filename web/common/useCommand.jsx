// A screen's data from the back end, asked for by key:
//
//   const cases = useCommand(['cases'], () => listCaseSummaries());
//   cases.data, cases.error, cases.isLoading, cases.reload(), cases.setData(fn)
//
// The read runs when the screen mounts and whenever its key changes (a key
// made anew with the same parts is the same key); an overtaken answer is
// dropped; a failed read leaves the last data and sets the error line. A write
// that changes what a key holds calls invalidate(prefix), and every mounted
// read under that prefix reads again. useCommandList is the same for a list,
// with in-place upsert and remove for saves that need no reload.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { commandReducer, initialCommandState, keyMatches, keyText, removeEntry, upsertEntry } from './commandData.js';

const mounted = new Set();

// Every mounted read filed under `prefix` reads again.
export function invalidate(prefix) {
  for (const entry of mounted) if (keyMatches(entry.key, prefix)) entry.reload();
}

export function useCommand(key, load, { enabled = true, initialData = null } = {}) {
  const [state, dispatch] = useReducer(commandReducer, initialData, initialCommandState);
  const seq = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;
  const keyRef = useRef(key);
  keyRef.current = key;
  const text = keyText(key);

  const reload = useCallback(async () => {
    const mine = ++seq.current;
    dispatch({ type: 'start', seq: mine });
    try {
      const data = await loadRef.current();
      dispatch({ type: 'done', seq: mine, data });
      return data;
    } catch (error) {
      dispatch({ type: 'failed', seq: mine, error });
      return undefined;
    }
  }, []);

  useEffect(() => {
    if (!enabled) return undefined;
    const entry = { key: keyRef.current, reload };
    mounted.add(entry);
    reload();
    return () => {
      mounted.delete(entry);
      seq.current += 1; // an answer arriving after unmount or a key change is dropped
    };
  }, [enabled, text, reload]);

  const setData = useCallback((update) => dispatch({ type: 'set', update }), []);
  return { data: state.data, error: state.error, isLoading: state.isLoading, reload, setData };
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

// The list of a journal screen: read when the screen opens and on demand,
// with the busy flag and the failure text the screen shows.
import { useCallback, useEffect, useState } from 'react';
import { errorText } from '../../common/invoke.js';

export function useJournal(list) {
  const [items, setItems] = useState([]);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState(null);
  const reload = useCallback(async () => {
    setBusy(true);
    setError(null);
    try {
      setItems(await list());
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  }, [list]);
  useEffect(() => {
    reload();
  }, [reload]);
  return { items, busy, setBusy, error, setError, reload };
}

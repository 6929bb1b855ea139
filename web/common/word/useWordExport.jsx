// Screen side of the Word export: one export at a time (a second press while
// one runs does nothing), a busy flag for the button and the failure's text
// for the screen's error line.
import { useCallback, useRef, useState } from 'react';
import { errorText } from '../invoke.js';
import { exportAiDocument, exportAiReply, exportDemoIpr, saveWordDocument } from './wordExport.js';

export function useWordExport() {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  // Runs one export job; gives its result, or null when it failed or another
  // export was running.
  const run = useCallback(async (job) => {
    if (running.current) return null;
    running.current = true;
    setBusy(true);
    setError('');
    try {
      return await job();
    } catch (e) {
      setError(errorText(e));
      return null;
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);

  return {
    busy,
    error,
    clearError: useCallback(() => setError(''), []),
    // Any export job of a screen's own (an async function), under the same guard.
    run,
    exportDocument: useCallback((input) => run(() => exportAiDocument(input)), [run]),
    exportReply: useCallback((reply, options) => run(() => exportAiReply(reply, options)), [run]),
    exportDemoIpr: useCallback((plan) => run(() => exportDemoIpr(plan)), [run]),
    exportBytes: useCallback((build, defaultPath) => run(() => saveWordDocument({ build, defaultPath })), [run]),
  };
}

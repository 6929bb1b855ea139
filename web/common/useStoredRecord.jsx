// A form that edits one stored record, over the data hook:
//
//   const summary = useStoredRecord(consultationSummaryKey(caseId), () => loadConsultationSummary(caseId));
//   <RecordGate of={summary}>…fields of summary.record, summary.update(patch)…</RecordGate>
//   await save(summary.record); summary.saved(summary.record);
//
// The form takes no input and saves nothing before its own read has
// answered: until then RecordGate shows the loading line, after a failed
// read the error with a retry, and neither the fields nor the save button.
// `record` is what was read with the fields the user changed on top (null
// before the read answers); a read that answers again keeps those changes,
// so what a save sends is always the stored record plus the user's edits,
// never a blank default. saved(sent) files what a save sent as the record
// read, before the read again after the save answers.
import React, { useCallback, useRef, useState } from 'react';
import { editsOf, keyText, recordStatus, recordWithEdits } from './commandData.js';
import { uiText } from './edition.js';
import { ErrorLine } from './fields.jsx';
import { useCommand } from './useCommand.jsx';

const NO_EDITS = Object.freeze({});

export function useStoredRecord(key, load, options = {}) {
  const read = useCommand(key, load, options);
  const text = keyText(key);
  const [edits, setEdits] = useState({ key: text, fields: NO_EDITS });
  const fields = edits.key === text ? edits.fields : NO_EDITS;
  const status = recordStatus(read);
  const base = status === 'ready' ? read.data : null;
  const record = recordWithEdits(base, fields);
  const now = useRef({});
  now.current = { base, record, text };
  const { setData } = read;

  // update(patch) or update((record) => next); nothing before the read answered.
  const update = useCallback((change) => {
    const { base: read, record: current, text: key } = now.current;
    if (read === null || read === undefined) return;
    const next = typeof change === 'function' ? change(current) : { ...current, ...change };
    const changed = editsOf(read, next);
    now.current = { ...now.current, record: recordWithEdits(read, changed) };
    setEdits({ key, fields: changed });
  }, []);

  const saved = useCallback(
    (sent) => {
      const { record: current, text: key } = now.current;
      setData(sent);
      setEdits({ key, fields: editsOf(sent, current) });
    },
    [setData],
  );

  return { status, error: read.error, retry: read.reload, record, update, saved, isLoading: read.isLoading };
}

// What a form shows in place of its fields until its read has answered: the
// loading line, or the failed read's error with a retry. `of` is a
// useStoredRecord, a useCommand read, or any {status, error, retry};
// retryLabel words the retry button where the screen has its own.
export function RecordGate({ of, loadingText, retryLabel, children }) {
  const status = of.status ?? recordStatus(of);
  const retry = of.retry ?? of.reload;
  if (status === 'ready') return children;
  if (status === 'loading') return <p className="muted record-loading">{loadingText ?? uiText('Загрузка…', 'Loading...')}</p>;
  return (
    <div className="record-failed" role="alert">
      <ErrorLine message={of.error || uiText('Не удалось загрузить данные.', 'Could not load the data.')} />
      <button type="button" className="secondary" onClick={() => retry()}>
        {retryLabel ?? uiText('Повторить', 'Retry')}
      </button>
    </div>
  );
}

// The status of a form that stands on several reads: ready once all have
// answered, failed when one failed (its retry reads the failed ones again).
export function gateOf(...reads) {
  const views = reads.map((r) => ({ status: r.status ?? recordStatus(r), error: r.error, retry: r.retry ?? r.reload }));
  const failed = views.filter((v) => v.status === 'failed');
  if (failed.length > 0) return { status: 'failed', error: failed[0].error, retry: () => Promise.all(failed.map((v) => v.retry())) };
  return { status: views.every((v) => v.status === 'ready') ? 'ready' : 'loading', error: null, retry: () => {} };
}

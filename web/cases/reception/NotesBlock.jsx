// One block of the structured card: the psychologist's notes (typed or
// dictated) with the AI button beside them, and the result text the AI fills.
import React from 'react';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import { uiText } from '../../common/edition.js';
import { appendDictated } from '../../common/cases/context/caseContext.js';

export default function NotesBlock({ label, hint, notesKey, resultKey, draft, edit, busy, saving, locked, onGenerate, full }) {
  return (
    <div className={`intake-notes-block${full ? ' full' : ''}`}>
      <div>
        <label className="field">
          <span>{`${label} (${uiText('заметки', 'notes')})`}</span>
          <span className="muted tiny">{hint}</span>
          <textarea rows={5} value={draft[notesKey] ?? ''} disabled={locked} onChange={(e) => edit(notesKey, e.target.value)} />
        </label>
        <div className="row">
          <DictationButton disabled={busy || saving} onText={(t) => edit(notesKey, appendDictated(draft[notesKey], t), true)} />
          <button type="button" className="secondary" disabled={busy || saving} onClick={onGenerate}>
            {busy ? uiText('Думает…', 'Thinking…') : uiText('Сформировать (ИИ)', 'Generate (AI)')}
          </button>
        </div>
      </div>
      <label className="field">
        <span>{`${uiText('Итог: ', 'Result: ')}${label}`}</span>
        <textarea rows={5} value={draft[resultKey] ?? ''} disabled={locked} onChange={(e) => edit(resultKey, e.target.value)} />
      </label>
    </div>
  );
}

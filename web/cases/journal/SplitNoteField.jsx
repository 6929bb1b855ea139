// A section of the visit note in two layers: the draft (typed or dictated)
// on the left, the clean text on the right.
import React from 'react';
import { uiText } from '../../common/edition.js';
import { DictationButton } from '../../common/dictation/DictationButton.jsx';
import { NOTE_SECTION_HINTS, NOTE_SECTION_LABELS } from '../../common/cases/consultation/sessionNote.js';
import { appendDictated } from '../../common/cases/context/caseContext.js';

export default function SplitNoteField({ field, draft, filled, disabled, onNote, onClean }) {
  const noteKey = `${field}_notes`;
  const section = NOTE_SECTION_LABELS[field];
  const hint = NOTE_SECTION_HINTS[field];
  return (
    <div className="split-note">
      <div className="split-note-draft">
        <label className="field">
          <span>
            ✍️ {section} {uiText('(черновик / надиктовка)', '(draft / dictation notes)')}
          </span>
          <span className="muted tiny">
            {uiText(
              'Пишите сюда свои мысли или надиктуйте голосом. ИИ преобразует их в чистовой вариант справа.',
              'Write thoughts here or dictate. AI will transform them into the clean format on the right.',
            )}
          </span>
          <textarea rows={4} value={draft[noteKey] ?? ''} onChange={(e) => onNote(noteKey, e.target.value)} />
        </label>
        <DictationButton disabled={disabled} onText={(t) => onNote(noteKey, appendDictated(draft[noteKey] ?? '', t))} />
      </div>
      <label className={filled ? 'field split-note-clean ai-filled' : 'field split-note-clean'}>
        <span>
          ✨ {uiText('Чистовик: ', 'Outcome: ')}
          {section}
        </span>
        <span className="muted tiny">{hint}</span>
        <textarea rows={4} value={draft[field] ?? ''} onChange={(e) => onClean(field, e.target.value)} />
      </label>
    </div>
  );
}

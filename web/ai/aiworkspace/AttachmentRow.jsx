// The file attached to an expert or architect request: pick, remove, status.
import React from 'react';
import { uiText } from '../../common/edition.js';

export default function AttachmentRow({ attachment }) {
  return (
    <div className="ai-attach">
      <label className={attachment.uploading ? 'ai-file disabled' : 'ai-file'}>
        <input type="file" accept=".docx,.pdf" className="sr-only" disabled={attachment.uploading} onChange={attachment.pick} />
        <span>{attachment.uploading ? uiText('Загрузка…', 'Loading...') : uiText('Прикрепить файл', 'Attach file')}</span>
      </label>
      {attachment.text ? (
        <button type="button" className="secondary" onClick={attachment.clear}>
          {uiText('Убрать файл', 'Remove file')}
        </button>
      ) : null}
      {attachment.status ? <span className="muted ai-attach-status">{attachment.status}</span> : null}
    </div>
  );
}

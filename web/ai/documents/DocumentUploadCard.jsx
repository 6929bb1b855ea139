// A Word or PDF file read through the document parse service; the extracted
// text goes to the host.
import React, { useRef, useState } from 'react';
import { errorText } from '../../common/invoke.js';
import { parseDocument } from '../client/aiClient.js';
import { isDocumentFileName, uploadStatusText, WRONG_FILE_TEXT } from '../client/documentFiles.js';

export default function DocumentUploadCard({ onContext, enabled = true }) {
  const [status, setStatus] = useState(null);
  const [busy, setBusy] = useState(false);
  const picker = useRef(null);
  if (!enabled) return null;

  async function chosen(event) {
    const file = event.target.files?.[0];
    try {
      if (!file) return;
      if (!isDocumentFileName(file.name)) {
        setStatus(WRONG_FILE_TEXT);
        return;
      }
      setBusy(true);
      setStatus(null);
      try {
        const { text, structured } = await parseDocument(file);
        onContext?.(typeof text === 'string' ? text : '');
        setStatus(uploadStatusText(text, structured));
      } catch (e) {
        setStatus(errorText(e));
      } finally {
        setBusy(false);
      }
    } finally {
      if (picker.current) picker.current.value = '';
    }
  }

  return (
    <section className="card document-upload">
      <h3>Документ Word / PDF</h3>
      <p className="muted">Парсинг через headless API (Expert / Architect).</p>
      <input ref={picker} type="file" accept=".docx,.pdf" disabled={busy} onChange={chosen} aria-label="Документ Word / PDF" />
      {status ? <p className="muted document-upload-status">{status}</p> : null}
    </section>
  );
}

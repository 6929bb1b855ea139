// A Word or PDF file whose text is read on this computer; the text goes to
// the host. Neither the file nor its name is sent anywhere.
import React, { useRef, useState } from 'react';
import { errorText } from '../invoke.js';
import { isDocumentFileName, readDocumentFile, uploadStatusText, WRONG_FILE_TEXT } from '../ai/documentFiles.js';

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
        const text = await readDocumentFile(file);
        onContext?.(text);
        setStatus(uploadStatusText(text));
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
      <p className="muted">Текст читается на этом компьютере; файл никуда не отправляется.</p>
      <input ref={picker} type="file" accept=".docx,.pdf" disabled={busy} onChange={chosen} aria-label="Документ Word / PDF" />
      {status ? <p className="muted document-upload-status">{status}</p> : null}
    </section>
  );
}

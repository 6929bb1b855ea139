// A document attached to an AI request: the chosen .docx or .pdf goes to the
// document parse service; its text stays until cleared and goes with every
// later request. A wrong type or a failing parse only changes the status.
import { useState } from 'react';
import { errorText } from '../../common/invoke.js';
import { parseDocument } from '../../ai/client/aiClient.js';
import { isDocumentFileName } from '../../ai/client/documentFiles.js';

// statusOf(name, text, structured) gives the status line of a parsed file.
export function useAttachment({ wrongType, statusOf }) {
  const [text, setText] = useState('');
  const [status, setStatus] = useState(null);
  const [uploading, setUploading] = useState(false);

  const pick = async (e) => {
    const file = e.target.files?.[0];
    e.target.value = '';
    if (!file) return;
    if (!isDocumentFileName(file.name)) {
      setStatus(wrongType);
      return;
    }
    setUploading(true);
    try {
      const parsed = await parseDocument(file);
      setText(parsed.text ?? '');
      setStatus(statusOf(file.name, parsed.text ?? '', parsed.structured));
    } catch (err) {
      setStatus(errorText(err));
    } finally {
      setUploading(false);
    }
  };

  const clear = () => {
    setText('');
    setStatus(null);
  };

  return { text, status, uploading, pick, clear };
}

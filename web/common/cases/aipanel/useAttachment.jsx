// A document attached to an AI request: the text of the chosen .docx or .pdf
// is read on this computer (the file and its name are never sent); the text
// stays until cleared and goes with every later request. A wrong type or a
// file that cannot be read only changes the status.
import { useState } from 'react';
import { errorText } from '../../invoke.js';
import { isDocumentFileName, readDocumentFile } from '../../ai/documentFiles.js';

// statusOf(name, text) gives the status line of a file that was read.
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
      const read = await readDocumentFile(file);
      setText(read);
      setStatus(statusOf(file.name, read));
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

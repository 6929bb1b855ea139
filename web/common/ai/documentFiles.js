// Files whose text the page reads on this computer and the status lines that
// tell what was read. Neither a file nor its name is sent anywhere.
import { uiText } from '../edition.js';

// Word or PDF, judged by the name in any letter case.
export function isDocumentFileName(name) {
  const lower = String(name ?? '').toLowerCase();
  return lower.endsWith('.docx') || lower.endsWith('.pdf');
}

export const WRONG_FILE_TEXT = 'Только .docx или .pdf';

export function wrongFileText() {
  return uiText(WRONG_FILE_TEXT, 'Only .docx or .pdf');
}

// The text of a chosen .docx or .pdf (a File, or anything with name and
// arrayBuffer()). The readers are a chunk of their own, loaded on first use;
// a file they cannot read rejects with a text for the status line.
export async function readDocumentFile(file) {
  const { readDocumentText } = await import('../reader/documentText.js');
  return readDocumentText(file);
}

function lengthOf(text) {
  return typeof text === 'string' ? text.length : 0;
}

// The upload card's line (Russian in both editions).
export function uploadStatusText(text) {
  return `Текст прочитан на этом компьютере: ${lengthOf(text)} симв.`;
}

// The attachment line of the AI panels: «name» — N симв., read on this computer.
export function attachmentStatusText(name, text) {
  return `«${name}» — ${lengthOf(text)} ${uiText('симв., прочитано на этом компьютере', 'chars., read on this computer')}`;
}

// Files the page sends for text extraction and the status lines that tell
// what came back.
import { uiText } from '../../common/edition.js';

// Word or PDF, judged by the name in any letter case.
export function isDocumentFileName(name) {
  const lower = String(name ?? '').toLowerCase();
  return lower.endsWith('.docx') || lower.endsWith('.pdf');
}

export const WRONG_FILE_TEXT = 'Только .docx или .pdf';

export function wrongFileText() {
  return uiText(WRONG_FILE_TEXT, 'Only .docx or .pdf');
}

function hasStructure(structured) {
  return structured !== undefined && structured !== null;
}

function lengthOf(text) {
  return typeof text === 'string' ? text.length : 0;
}

// The upload card's line (Russian in both editions).
export function uploadStatusText(text, structured) {
  return `Загружено ${lengthOf(text)} симв.${hasStructure(structured) ? ' (структура OK)' : ''}`;
}

// The attachment line of the AI panels: «name» — N симв. (структура OK).
export function attachmentStatusText(name, text, structured) {
  return (
    `«${name}» — ${lengthOf(text)} ${uiText('симв.', 'chars.')}` +
    (hasStructure(structured) ? uiText(' (структура OK)', ' (structure OK)') : '')
  );
}

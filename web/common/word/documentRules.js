// Rules of the page's Word documents that need no document library: the row
// markers of a plan table, the default file names and the base64 form in
// which the bytes travel to the back end.
import { localDate } from '../localDate.js';

export const DOCX_MEDIA_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

export const WORD_FILTERS = Object.freeze([Object.freeze({ name: 'Word document', extensions: Object.freeze(['docx']) })]);

const ROW = /\[ROW\]([\s\S]*?)\[\/ROW\]/gi;

// Each "[ROW] a | b [/ROW]" stretch (markers in any letter case, across line
// breaks) as its trimmed cells. Only the empty edge cells that a leading or a
// trailing "|" creates are dropped; an empty cell between two "|" stays, so
// the later cells keep their columns. Rows without any text are dropped.
export function parseRowMarkers(text) {
  const rows = [];
  for (const m of String(text ?? '').matchAll(ROW)) {
    const inner = m[1].trim();
    const cells = inner.split('|').map((c) => c.trim());
    if (inner.startsWith('|')) cells.shift();
    if (inner.endsWith('|') && cells.length > 0) cells.pop();
    if (cells.some((c) => c !== '')) rows.push(cells);
  }
  return rows;
}

function cleanStem(text, max, empty) {
  const cleaned = String(text ?? '')
    .replace(/[^A-Za-z0-9_-]+/g, '-')
    .slice(0, max);
  return cleaned === '' ? empty : cleaned;
}

// "Architect_<kind>_<local date>.docx", the kind reduced to safe characters.
export function architectFileName(kind, now = new Date()) {
  return `Architect_${cleanStem(kind, 32, 'document')}_${localDate(now)}.docx`;
}

export function demoIprFileName(caseId) {
  return `IPR_${cleanStem(caseId, 48, 'case')}_demo.docx`;
}

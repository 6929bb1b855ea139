// The table of a plan ({headers, rows}) and its text forms.
//
// AI answers deliver rows as "[ROW]a | b[/ROW]" pieces (tags in any case,
// an empty part between two bars kept in its column, a first header row
// allowed). A table the page stores
// is written in its own marked form, so that it reads back exactly:
//
//   [PLAN_TABLE]
//   [ROW]header 1|header 2|…[/ROW]
//   [ROW]cell|cell|…[/ROW]
//
// The header row is always written (a table without rows is the marker and
// the header row, so deleted rows stay deleted), every cell is written, empty
// ones included, and "\", "|" and "[" inside a cell are escaped with "\".
// Texts without the marker (AI answers, tables stored before the marker) are
// read the old way.
import { parseRowMarkers } from '../../common/word/documentRules.js';
import { uiText } from '../../common/edition.js';

export const DEFAULT_PLAN_HEADERS = Object.freeze(['Направление', 'Мероприятие', 'Срок / период', 'Охват', 'Ответственный']);
export const IPR_PLAN_HEADERS = Object.freeze(['Этап', 'Действие', 'Срок', 'Ответственный', 'Ожидаемый результат']);

// The group-session columns in the edition's language.
export function groupPlanHeaders() {
  return [uiText('№ занятия', 'Session No.'), uiText('Тема', 'Theme'), uiText('Цель', 'Goal'), uiText('Формат', 'Format'), uiText('Длительность', 'Duration')];
}

export const PLAN_TABLE_MARK = '[PLAN_TABLE]';

const cellText = (v) => (v === undefined || v === null ? '' : String(v));

export function emptyPlanTable(headers = DEFAULT_PLAN_HEADERS) {
  return { headers: [...headers], rows: [] };
}

export function normalizePlanTable(table, fallback = DEFAULT_PLAN_HEADERS) {
  const titles = (Array.isArray(table?.headers) ? table.headers : []).map((h) => cellText(h).trim()).filter((h) => h !== '');
  const headers = titles.length > 0 ? titles : [...fallback];
  const rows = (Array.isArray(table?.rows) ? table.rows : [])
    .map((row) => headers.map((_, i) => cellText(Array.isArray(row) ? row[i] : undefined).trim()))
    .filter((row) => row.some((c) => c !== ''));
  return { headers, rows };
}

// The rows of an AI text: trimmed parts, only the empty edge parts of a
// leading or trailing bar dropped; rows without any text dropped.
export const parseRowTags = parseRowMarkers;

const HEADER_STEMS = ['направлен', 'мероприят', 'охват', 'срок', 'ответствен'];

export function isPlanHeaderRow(cells) {
  const joined = (cells ?? []).join(' ').toLowerCase();
  return HEADER_STEMS.some((s) => joined.includes(s));
}

const escapeCell = (c) => c.replace(/[\\|[]/g, (ch) => `\\${ch}`);

// Cells of one marked row: "|" splits unless escaped, "\x" stands for x.
function splitMarkedRow(body) {
  const cells = [''];
  for (let i = 0; i < body.length; i += 1) {
    const ch = body[i];
    if (ch === '\\' && i + 1 < body.length) {
      i += 1;
      cells[cells.length - 1] += body[i];
    } else if (ch === '|') cells.push('');
    else cells[cells.length - 1] += ch;
  }
  return cells;
}

const MARKED_ROW = /\[ROW\]((?:\\[\s\S]|[^\\])*?)\[\/ROW\]/g;

function parseMarkedTable(text, fallback) {
  const rows = [...text.matchAll(MARKED_ROW)].map((m) => splitMarkedRow(m[1]));
  if (rows.length === 0) return emptyPlanTable(fallback);
  return normalizePlanTable({ headers: rows[0], rows: rows.slice(1) }, fallback);
}

const isMarked = (text) => text.trimStart().startsWith(PLAN_TABLE_MARK);

// A table from row-tag text: the page's marked form, or an AI text whose
// first row may be the titles.
export function parsePlanRows(text, fallback = DEFAULT_PLAN_HEADERS) {
  const t = String(text ?? '');
  if (isMarked(t)) return parseMarkedTable(t, fallback);
  const rows = parseRowTags(t);
  if (rows.length === 0) return emptyPlanTable(fallback);
  if (isPlanHeaderRow(rows[0])) return normalizePlanTable({ headers: rows[0], rows: rows.slice(1) }, fallback);
  return normalizePlanTable({ headers: fallback, rows }, fallback);
}

const markedRow = (cells) => `[ROW]${cells.map(escapeCell).join('|')}[/ROW]`;

// The stored text of a table: the marker, the header row and one line per
// row that holds a filled cell.
export function planRowsText(table) {
  const t = normalizePlanTable(table);
  return [PLAN_TABLE_MARK, markedRow(t.headers), ...t.rows.map(markedRow)].join('\n');
}

export function planTablePreview(table) {
  const t = normalizePlanTable(table);
  if (t.rows.length === 0) return '';
  const lines = t.rows.map((row) => `• ${t.headers.map((h, i) => `${h}: ${row[i] === '' ? '—' : row[i]}`).join('; ')}`);
  return ['План мероприятий (таблица):', ...lines].join('\n');
}

const DATA_STREAM = /<DATA_STREAM>([\s\S]*?)<\/DATA_STREAM>/i;

export function readPlanTable(segments, planText, fallbackHeaders) {
  const fallback = fallbackHeaders ?? DEFAULT_PLAN_HEADERS;
  const body = typeof segments?.data_stream_body === 'string' ? segments.data_stream_body.trim() : '';
  if (body !== '') return parsePlanRows(body, fallback);
  const text = String(planText ?? '');
  const block = text.match(DATA_STREAM);
  if (block && block[1].trim() !== '') return parsePlanRows(block[1], fallback);
  if (text.includes('[ROW]')) return parsePlanRows(text, fallback);
  return emptyPlanTable(fallback);
}

// A copy of the segments carrying the table; a table without rows is stored
// as such, so the rows read before are not shown again.
export function withPlanRows(segments, table) {
  const copy = segments !== null && typeof segments === 'object' && !Array.isArray(segments) ? { ...segments } : {};
  copy.data_stream_body = planRowsText(table);
  return copy;
}

// The editor's changes, on the table as typed (no trimming until written).
export function addPlanRow(table) {
  return { ...table, rows: [...table.rows, table.headers.map(() => '')] };
}

export function setPlanCell(table, rowIndex, colIndex, text) {
  const rows = table.rows.map((row, r) => {
    if (r !== rowIndex) return row;
    const next = [...row];
    while (next.length < colIndex) next.push('');
    next[colIndex] = text;
    return next;
  });
  return { ...table, rows };
}

export function removePlanRow(table, rowIndex) {
  return { ...table, rows: table.rows.filter((_, r) => r !== rowIndex) };
}

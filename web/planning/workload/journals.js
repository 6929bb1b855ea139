// The workload journals: their tabs, the month the screen lists, and what an
// exported journal holds (header lines, table rows, cell widths, file name).
// The document itself is laid out from journalDocumentModel by the builder in
// the documents chunk.
import { fourColumnTable, officialForm } from '../../common/workload/officialForms.js';
import { journalColumnValue } from '../../common/workload/workEntries.js';
import { localDate } from '../../common/localDate.js';
import { currentEdition } from '../../common/edition.js';

export const WORKLOAD_TABS = Object.freeze([
  ['all', 'Все записи'],
  ['journal_4a_diagnostic', '4А Диагностика'],
  ['journal_4b_consultation', '4Б Консультирование'],
  ['journal_4c_correction_individual', '4В Инд. коррекция'],
  ['journal_4d_correction_group', '4Г Групповая'],
  ['journal_4e_enlightenment', '4Д Просветительская'],
  ['journal_4f_expert', '4Е Экспертная'],
  ['journal_4g_org_method', '4Ж Орг.-метод.'],
]);

// The first and last calendar day of the month of now, local, and its
// "ru-RU" name with the year.
export function currentMonthRange(now = new Date()) {
  const first = new Date(now.getFullYear(), now.getMonth(), 1);
  const last = new Date(now.getFullYear(), now.getMonth() + 1, 0);
  return { from: localDate(first), to: localDate(last), label: first.toLocaleDateString('ru-RU', { month: 'long', year: 'numeric' }) };
}

// One source row per entry, numbered from 1 in list order, dated as the
// edition writes dates.
export function journalSourceRows(form, entries, edition) {
  return entries.map((entry, i) => form.sourceColumns.map((c) => journalColumnValue(entry, c.field, i + 1, edition)));
}

const ROW = /\[ROW\]([\s\S]*?)\[\/ROW\]/gi;

// Each "[ROW]…[/ROW]" piece split at "|" into trimmed cells, empty cells kept
// in place; a row with no text at all is dropped.
export function parseRowText(text) {
  const rows = [];
  for (const m of String(text ?? '').matchAll(ROW)) {
    const cells = m[1].split('|').map((c) => c.trim());
    if (cells.some((c) => c !== '')) rows.push(cells);
  }
  return rows;
}

export function journalHeaderLines({ form, orgName, specialistName, periodLabel }) {
  const lines = [`Форма № ${form.number}: ${form.title}`];
  const add = (label, value) => {
    if (typeof value === 'string' && value !== '') lines.push(`${label}${value}`);
  };
  add('Организация: ', orgName);
  add('Педагог-психолог: ', specialistName);
  add('Период: ', periodLabel);
  add('Примечание: ', form.notes);
  return lines.join('\n');
}

// Whole per cent of each width in the sum of the four (halves up); equal
// widths without a list.
export function cellWidths(widths) {
  if (!Array.isArray(widths) || widths.length !== 4) return [25, 25, 25, 25];
  const sum = widths.reduce((a, b) => a + b, 0);
  return widths.map((w) => Math.floor((w / sum) * 100 + 0.5 + 1e-9));
}

// "Form_<number>_<id reduced to safe characters, 40 at most>_<local date>.docx".
export function journalFileName(form, now = new Date()) {
  const stem = String(form.id ?? '')
    .replace(/[^A-Za-z0-9_-]+/g, '-')
    .slice(0, 40);
  return `Form_${form.number}_${stem}_${localDate(now)}.docx`;
}

// Everything the document of a journal shows, as plain data.
export function journalDocumentModel({ formId, entries, periodLabel, orgName, specialistName, edition = currentEdition() }) {
  const form = officialForm(formId);
  if (!form) throw new Error(`unknown journal: ${formId}`);
  const table = fourColumnTable(formId, journalSourceRows(form, entries ?? [], edition));
  return {
    title: form.title,
    titleText: `Форма № ${form.number}. ${form.title}`,
    headerText: journalHeaderLines({ form, orgName, specialistName, periodLabel }),
    headers: table.headers,
    rows: parseRowText(table.body),
    widths: cellWidths(form.fourCol.widths),
  };
}

// The Word form of a workload journal: the title, the header lines under
// "Реквизиты" and the four-column table under "Таблица", laid out from the
// journal's document model (web/planning/workload/journals.js).
import { Document, Paragraph, Table, TableCell, TableRow, WidthType } from 'docx';
import { body, CREATOR, documentBytes, FONT, heading, lineRuns, titleParagraph } from './aiDocument.js';

function cell(value, width, bold) {
  return new TableCell({
    width: { size: width, type: WidthType.PERCENTAGE },
    children: [new Paragraph({ children: lineRuns(String(value ?? ''), { font: FONT, size: 21, ...(bold ? { bold: true } : {}) }) })],
  });
}

// The text width of the library's default page (A4, one-inch margins) in
// twentieths of a point, for the grid that office suites lay columns out by.
const TEXT_WIDTH = 11906 - 2 * 1440;

function journalTable(model) {
  const row = (cells, bold) => new TableRow({ children: [0, 1, 2, 3].map((j) => cell(cells[j], model.widths[j], bold)) });
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    columnWidths: model.widths.map((w) => Math.round((TEXT_WIDTH * w) / 100)),
    rows: [row(model.headers, true), ...model.rows.map((cells) => row(cells, false))],
  });
}

export function buildJournalDocument(model) {
  return new Document({
    creator: CREATOR,
    title: model.title,
    sections: [
      {
        properties: {},
        children: [titleParagraph(model.titleText), heading('Реквизиты', 200, 100), body(model.headerText), heading('Таблица', 200, 100), journalTable(model)],
      },
    ],
  });
}

export function journalDocumentToBytes(model) {
  return documentBytes(buildJournalDocument(model));
}

// A throw-away journal of `rows` rows, packed like every journal export, for
// the warm-up before the first export (web/common/word/wordExport.js).
export async function warmUp(rows = 250) {
  await journalDocumentToBytes({
    title: 'Журнал',
    titleText: 'Журнал',
    headerText: 'Реквизиты\nстрока',
    headers: ['Дата', 'Запись', 'Итог', 'Примечание'],
    widths: [15, 45, 20, 20],
    rows: Array.from({ length: rows }, (_, i) => ['2026-01-01', `Запись ${i + 1}: текст строки`, 'Итог', '']),
  });
}

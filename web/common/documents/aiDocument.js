// Word documents built on the page with the docx library: the AI document
// (title, passport, justification, plan table from row markers, conclusion,
// or the raw answer when no section could be built) and the demo IPR
// document. The page packs them into .docx bytes; the back end only writes
// them where the user chose.
import { AlignmentType, BorderStyle, Document, HeadingLevel, Packer, Paragraph, Table, TableCell, TableRow, TextRun, WidthType } from 'docx';
import { parseRowMarkers } from '../word/documentRules.js';

export const FONT = 'Arial';
export const CREATOR = 'Kovrel Terminal';
const RAW_LIMIT = 12000;

function text(value) {
  return typeof value === 'string' ? value : '';
}

// One run per line, later lines after a line break, so that the text keeps
// its lines in Word while staying one paragraph.
export function lineRuns(value, style) {
  return value.split(/\r\n|\r|\n/).map((line, i) => new TextRun({ ...style, text: line, ...(i > 0 ? { break: 1 } : {}) }));
}

export function titleParagraph(title, spacing) {
  return new Paragraph({
    heading: HeadingLevel.TITLE,
    alignment: AlignmentType.CENTER,
    ...(spacing ? { spacing } : {}),
    children: [new TextRun({ text: title, font: FONT, bold: true, size: 32 })],
  });
}

export function heading(title, before, after) {
  return new Paragraph({
    heading: HeadingLevel.HEADING_2,
    spacing: { before, after },
    children: [new TextRun({ text: title, font: FONT, bold: true, size: 24 })],
  });
}

export function body(value, extra = {}) {
  return new Paragraph({ spacing: { after: 120 }, children: lineRuns(value, { font: FONT, size: 21, ...extra }) });
}

function planTable(rows, header = false) {
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    rows: rows.map(
      (cells, r) =>
        new TableRow({
          tableHeader: header && r === 0,
          children: cells.map(
            (cell) =>
              new TableCell({ children: [new Paragraph({ children: lineRuns(text(cell), { font: FONT, ...(header && r === 0 ? { bold: true } : {}) }) })] }),
          ),
        }),
    ),
  });
}

export function aiDocumentTitle(input) {
  const own = text(input?.segments?.title);
  return own !== '' ? own : text(input?.title);
}

// The sections of an AI document in order; pure data, so the layout can be
// checked without opening the document.
export function aiDocumentSections(input) {
  const segments = input?.segments && typeof input.segments === 'object' ? input.segments : {};
  const sections = [];
  const passport = text(segments.passport);
  if (passport !== '') sections.push({ heading: 'Паспорт', body: passport });
  const justification = text(segments.justification);
  if (justification !== '') sections.push({ heading: 'Обоснование', body: justification });
  const rows = parseRowMarkers(text(segments.data_stream_body));
  if (rows.length > 0) sections.push({ heading: 'План мероприятий', rows });
  const conclusion = text(segments.conclusion);
  if (conclusion !== '') sections.push({ heading: 'Заключение', body: conclusion });
  const raw = text(input?.rawFallback);
  if (sections.length === 0 && raw !== '') sections.push({ body: raw.slice(0, RAW_LIMIT) });
  return sections;
}

export function buildAiDocument(input) {
  const title = aiDocumentTitle(input);
  const children = [titleParagraph(title)];
  for (const s of aiDocumentSections(input)) {
    if (s.heading) children.push(heading(s.heading, 200, 100));
    children.push(s.rows ? planTable(s.rows) : body(s.body));
  }
  return new Document({ creator: CREATOR, title, sections: [{ properties: {}, children }] });
}

// A document of headed sections: each section's heading, its text, then its
// table (first row bold when it is a header).
export function buildSectionsDocument({ title, sections }) {
  const children = [titleParagraph(text(title))];
  for (const s of sections ?? []) {
    if (text(s.heading) !== '') children.push(heading(s.heading, 200, 100));
    if (text(s.body) !== '') children.push(body(s.body));
    if (Array.isArray(s.rows) && s.rows.length > 0) children.push(planTable(s.rows, s.header === true));
  }
  return new Document({ creator: CREATOR, title: text(title), sections: [{ properties: {}, children }] });
}

export function sectionsDocumentToBytes(input) {
  return documentBytes(buildSectionsDocument(input));
}

export async function documentBytes(doc) {
  const blob = await Packer.toBlob(doc);
  return new Uint8Array(await blob.arrayBuffer());
}

// A throw-away document of a heading, text and a table of `rows` rows, packed
// like every export, so that the library's code has run (and been compiled
// for speed) before the first document the user asks for.
export async function warmUp(rows = 250) {
  const table = [
    ['№', 'Дата', 'Запись', 'Итог'],
    ...Array.from({ length: rows }, (_, i) => [String(i + 1), '2026-01-01', `Запись ${i + 1}: текст строки`, 'Итог']),
  ];
  await sectionsDocumentToBytes({ title: 'Документ', sections: [{ heading: 'Раздел', body: 'Текст\nстрока', rows: table, header: true }] });
}

export function aiDocumentToBytes(input) {
  return documentBytes(buildAiDocument(input));
}

const RISK_LEVELS = { high: 'Высокий', medium: 'Средний' };

export function riskLevelText(level) {
  return Object.hasOwn(RISK_LEVELS, level) ? RISK_LEVELS[level] : 'Низкий';
}

function fieldLine(label, value) {
  return new Paragraph({
    spacing: { after: 80 },
    children: [new TextRun({ text: `${label}: `, font: FONT, bold: true, size: 21 }), ...lineRuns(text(value), { font: FONT, size: 21 })],
  });
}

function bullet(value) {
  return new Paragraph({ bullet: { level: 0 }, spacing: { after: 80 }, children: lineRuns(text(value), { font: FONT, size: 21 }) });
}

const RISK_BORDER = { style: BorderStyle.SINGLE, size: 1, color: 'CBD5E1' };
const CELL_MARGINS = { top: 100, bottom: 100, left: 120, right: 120 };

function riskCell(value, header) {
  return new TableCell({
    margins: CELL_MARGINS,
    ...(header ? { shading: { fill: 'EFF6FF' } } : {}),
    children: [new Paragraph({ children: lineRuns(text(value), { font: FONT, size: 21, ...(header ? { bold: true } : {}) }) })],
  });
}

function riskTable(signals) {
  const header = new TableRow({ tableHeader: true, children: ['Сигнал', 'Уровень', 'Описание'].map((t) => riskCell(t, true)) });
  const rows = signals.map((s) => new TableRow({ children: [riskCell(s?.label), riskCell(riskLevelText(s?.level)), riskCell(s?.description)] }));
  return new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    borders: {
      top: RISK_BORDER,
      bottom: RISK_BORDER,
      left: RISK_BORDER,
      right: RISK_BORDER,
      insideHorizontal: RISK_BORDER,
      insideVertical: RISK_BORDER,
    },
    rows: [header, ...rows],
  });
}

function list(value) {
  return Array.isArray(value) ? value : [];
}

export function buildDemoIprDocument(plan) {
  const p = plan ?? {};
  const h = (t) => heading(t, 220, 120);
  const children = [
    titleParagraph(text(p.title), { after: 240 }),
    fieldLine('Кейс', p.caseId),
    fieldLine('Дата формирования', p.generatedAt),
    fieldLine('Режим', 'demo / mock, без обращения к ИИ API'),
    new Paragraph({ spacing: { after: 120 }, children: [new TextRun({ text: '', font: FONT, size: 21 })] }),
    h('1. Краткий контекст'),
    ...list(p.contextSummary).map(bullet),
    h('2. Цели сопровождения'),
    ...list(p.goals).map(bullet),
    h('3. Сигналы риска'),
    riskTable(list(p.riskSignals)),
    h('4. Рекомендованный план действий'),
  ];
  list(p.recommendations).forEach((r, i) => {
    children.push(
      new Paragraph({
        spacing: { before: 140, after: 80 },
        children: [new TextRun({ text: `${i + 1}. ${text(r?.title)}`, font: FONT, bold: true, size: 22 })],
      }),
      body(text(r?.rationale)),
      fieldLine('Ответственный', r?.owner),
      fieldLine('Срок', r?.due),
      ...list(r?.steps).map(bullet),
    );
  });
  children.push(
    h('5. Мониторинг динамики'),
    ...list(p.monitoringPlan).map(bullet),
    h('6. Приватность и ограничения'),
    body(text(p.privacyNote)),
    body(text(p.disclaimer), { italics: true }),
  );
  return new Document({
    creator: CREATOR,
    title: text(p.title),
    description: 'Demo IPR generated locally from structured Architect mock data.',
    sections: [{ properties: {}, children }],
  });
}

export function demoIprToBytes(plan) {
  return documentBytes(buildDemoIprDocument(plan));
}

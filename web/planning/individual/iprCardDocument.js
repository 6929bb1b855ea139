// The Word document of an individual plan: the plan's head, the personal
// file, the offence assessment, the marked risk factors by sphere with the
// risk index, the planned actions by category, the plan rows and the result
// of the support. It is written only to a file the user chose, so it carries
// the card whole.
import {
  CLIENT_CATEGORY_OPTIONS,
  CLOSE_REASON_OPTIONS,
  CONCLUSION_LABELS,
  CONCLUSION_STATUS_OPTIONS,
  DEMOGRAPHIC_FIELDS,
  GENDER_OPTIONS,
  OFFENSE_FIELDS,
  RISK_LEVEL_TEXT,
  SOP_LABEL,
  cardActions,
  optionLabel,
  riskCounts,
} from './iprCard.js';
import { RISK_SPHERES } from './riskSpheres.js';
import { SUPPORT_ACTION_CATEGORIES } from './supportActions.js';
import { localDate } from '../../common/localDate.js';

export const IPR_DOCUMENT_TITLE = 'Индивидуальный профилактический маршрут (ИПР)';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const member = (card, key) => (isObject(card?.[key]) ? card[key] : {});
const shown = (v) => (v === undefined || v === null ? '' : String(v));
const filled = (rows) => rows.filter(([, value]) => value.trim() !== '');
const label = (field) => field.label.replace(/ \*$/, '');

function valueOf(field, value) {
  if (field.key === 'gender') return value ? optionLabel(GENDER_OPTIONS, value) : '';
  if (field.key === 'clientCategory') return value ? optionLabel(CLIENT_CATEGORY_OPTIONS, value) : '';
  return shown(value);
}

function fieldRows(fields, values) {
  return filled(fields.map((f) => [label(f), valueOf(f, values[f.key])]));
}

const NOTHING = 'Не заполнено.';

function tableSection(heading, rows, extra = {}) {
  return rows.length > 0 ? { heading, rows, ...extra } : { heading, body: NOTHING };
}

function riskSection(card) {
  const { counts, index, level } = riskCounts(card);
  const risks = member(card, 'risks');
  const rows = [];
  RISK_SPHERES.forEach((sphere, i) => {
    if (counts[i].count === 0) return;
    const labels = risks[sphere.id].map((key) => sphere.items.find((it) => it.key === key)?.label ?? String(key));
    rows.push([sphere.title, String(counts[i].count), labels.join('\n')]);
  });
  return {
    heading: 'Сферы рисков и факторы уязвимости',
    body: `Cumulative Risk Index: ${index} ${RISK_LEVEL_TEXT[level]}`,
    ...(rows.length > 0 ? { rows: [['Сфера', 'Отмечено', 'Факторы риска'], ...rows], header: true } : {}),
  };
}

function actionsSection(card) {
  const actions = cardActions(card).filter(isObject);
  const rows = [];
  const known = new Set();
  for (const cat of SUPPORT_ACTION_CATEGORIES) {
    known.add(cat.id);
    for (const a of actions)
      if (a.category === cat.id) rows.push([cat.title, shown(a.actionName), shown(a.plannedDate), shown(a.actualDate), shown(a.executor), shown(a.notes)]);
  }
  for (const a of actions)
    if (!known.has(a.category))
      rows.push([shown(a.category), shown(a.actionName), shown(a.plannedDate), shown(a.actualDate), shown(a.executor), shown(a.notes)]);
  const head = ['Направление', 'Трудовое действие', 'План (дата)', 'Fact (дата)', 'Исполнитель', 'Пояснения'];
  return tableSection('Социальное сопровождение: запланированные мероприятия', rows.length > 0 ? [head, ...rows] : [], { header: true });
}

function conclusionsSection(card) {
  const c = member(card, 'conclusions');
  const rows = [[label({ label: CONCLUSION_LABELS.status }), optionLabel(CONCLUSION_STATUS_OPTIONS, c.status ?? '')]];
  if (c.status === 'extended' && c.monthsExtension != null) rows.push([CONCLUSION_LABELS.monthsExtension, shown(c.monthsExtension)]);
  if (c.status === 'cancelled_other') rows.push([label({ label: CONCLUSION_LABELS.closeReason }), optionLabel(CLOSE_REASON_OPTIONS, c.closeReason ?? '')]);
  const notes = shown(c.notes).trim();
  return { heading: 'Результат социального сопровождения (Форма № 3)', rows, ...(notes !== '' ? { body: notes } : {}) };
}

// {title, sections} for the sections document builder.
export function iprDocumentInput({ subjectName, planTitle, statusLabel, card, planTable, now = new Date() }) {
  const offense = member(card, 'offense');
  const offenseRows = fieldRows(OFFENSE_FIELDS, offense);
  if (offense.isSop === true) {
    const dates = [offense.sopDateStart, offense.sopDateEnd]
      .map(shown)
      .filter((d) => d !== '')
      .join(' — ');
    offenseRows.push([SOP_LABEL, dates === '' ? 'Да' : `Да (${dates})`]);
  }
  const sections = [
    {
      body: [
        `Сопровождаемый: ${shown(subjectName)}`,
        `План: ${shown(planTitle)}`,
        `Статус: ${shown(statusLabel)}`,
        `Дата формирования: ${now.toLocaleDateString('ru-RU')}`,
      ].join('\n'),
    },
    tableSection('1.1. Social Demographics', fieldRows(DEMOGRAPHIC_FIELDS, member(card, 'demographics'))),
    tableSection('1.2. Оценка правонарушения / проблемы (статьи АУ и УК, учеты)', offenseRows),
    riskSection(card),
    actionsSection(card),
  ];
  const rows = planTable?.rows ?? [];
  if (rows.length > 0) sections.push({ heading: 'План мероприятий', rows: [planTable.headers, ...rows], header: true });
  sections.push(conclusionsSection(card));
  return { title: IPR_DOCUMENT_TITLE, sections };
}

// "IPR_<plan title>_<UTC date>.docx", the title reduced to letters, digits,
// hyphens and underscores.
export function iprDocumentFileName(planTitle, now = new Date()) {
  const stem = String(planTitle ?? '')
    .trim()
    .replace(/[^\p{L}\p{N}_-]+/gu, '_')
    .replace(/^_+|_+$/g, '')
    .slice(0, 60);
  return `IPR_${stem === '' ? 'plan' : stem}_${localDate(now)}.docx`;
}

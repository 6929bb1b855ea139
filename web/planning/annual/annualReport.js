// The annual report apart from drawing: its four sections and the fields
// they are stored under, the messages of the two steps, the texts the AI
// panel and the final assembly read, and the context every request carries:
// the specialist's figures of the school year (the dashboard record and the
// year's work entries), counts and minutes only, never a name, a title or a
// note. The record's active cases are the cases in work as the dashboards
// count them: every active case file but the registry pupils' cards with no
// work of their own.
import { buildAiChatRequest, readAiAnswer } from '../../common/ai/aiClient.js';
import { uiText } from '../../common/edition.js';
import { ACTIVITY_LABELS } from '../../common/workload/workEntries.js';

export const SECTIONS = Object.freeze([
  Object.freeze({
    label: ['Анализ работы с учащимися', 'Analysis of work with students'],
    short: ['Учащиеся', 'Students'],
    draft: [
      "Напиши раздел 'Анализ работы с учащимися' для годового отчета педагога-психолога.",
      "Write section 'Analysis of work with students' for the educational psychologist annual report.",
    ],
  }),
  Object.freeze({
    label: ['Анализ работы с педагогами и родителями', 'Analysis of work with teachers and parents'],
    short: ['Родители и педагоги', 'Parents and teachers'],
    draft: [
      "Напиши раздел 'Анализ работы с педагогами и родителями' для годового отчета.",
      "Write section 'Analysis of work with teachers and parents' for the annual report.",
    ],
  }),
  Object.freeze({
    label: ['Организационно-методическая и экспертная работа', 'Organizational, methodological and expert work'],
    short: ['Орг.-методическая', 'Organizational-methodological'],
    draft: [
      "Напиши раздел 'Организационно-методическая и экспертная работа' для годового отчета.",
      "Write section 'Organizational, methodological and expert work' for the annual report.",
    ],
  }),
  Object.freeze({
    label: ['Общие выводы (или результат Финальной сборки)', 'General conclusions (or final assembly result)'],
    contextLabel: ['Общие выводы', 'General conclusions'],
    short: ['Выводы', 'Conclusions'],
    draft: [
      "Напиши раздел 'Общие выводы и задачи на следующий год' для годового отчета.",
      "Write section 'General conclusions and goals for next year' for the annual report.",
    ],
  }),
]);

export const ASSEMBLY_MESSAGE = [
  "Проведи стилистическое выравнивание и 'причеши' этот текст годового отчета, сделав его связным и профессиональным, сохранив структуру по разделам:",
  'Stylistically align and polish this annual report text, making it cohesive and professional while preserving the section structure:',
];

// Four texts from whatever is given: a missing or odd one reads as empty.
export const EMPTY_TEXTS = Object.freeze(['', '', '', '']);
export const fourTexts = (list) => EMPTY_TEXTS.map((_, i) => (typeof list?.[i] === 'string' ? list[i] : ''));

// The four texts of a stored report record, in section order.
export function reportTexts(record) {
  const r = record ?? {};
  return fourTexts([r.students_text, r.teachers_parents_text, r.methodical_text, r.conclusions_text]);
}

// The record db_save_annual_report stores for the report of `schoolYear`.
export function reportPayload(schoolYear, texts) {
  const [students, teachersParents, methodical, conclusions] = fourTexts(texts);
  return {
    school_year: schoolYear,
    students_text: students,
    teachers_parents_text: teachersParents,
    methodical_text: methodical,
    conclusions_text: conclusions,
  };
}

const joined = (sections, labelOf) => sections.map((text, i) => `${uiText(...labelOf(SECTIONS[i]))}:\n${text}`).join('\n\n');

// The text final assembly sends after its instruction.
export const assemblyText = (sections) => joined(sections, (s) => s.short);

// The document context of the AI panel.
export const panelContext = (sections) => joined(sections, (s) => s.contextLabel ?? s.label);

export const assemblyMessage = (sections) => `${uiText(...ASSEMBLY_MESSAGE)}\n\n${assemblyText(sections)}`;

// The texts of the two step buttons: while either step runs both read busy.
export function stepButtonTexts(busy) {
  return busy
    ? { drafts: uiText('Генерация...', 'Generating...'), assembly: uiText('Сборка...', 'Assembling...') }
    : {
        drafts: uiText('Сгенерировать черновики разделов', 'Generate section drafts'),
        assembly: uiText('Запустить финальную сборку', 'Run Final Assembly'),
      };
}

// The status of a failed step, naming the part that failed.
export function failureStatus(partLabel, message) {
  return `Ошибка: ${uiText('раздел', 'section')} «${partLabel}»: ${message}`;
}

// The period of a school year "2025-2026" (hyphen or en dash): 1 September
// to 31 August; null when the text is no such year.
export function schoolYearPeriod(schoolYear) {
  const m = String(schoolYear ?? '').match(/^(\d{4})\s*[-–]\s*(\d{4})$/);
  if (!m) return null;
  return { from: `${m[1]}-09-01`, to: `${m[2]}-08-31` };
}

const CONTINGENT_LABELS = Object.freeze({
  students: 'Учащиеся',
  teachers: 'Педагоги',
  parents: 'Родители',
  staff: 'Сотрудники',
  admin: 'Администрация',
});

const num = (v) => (Number.isFinite(Number(v)) ? Math.trunc(Number(v)) : 0);

// Count and minutes per key, in the order of `order` and then of first
// appearance; unknown keys are shown as they are, blank ones under `other`.
function tally(entries, keyOf, order, other) {
  const totals = new Map(order.map((k) => [k, null]));
  for (const e of entries) {
    const key = String(keyOf(e) ?? '').trim() || other;
    const t = totals.get(key) ?? { count: 0, minutes: 0 };
    t.count += 1;
    t.minutes += Math.max(0, num(e?.minutes_actual));
    totals.set(key, t);
  }
  return [...totals].filter(([, t]) => t !== null);
}

function tallyLines(rows, labels) {
  return rows.map(([key, t]) => `- ${labels[key] ?? key}: ${uiText('записей', 'entries')} ${t.count}, ${t.minutes} ${uiText('мин', 'min')}`);
}

// The context of every request of the screen.
export function reportContext(dashboard, entries, period) {
  const d = dashboard ?? {};
  const list = Array.isArray(entries) ? entries : [];
  const plan = Array.isArray(d.year_plan_progress) ? d.year_plan_progress : [];
  const sum = (xs, f) => xs.reduce((a, x) => a + Math.max(0, num(f(x))), 0);
  const planPlanned = sum(plan, (t) => t.planned_minutes);
  const planActual = sum(plan, (t) => t.actual_minutes);
  const overdue = Array.isArray(d.cases_with_overdue_steps) ? d.cases_with_overdue_steps.length : 0;
  const lines = [
    uiText(
      `Контекст годового отчета: статистика специалиста за учебный год ${d.school_year ?? ''}.`,
      `Annual report context: the specialist's statistics for the school year ${d.school_year ?? ''}.`,
    ),
    uiText('Показатели дашборда:', 'Dashboard figures:'),
    uiText(
      `- Консультаций всего: ${num(d.total_consultation_count)}; за текущую неделю: ${num(d.week_consultation_count)} (${num(d.week_consultation_minutes)} мин); консультаций с повышенным риском: ${num(d.elevated_risk_sessions)}`,
      `- Consultations in total: ${num(d.total_consultation_count)}; this week: ${num(d.week_consultation_count)} (${num(d.week_consultation_minutes)} min); consultations with elevated risk: ${num(d.elevated_risk_sessions)}`,
    ),
    uiText(
      `- Активных случаев сопровождения: ${num(d.active_cases_count)}; случаев с просроченными шагами плана: ${overdue}`,
      `- Active support cases: ${num(d.active_cases_count)}; cases with overdue plan steps: ${overdue}`,
    ),
    uiText(
      `- Открытых запросов: ${num(d.open_requests_count)}, из них кризисных: ${num(d.crisis_requests_count)}`,
      `- Open requests: ${num(d.open_requests_count)}, of them crisis: ${num(d.crisis_requests_count)}`,
    ),
    uiText(`- Групповых занятий в журнале: ${num(d.group_sessions_count)}`, `- Group sessions in the journal: ${num(d.group_sessions_count)}`),
    uiText(
      `- Нагрузка текущей недели: ${num(d.week_actual_minutes)} мин факт, ${num(d.week_planned_minutes)} мин план, ${num(d.week_contract_minutes)} мин по ставке (${num(d.week_load_pct)}%)`,
      `- This week's load: ${num(d.week_actual_minutes)} min actual, ${num(d.week_planned_minutes)} min planned, ${num(d.week_contract_minutes)} min contracted (${num(d.week_load_pct)}%)`,
    ),
    uiText(
      `- Задач годового плана: ${plan.length}; запланировано ${planPlanned} мин, выполнено ${planActual} мин`,
      `- Year plan tasks: ${plan.length}; ${planPlanned} min planned, ${planActual} min done`,
    ),
  ];
  const span = period ? `${period.from} — ${period.to}` : '';
  lines.push(
    uiText(
      `Учёт работы за период ${span}: записей ${list.length}, ${sum(list, (e) => e.minutes_actual)} мин.`,
      `Work entries of the period ${span}: entries ${list.length}, ${sum(list, (e) => e.minutes_actual)} min.`,
    ),
  );
  const kinds = tally(list, (e) => e?.activity_kind, Object.keys(ACTIVITY_LABELS), 'admin_other');
  if (kinds.length > 0) lines.push(uiText('По видам работы:', 'By kind of work:'), ...tallyLines(kinds, ACTIVITY_LABELS));
  const withContingent = list.filter((e) => String(e?.audience_contingent ?? '').trim() !== '');
  const groups = tally(withContingent, (e) => e?.audience_contingent, Object.keys(CONTINGENT_LABELS), '');
  if (groups.length > 0) lines.push(uiText('По контингенту:', 'By audience:'), ...tallyLines(groups, CONTINGENT_LABELS));
  return lines.join('\n');
}

// The body of one request: a fresh session, so no request continues another.
export function annualRequestBody({ message, context, terminalUserId, edition, sessionId }) {
  return buildAiChatRequest({ mode: 'consultant', message, context, lang: edition === 'intl' ? 'en' : 'ru', terminalUserId }, sessionId, edition);
}

// The text of an answer, or the failure's text.
export function annualAnswer(reply) {
  return readAiAnswer(reply, 'AI error').text;
}

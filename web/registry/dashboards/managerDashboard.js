// The manager dashboard's figures: the record of db_manager_dashboard_l1,
// the website-lead funnel, the six-month threat grid and the texts that
// depend on the organisation kind.
import { uiText } from '../../common/edition.js';
import { problemKeyLabel } from '../../common/cases/taxonomy/catalogues.js';
import { getSitePortal } from '../manager/sitePortal.js';
import { leadCounts } from './api.js';

export const threatCategoryLabels = Object.freeze({
  bullying_victim: 'Bullying (Victim)',
  bullying_aggressor: 'Bullying (Aggressor)',
  self_harm_suicidal: 'Self-harm / Suicidal',
  academic_motivation: 'Academic Motivation',
  family_conflict: 'Family Conflict',
  family_crisis: 'Family Crisis',
  addiction_substance: 'Substance Addiction',
  addiction_screen: 'Screen Addiction',
  anxiety_fears: 'Anxiety / Fears',
  depressive_state: 'Depressive State',
  loneliness_isolation: 'Loneliness / Isolation',
  identity_self_esteem: 'Identity / Self-esteem',
  trauma_experience: 'Trauma Experience',
  criminal_behavior: 'Delinquency',
  other: 'Other',
  elevated_consultation: 'Elevated Risk Consultations',
});

export function threatCategoryLabel(key) {
  return Object.hasOwn(threatCategoryLabels, key) ? threatCategoryLabels[key] : problemKeyLabel(key);
}

const num = (v) => Number(v ?? 0) || 0;

export const EMPTY_FUNNEL = Object.freeze({ total: 0, open: 0, converted: 0, closed: 0 });

// The funnel over every lead of the centre (counted by the back end, not
// capped by the list's 200); all zeros when a step fails.
export async function loadLeadFunnel({ sitePortal = getSitePortal, counts = leadCounts } = {}) {
  try {
    const portal = await sitePortal();
    const c = await counts(portal?.center_id ?? '');
    return { total: num(c?.total), open: num(c?.open), converted: num(c?.converted), closed: num(c?.closed) };
  } catch {
    return { ...EMPTY_FUNNEL };
  }
}

const two = (n) => String(n).padStart(2, '0');

// The n month keys YYYY-MM from the local current month backwards.
export function lastMonths(n, now = new Date()) {
  const out = [];
  for (let k = 0; k < n; k += 1) {
    const d = new Date(now.getFullYear(), now.getMonth() - k, 1);
    out.push(`${d.getFullYear()}-${two(d.getMonth() + 1)}`);
  }
  return out;
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

export function monthShortLabel(key) {
  const [year = '', month = ''] = String(key ?? '').split('-');
  const m = Number(month);
  const name = Number.isInteger(m) && m >= 1 && m <= 12 ? MONTHS[m - 1] : month;
  return `${name} ${year.slice(-2)}`;
}

// category -> month -> {incidents, severe}, months outside the list left out.
export function threatGrid(threats, months) {
  const grid = {};
  for (const t of threats ?? []) {
    if (!months.includes(t?.month)) continue;
    (grid[t.category_key] ??= {})[t.month] = { incidents: num(t.incidents), severe: num(t.severe_incidents) };
  }
  return grid;
}

export function threatCategories(grid) {
  return Object.keys(grid).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}

// The colours of a grid cell, or null for an empty one ("—").
export function threatCellStyle(cell) {
  if (!cell || cell.incidents === 0) return null;
  const r = cell.severe / Math.max(cell.incidents, 1);
  if (r >= 0.5) return { background: '#fee2e2', color: '#991b1b' };
  if (r >= 0.25) return { background: '#fef3c7', color: '#92400e' };
  return { background: '#ccfbf1', color: '#115e59' };
}

// Conversion in per cent (halves up), or "—" without leads.
export function conversionText(funnel) {
  if (!funnel || funnel.total <= 0) return '—';
  return `${Math.round((funnel.converted / Math.max(funnel.total, 1)) * 100)}%`;
}

export function managerTitle({ commercial, territorial }) {
  if (commercial && territorial) return uiText('Дашборд сети центров', 'Centers network dashboard');
  if (commercial) return uiText('Дашборд руководителя центра', 'Center manager dashboard');
  return uiText('Дашборд руководителя', 'Manager dashboard');
}

export function shownOrgName(record, orgDisplayName) {
  const own = String(record?.org_name ?? '').trim();
  return own !== '' ? own : String(orgDisplayName ?? '');
}

export function managerSubtitle({ record, orgDisplayName, commercial, territorial }) {
  if (record) {
    const n = shownOrgName(record, orgDisplayName);
    if (commercial && territorial) return n + uiText(' · сравнение филиалов', ' · branch comparison');
    if (commercial) return n + uiText(' · операционная сводка центра', ' · center operations summary');
    return `${n}${uiText(' · уч. год ', ' · school year ')}${record.school_year ?? ''}`;
  }
  const n = String(orgDisplayName ?? '');
  if (commercial && territorial)
    return n + uiText(' — сводка по филиалам без персональных данных клиентов.', " — branch summary without clients' personal data.");
  if (commercial) return n + uiText(' — объём работы команды, воронка заявок и облачный rollup.', ' — team workload, request funnel, and cloud rollup.');
  return n + uiText(' — угрозы, 5 звеньев профилактики и план/факт по локальным данным.', ' — threats, 5 levels of prevention, and plan/actual on local data.');
}

// The centre's analyst paragraph: its first sentences come from the record
// and the funnel; the recommendation is a fixed example.
export function centerInsight(record, funnel) {
  const active = num(record?.totals?.active_cases);
  const open = num(funnel?.open);
  const middle =
    open > 0
      ? uiText(
          `Обнаружено ${open} необработанных первичных заявок, требующих распределения.`,
          `Found ${open} unhandled primary requests requiring distribution.`,
        )
      : uiText('Все заявки распределены, узких горлышек в воронке нет.', 'All requests are distributed, there are no bottlenecks in the funnel.');
  const ru = `«Внимание: В центре ${active} активных дел.  ${middle} Рекомендуем перенаправить новый трафик на специалистов с минимальной загрузкой.»`;
  const en = `"Warning: There are ${active} active cases.  ${middle} We recommend redirecting new traffic to specialists with minimal load."`;
  return uiText(ru, en);
}

export function schoolInsight(record) {
  const where = (record?.threats ?? []).length > 0 ? uiText('старших классах', 'high school') : uiText('школе', 'school');
  return uiText(
    `«Анализ школьного климата завершен. Выявлено повышение учебной тревожности в ${where} на фоне предстоящих экзаменов (Tier 2). Рекомендуется направить штатного психолога на проведение тренингов по снижению стресса (Tier 1).»`,
    `"School climate analysis completed. Increased academic anxiety detected in ${where} against the background of upcoming exams (Tier 2). It is recommended to assign the staff psychologist to conduct stress reduction trainings (Tier 1)."`,
  );
}

export function networkHeading({ commercial, territorial }) {
  if (commercial && territorial) return uiText('Сравнение филиалов', 'Branch comparison');
  if (commercial) return uiText('Команда психологов', 'Psychologists team');
  return uiText('Облачный rollup', 'Cloud rollup');
}

export function networkText({ commercial, territorial }) {
  if (commercial && territorial) {
    return uiText(
      'Агрегаты по подключённым филиалам (CHILD от директоров центров). Без ФИО клиентов; мелкие ячейки скрываются (k-anonymity).',
      'Aggregates for connected branches (CHILD from center directors). Without client PII; small cells are hidden (k-anonymity).',
    );
  }
  if (commercial) {
    return uiText(
      'Агрегированная нагрузка по подключённым специалистам — без имён клиентов. Подключайте CHILD-… или раздайте PARENT-….',
      'Aggregated load by connected specialists — without client names. Connect CHILD-... or distribute PARENT-....',
    );
  }
  return uiText(
    'Агрегированная статистика по подключённым специалистам — без ФИО (k-anonymity).',
    'Aggregated statistics for connected specialists — without PII (k-anonymity).',
  );
}

export const RED = '#ef4444';
export const TEAL = '#2dd4bf';

// The label of the analyst boxes whose text is a fixed example.
export const exampleLabel = () => ({
  tag: uiText('ИИ-АНАЛИТИК', 'AI-ANALYST'),
  label: uiText('Пример', 'Example'),
  disabledHint: uiText('Пример текста: рекомендации не рассчитаны по данным.', 'Example text: the recommendations are not computed from data.'),
});

// The dashboard screen's state, read from its one data read (the record and
// the centre's funnel, or null for a school): still loading until a first
// answer or error; a failed read shows no record but keeps the last funnel;
// while a read runs the last record still names the organisation.
export function managerView({ data, error, isLoading }) {
  const loading = isLoading || (data === null && !error);
  const dashboard = error ? null : (data?.[0] ?? null);
  return { loading, error, dashboard, funnel: data?.[1] ?? null, record: loading ? null : dashboard };
}

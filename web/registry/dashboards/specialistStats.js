// The figures of the specialist dashboard for a period: five sources read
// at once, the theme scan, the three prevention tiers and the attention
// items. Nothing here writes. A figure whose source failed is null (shown as
// "—" with a hint), never 0, so a tile never shows a wrong number.
import { uiText } from '../../common/edition.js';
import { listCaseSummaries } from '../../cases/caseRecords.js';
import { loadCaseArtifacts } from '../../cases/artifactsStore.js';
import { listWorkLogEntries } from '../../cases/consultation/api.js';
import { DASHBOARD_PERIODS, parseSessionNote, periodRange } from '../../cases/consultation/sessionNote.js';
import { LEGACY_THEME_ALIASES, problemKeyLabel } from '../../cases/taxonomy/catalogues.js';
import { parseSessionTags } from '../../cases/taxonomy/sessionTags.js';
import { getSitePortal } from '../manager/sitePortal.js';
import { loadDashboardL1 } from '../reporting/aggregate.js';
import { leadCounts, listGroupSessions, researchMetrics } from './api.js';

export const dashboardPeriods = DASHBOARD_PERIODS;
export const dashboardPeriodRange = periodRange;

export const THEME_SCAN_CARDS = 60;
export const THEME_ROWS = 12;
export const REPORT_CHECK_CASES = 40;

export const yLevelLabels = () => [
  ['Y1_Normal', uiText('Норма', 'Normal')],
  ['Y2_Risk', uiText('Риск', 'Risk')],
  ['Y3_Problem', uiText('Проблема', 'Problem')],
  ['Y4_Crisis_Clinical', uiText('Кризис', 'Crisis')],
];

export const xStageLabels = () => [
  ['X1_Intake', uiText('Приём', 'Intake')],
  ['X2_Diag', uiText('Диагностика', 'Diagnostics')],
  ['X3_Intervention', uiText('Вмешательство', 'Intervention')],
  ['X4_Support', uiText('Сопровождение', 'Support')],
  ['X5_Close', uiText('Завершение', 'Completed')],
];

const two = (n) => String(n).padStart(2, '0');
const utcDate = (ms) => {
  const d = new Date(ms);
  return `${d.getUTCFullYear()}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())}`;
};
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v ?? 0) || 0);

// Ranked lists: count descending, ties by label under Russian collation.
export function byCountThenLabel(a, b) {
  return b.count - a.count || String(a.label).localeCompare(String(b.label), 'ru');
}

// Work-log entries carry Unix seconds as text: leading digits, base 10.
export function entryInPeriod(createdAt, { periodStart, periodEnd }) {
  const m = /^\s*(\d+)/.exec(String(createdAt ?? ''));
  if (!m) return false;
  const day = utcDate(Number(m[1]) * 1000);
  return day >= periodStart && day <= periodEnd;
}

export function sessionInPeriod(sessionDate, { periodStart, periodEnd }) {
  const day = String(sessionDate ?? '').slice(0, 10);
  return day !== '' && day >= periodStart && day <= periodEnd;
}

function countCode(map, code) {
  let c = String(code ?? '').trim();
  if (c === '') return;
  if (Object.hasOwn(LEGACY_THEME_ALIASES, c)) c = LEGACY_THEME_ALIASES[c];
  map.set(c, (map.get(c) ?? 0) + 1);
}

// The ids of the person cards (every case that is not a situation record),
// most recently updated first as the summaries come.
export function personCardIds(summaries) {
  return (summaries ?? []).filter((s) => s?.record_kind !== 'situation').map((s) => s.case_id);
}

// The most frequent themes of the period's consultations (of the first 60
// person cards) and group sessions. Never fails: a failed read only
// shortens what is counted.
export async function scanThemes({ periodStart, periodEnd, maxCases = THEME_SCAN_CARDS, summaries }, deps = {}) {
  const {
    listSummaries = listCaseSummaries,
    listEntries = listWorkLogEntries,
    listSessions = listGroupSessions,
  } = deps;
  const range = { periodStart, periodEnd };
  const counts = new Map();
  let ids;
  try {
    ids = personCardIds(await (summaries ?? listSummaries())).slice(0, maxCases);
  } catch {
    ids = [];
  }
  for (const caseId of ids) {
    let entries;
    try {
      entries = await listEntries(caseId);
    } catch {
      continue;
    }
    for (const e of entries ?? []) {
      if (e?.action_kind !== 'consultation' || !entryInPeriod(e.created_at, range)) continue;
      const tags = parseSessionNote(e.note).sessionTags;
      for (const code of tags?.themes?.catalog ?? []) countCode(counts, code);
    }
  }
  try {
    for (const s of (await listSessions()) ?? []) {
      if (!sessionInPeriod(s?.session_date, range)) continue;
      for (const code of parseSessionTags(s.session_tags_json).themes.catalog) countCode(counts, code);
    }
  } catch {
    // the group half is skipped
  }
  return [...counts.entries()]
    .map(([key, count]) => ({ key, label: problemKeyLabel(key), count }))
    .sort(byCountThenLabel)
    .slice(0, THEME_ROWS);
}

export function metricSlug(key) {
  return String(key).replace(/[^A-Za-z0-9]/g, '_').toLowerCase();
}

export function metricBreakdown(metrics, prefix, labels) {
  const m = metrics ?? {};
  const rows = [];
  const known = new Set();
  for (const [key, label] of labels) {
    const slug = metricSlug(key);
    known.add(slug);
    const v = num(m[prefix + slug]);
    if (v > 0) rows.push({ key, label, count: v });
  }
  for (const [k, v] of Object.entries(m)) {
    if (!k.startsWith(prefix) || typeof v !== 'number' || !Number.isFinite(v) || v <= 0) continue;
    const rest = k.slice(prefix.length);
    if (!known.has(rest)) rows.push({ key: rest, label: rest, count: v });
  }
  return rows.sort(byCountThenLabel);
}

// Lead counts of a list of leads (the inbox list); the dashboard itself
// asks the back end for the counts of every lead.
export function countLeads(leads) {
  const out = { total: 0, open: 0, converted: 0 };
  for (const lead of leads ?? []) {
    out.total += 1;
    const status = String(lead?.status ?? '').toLowerCase() || 'new';
    if (status === 'converted') out.converted += 1;
    else if (status !== 'closed') out.open += 1;
  }
  return out;
}

// A settled source: its value, or null when it failed.
const settle = (promise) => Promise.resolve(promise).then((value) => ({ ok: true, value }), () => ({ ok: false, value: null }));

// The six figures of the tiles (null where the source failed).
export function dashboardFigures({ period, commercial, d, m, situations }) {
  const all = period === 'all';
  const metric = (key) => (m === null ? null : num(m[key]));
  const situationCount = situations === null ? null : situations.length;
  let casesInWork;
  if (commercial) casesInWork = situationCount;
  // Without active case files the situation cases count; unknown when their list failed.
  else casesInWork = num(d.active_cases_count) > 0 ? num(d.active_cases_count) : situationCount;
  return {
    consultations: all ? num(d.total_consultation_count) : metric('consultation_count'),
    // All-time minutes come from the work log over all time, never the week.
    minutes: metric('work_minutes'),
    groupSessions: all ? num(d.group_sessions_count) : metric('group_session_count'),
    elevated: all ? num(d.elevated_risk_sessions) : metric('elevated_risk_sessions'),
    casesInWork,
    overdue: Array.isArray(d.cases_with_overdue_steps) ? d.cases_with_overdue_steps.length : 0,
  };
}

const sum = (a, b) => (a === null || b === null ? null : a + b);
const unavailable = () => uiText('нет данных: источник недоступен', 'no data: source unavailable');

export function dashboardTiles({ figures, leads, periodLabel, commercial }) {
  const tile = (id, label, value, hint, nav) => ({ id, label, value, hint: value === null ? unavailable() : hint, nav });
  let inboxHint = uiText('нет заявок', 'no leads');
  if (leads !== null && leads.total > 0) inboxHint = `${uiText('всего', 'total')} ${leads.total}`;
  return [
    tile('coverage', uiText('Охват (Первичная)', 'Coverage (Primary)'), figures.consultations, `${uiText('Всего', 'Total')} ${periodLabel}`, 'consultations'),
    tile(
      'risk_groups',
      uiText('Группы риска (Вторичная)', 'Risk Groups (Secondary)'),
      sum(figures.groupSessions, figures.casesInWork),
      commercial ? uiText('Кейсы и группы', 'Cases & Groups') : uiText('На сопровождении', 'Under Monitoring'),
      'group_work',
    ),
    tile('crisis', uiText('Кризисы (Третичная)', 'Crisis (Tertiary)'), figures.elevated, uiText('Повышенный риск', 'Elevated Risk'), 'consultations'),
    tile('minutes', uiText('Минуты работы', 'Work Minutes'), figures.minutes, periodLabel, 'consultations'),
    tile('referrals', uiText('Маршрутизация', 'Routing & Referrals'), figures.overdue, uiText('Перенаправления', 'Referrals'), 'ipr'),
    tile('inbox', uiText('Заявки inbox', 'Inbox Leads'), leads === null ? null : leads.open, inboxHint, 'settings'),
  ];
}

export function attentionItems({ figures, leads, d, commercial, withoutReport, periodLabel }) {
  const items = [];
  const add = (id, title, detail, nav) => items.push(nav ? { id, title, detail, nav } : { id, title, detail });
  if (leads !== null && leads.open > 0) {
    add(
      'inbox-open',
      uiText('Открытые заявки', 'Open Leads'),
      `${leads.open} ${uiText('требуют ответа ·', 'require response ·')} ${leads.converted} ${uiText('с карточкой', 'with card')}`,
      'settings',
    );
  }
  if (!commercial && num(d.crisis_requests_count) > 0) {
    add('crisis', uiText('Кризисные обращения', 'Crisis Requests'), String(num(d.crisis_requests_count)), 'consultations');
  }
  if (!commercial && num(d.open_requests_count) > 0) {
    add('requests', uiText('Открытые обращения', 'Open Requests'), String(num(d.open_requests_count)));
  }
  if (figures.elevated !== null && figures.elevated > 0) {
    add('elevated', uiText('Сессии с повышенным риском', 'Elevated Risk Sessions'), `${figures.elevated} ${periodLabel}`, 'consultations');
  }
  if (withoutReport > 0) {
    add('no-report', uiText('Кейсы без отчёта', 'Cases Without Report'), `${withoutReport} ${uiText('из просмотренных', 'of reviewed')}`, 'case_workspace');
  }
  if (!commercial && figures.overdue > 0) {
    add('ipr-overdue', uiText('Просроченные шаги ИПР', 'Overdue IPR Steps'), `${figures.overdue} ${uiText('дел', 'cases')}`, 'ipr');
  }
  return items;
}

export function mtssTiers(metrics, groupSessions) {
  const levels = metricBreakdown(metrics, 'y_level_', yLevelLabels());
  const stages = metricBreakdown(metrics, 'x_stage_', xStageLabels());
  const pick = (rows, keys) => rows.filter((r) => keys.includes(r.key));
  const secondary = pick(levels, ['Y2_Risk']);
  if (groupSessions !== null && groupSessions > 0) {
    secondary.push({ key: 'group', label: uiText('Групповая профилактика', 'Group Prevention'), count: groupSessions });
  }
  return {
    primary: [...pick(levels, ['Y1_Normal']), ...pick(stages, ['X1_Intake', 'X2_Diag', 'X5_Close'])],
    secondary,
    tertiary: [...pick(levels, ['Y3_Problem', 'Y4_Crisis_Clinical']), ...pick(stages, ['X3_Intervention', 'X4_Support'])],
  };
}

const reportText = (artifacts) => String(artifacts?.situation_report?.text ?? '').trim();

// Of the first 40 situation cases, those whose report has no text.
export async function countWithoutReport(situations, loadArtifacts = loadCaseArtifacts) {
  const first = situations.slice(0, REPORT_CHECK_CASES);
  const texts = await Promise.all(first.map((s) => Promise.resolve(loadArtifacts(s.case_id)).then(reportText, () => '')));
  return texts.filter((t) => t === '').length;
}

export const DEFAULT_DEPS = Object.freeze({
  dashboard: loadDashboardL1,
  metrics: researchMetrics,
  summaries: listCaseSummaries,
  sitePortal: getSitePortal,
  leadCounts,
  listEntries: listWorkLogEntries,
  listSessions: listGroupSessions,
  loadArtifacts: loadCaseArtifacts,
});

// The dashboard of a period. Fails only with db_dashboard_l1's error; every
// other source that fails leaves its figures null. `timings` (optional)
// receives each source's milliseconds.
export async function loadDashboardStats({ period, commercial = false, now = new Date(), timings }, deps = DEFAULT_DEPS) {
  const d0 = { ...DEFAULT_DEPS, ...deps };
  const clock = () => globalThis.performance?.now?.() ?? Date.now();
  const timed = (name, work) => {
    const t0 = clock();
    const p = Promise.resolve().then(work);
    if (timings) p.finally(() => (timings[name] = clock() - t0)).catch(() => {});
    return p;
  };
  const range = dashboardPeriodRange(period, now);
  const summaries = timed('summaries', () => d0.summaries());
  const [d, m, sums, portal, problems] = await Promise.all([
    timed('dashboard', () => d0.dashboard()),
    settle(timed('metrics', () => d0.metrics(range.periodStart, range.periodEnd))),
    settle(summaries),
    settle(timed('sitePortal', () => d0.sitePortal())),
    timed('themes', () =>
      scanThemes({ ...range, summaries: summaries.catch(() => []) }, { listEntries: d0.listEntries, listSessions: d0.listSessions }),
    ),
  ]);
  const situations = sums.ok ? (sums.value ?? []).filter((s) => s?.record_kind === 'situation') : null;
  const leadsReply = await settle(timed('leads', () => d0.leadCounts(portal.value?.center_id ?? '')));
  const leads = leadsReply.ok ? { total: num(leadsReply.value?.total), open: num(leadsReply.value?.open), converted: num(leadsReply.value?.converted) } : null;
  const withoutReport =
    commercial && situations !== null && situations.length > 0 ? await timed('reports', () => countWithoutReport(situations, d0.loadArtifacts)) : 0;
  const metrics = m.ok ? m.value ?? {} : null;
  const figures = dashboardFigures({ period, commercial, d, m: metrics, situations });
  return {
    header: { specialistName: d.specialist_name, orgName: d.org_name },
    period,
    periodLabel: range.label,
    tiles: dashboardTiles({ figures, leads, periodLabel: range.label, commercial }),
    attention: attentionItems({ figures, leads, d, commercial, withoutReport, periodLabel: range.label }),
    mtssTiers: mtssTiers(metrics ?? {}, figures.groupSessions),
    problems,
    inbox: leads ?? { total: null, open: null, converted: null },
    commercial,
  };
}

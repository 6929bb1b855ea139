// The figures of the specialist dashboard for a period: its sources read
// at once, the theme count, the three prevention tiers and the attention
// items. Nothing here writes. A figure whose source failed is null (shown as
// "—" with a hint), never 0, so a tile never shows a wrong number.
import { uiText } from '../../common/edition.js';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { DASHBOARD_PERIODS, parseSessionNote, periodRange } from '../../common/cases/consultation/sessionNote.js';
import { LEGACY_THEME_ALIASES, problemKeyLabel } from '../../common/cases/taxonomy/catalogues.js';
import { parseSessionTags } from '../../common/cases/taxonomy/sessionTags.js';
import { leadRefusalsToday } from '../../common/inbox/api.js';
import { refusalTileLine } from '../../common/inbox/refusalText.js';
import { getSitePortal } from '../manager/sitePortal.js';
import { loadDashboardL1 } from '../reporting/aggregate.js';
import { dashboardCases, leadCounts, listGroupSessions, researchMetrics } from './api.js';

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

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : Number(v ?? 0) || 0);

// Ranked lists: count descending, ties by label under Russian collation.
export function byCountThenLabel(a, b) {
  return b.count - a.count || String(a.label).localeCompare(String(b.label), 'ru');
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

// The most frequent themes of the period: those of the consultation notes
// the case read picked (the period's, of the first 60 person cards) and of
// the period's group sessions. Never fails: a failed read only shortens what
// is counted.
export async function scanThemes({ periodStart, periodEnd, notes }, { listSessions = listGroupSessions } = {}) {
  const range = { periodStart, periodEnd };
  const counts = new Map();
  let texts;
  try {
    texts = (await notes) ?? [];
  } catch {
    texts = [];
  }
  for (const note of texts) {
    const tags = parseSessionNote(note).sessionTags;
    for (const code of tags?.themes?.catalog ?? []) countCode(counts, code);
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
  return String(key)
    .replace(/[^A-Za-z0-9]/g, '_')
    .toLowerCase();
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

// A settled source: its value, or null when it failed.
const settle = (promise) =>
  Promise.resolve(promise).then(
    (value) => ({ ok: true, value }),
    () => ({ ok: false, value: null }),
  );

// The six figures of the tiles (null where the source failed).
export function dashboardFigures({ period, commercial, d, m, situationCount }) {
  const all = period === 'all';
  const metric = (key) => (m === null ? null : num(m[key]));
  // A centre counts its situation cases. Elsewhere the record's cases in
  // work (every active case file but the registry pupils' cards with no work
  // of their own, so an import of 400 pupils adds none), or the situation
  // cases when it has none; unknown when that list failed.
  let casesInWork;
  if (commercial) casesInWork = situationCount;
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

// The leads tile opens the settings on the inbox panel's section; it also
// tells of the leads the server refused today (`refusals`, null when unread).
export const INBOX_SETTINGS_TARGET = 'settings/inbox';

export function dashboardTiles({ figures, leads, periodLabel, commercial, refusals = null }) {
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
    {
      ...tile('inbox', uiText('Заявки inbox', 'Inbox Leads'), leads === null ? null : leads.open, inboxHint, INBOX_SETTINGS_TARGET),
      warning: refusalTileLine(refusals, uiText),
    },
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
      INBOX_SETTINGS_TARGET,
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

// Of the first 40 situation cases (their ids), those whose report has no text.
export async function countWithoutReport(situationIds, loadArtifacts = loadCaseArtifacts) {
  const first = situationIds.slice(0, REPORT_CHECK_CASES);
  const texts = await Promise.all(first.map((id) => Promise.resolve(loadArtifacts(id)).then(reportText, () => '')));
  return texts.filter((t) => t === '').length;
}

export const DEFAULT_DEPS = Object.freeze({
  dashboard: loadDashboardL1,
  metrics: researchMetrics,
  cases: dashboardCases,
  sitePortal: getSitePortal,
  leadCounts,
  leadRefusals: leadRefusalsToday,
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
  const caseRead = timed('cases', () => d0.cases(range, THEME_SCAN_CARDS, REPORT_CHECK_CASES));
  // Asked with the others, not after the case read: every read is in flight at once.
  const sessions = Promise.resolve().then(() => d0.listSessions());
  sessions.catch(() => {}); // a failure is the theme count's, which skips the group half
  const [d, m, cases, portal, problems, refused] = await Promise.all([
    timed('dashboard', () => d0.dashboard()),
    settle(timed('metrics', () => d0.metrics(range.periodStart, range.periodEnd))),
    settle(caseRead),
    settle(timed('sitePortal', () => d0.sitePortal())),
    timed('themes', () => scanThemes({ ...range, notes: caseRead.then((c) => c?.theme_notes) }, { listSessions: () => sessions })),
    settle(timed('refusals', () => d0.leadRefusals())),
  ]);
  const situationCount = cases.ok ? num(cases.value?.situation_count) : null;
  const situationIds = cases.ok ? (cases.value?.situation_ids ?? []) : [];
  const leadsReply = await settle(timed('leads', () => d0.leadCounts(portal.value?.center_id ?? '')));
  const leads = leadsReply.ok ? { total: num(leadsReply.value?.total), open: num(leadsReply.value?.open), converted: num(leadsReply.value?.converted) } : null;
  const withoutReport = commercial && situationIds.length > 0 ? await timed('reports', () => countWithoutReport(situationIds, d0.loadArtifacts)) : 0;
  const metrics = m.ok ? (m.value ?? {}) : null;
  const figures = dashboardFigures({ period, commercial, d, m: metrics, situationCount });
  return {
    header: { specialistName: d.specialist_name, orgName: d.org_name },
    period,
    periodLabel: range.label,
    tiles: dashboardTiles({ figures, leads, periodLabel: range.label, commercial, refusals: refused.ok ? refused.value : null }),
    attention: attentionItems({ figures, leads, d, commercial, withoutReport, periodLabel: range.label }),
    mtssTiers: mtssTiers(metrics ?? {}, figures.groupSessions),
    problems,
    inbox: leads ?? { total: null, open: null, converted: null },
    commercial,
  };
}

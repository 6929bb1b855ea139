import { describe, expect, it } from 'vitest';
import { serializeSessionNote, emptyProgressNote } from '../../common/cases/consultation/sessionNote.js';
import { attentionItems, dashboardPeriodRange, loadDashboardStats, metricBreakdown, scanThemes, sessionInPeriod, yLevelLabels } from './specialistStats.js';
import {
  centerInsight,
  conversionText,
  lastMonths,
  loadLeadFunnel,
  monthShortLabel,
  threatCategories,
  threatCategoryLabel,
  threatCellStyle,
  threatGrid,
} from './managerDashboard.js';
import { analystContext } from './analystContext.js';
import { demoSingleRollup } from '../rollup/network.js';

const at = (iso) => new Date(iso);

describe('dashboard periods', () => {
  it.each([
    ['week', '2025-03-02T10:00:00Z', '2025-02-24', '2025-03-02'],
    ['month', '2025-04-01T00:30:00Z', '2025-04-01', '2025-04-01'],
    // 01:30 on 1 April at UTC+3 is still 31 March in UTC.
    ['month', '2025-03-31T22:30:00Z', '2025-03-01', '2025-03-31'],
    ['all', '2025-03-02T10:00:00Z', '1970-01-01', '2025-03-02'],
    ['bogus', '2025-03-02T10:00:00Z', '2025-02-24', '2025-03-02'],
  ])('%s at %s', (period, now, start, end) => {
    expect(dashboardPeriodRange(period, at(now))).toMatchObject({ periodStart: start, periodEnd: end });
  });

  const range = { periodStart: '2025-03-01', periodEnd: '2025-03-02' };
  it.each([
    ['2025-03-02T21:00', true],
    ['2025-03-03', false],
    ['', false],
  ])('group session on %j inside: %s', (date, inside) => expect(sessionInPeriod(date, range)).toBe(inside));
});

// A consultation note as the visit form writes it.
const visitNote = (themes, riskLevel = 'none') =>
  serializeSessionNote({ progress: { ...emptyProgressNote(), goal: 'x', riskLevel }, sessionTags: { themes: { catalog: themes, custom: ['своя'] } } });

describe('theme scan', () => {
  const range = { periodStart: '2025-03-01', periodEnd: '2025-03-31' };

  it('counts catalogue themes of the consultation notes and of group sessions in the period, legacy keys mapped, custom ones never', async () => {
    const notes = [
      visitNote(['PREV_BULL', 'DEV_EMO']),
      JSON.stringify({ format: 'consultation_session_v1', sessionTags: { themes: { catalog: ['bullying_victim'] } } }),
      'a plain note without tags',
    ];
    const themes = await scanThemes(
      { ...range, notes: Promise.resolve(notes) },
      {
        listSessions: async () => [
          { session_date: '2025-03-05', session_tags_json: JSON.stringify({ themes: { catalog: ['DEV_EMO'] } }) },
          { session_date: '2025-04-01', session_tags_json: JSON.stringify({ themes: { catalog: ['DEV_EMO'] } }) },
        ],
      },
    );
    expect(themes.map((t) => [t.key, t.count])).toEqual(
      [
        ['PREV_BULL', 2],
        ['DEV_EMO', 2],
      ].sort((x, y) => y[1] - x[1] || themes.find((t) => t.key === x[0]).label.localeCompare(themes.find((t) => t.key === y[0]).label, 'ru')),
    );
  });

  it('a note cut to its format and tags (as the case read sends it) counts as the whole note', async () => {
    const whole = visitNote(['PREV_BULL', 'DEV_EMO', 'bullying_victim'], 'high');
    const { format, sessionTags } = JSON.parse(whole);
    const cut = JSON.stringify({ format, sessionTags });
    const noSessions = { listSessions: async () => [] };
    const counted = await scanThemes({ ...range, notes: [whole] }, noSessions);
    expect(counted.map((t) => t.key)).toEqual(expect.arrayContaining(['PREV_BULL', 'DEV_EMO']));
    expect(await scanThemes({ ...range, notes: [cut] }, noSessions)).toEqual(counted);
  });

  it('a failed case read leaves the group sessions; at most 12 rows', async () => {
    const codes = ['PREV_BULL', 'PREV_AGGR', 'PREV_VICT', 'PREV_DEL', 'EDU_LRN', 'REL_FAM', 'REL_PEER', 'DEV_EMO', 'DEV_SELF'];
    const sessions = async () => [{ session_date: '2025-03-05', session_tags_json: JSON.stringify({ themes: { catalog: ['DEV_EMO'] } }) }];
    const failed = await scanThemes({ ...range, notes: Promise.reject(new Error('no')) }, { listSessions: sessions });
    expect(failed.map((t) => [t.key, t.count])).toEqual([['DEV_EMO', 1]]);
    const many = await scanThemes(
      { ...range, notes: Array.from({ length: 60 }, () => visitNote(codes)) },
      {
        listSessions: async () => {
          throw new Error('no group sessions');
        },
      },
    );
    expect(many.every((t) => t.count === 60)).toBe(true);
    expect(many.length).toBeLessThanOrEqual(12);
  });
});

describe('research breakdown', () => {
  it('keeps positive rows in table order, sorts by count, and appends unknown keys', () => {
    const rows = metricBreakdown(
      { y_level_y1_normal: 2, y_level_y3_problem: 5, y_level_y2_risk: 0, y_level_odd: 1, y_level_bad: 'x', x_stage_x1_intake: 9 },
      'y_level_',
      yLevelLabels(),
    );
    expect(rows.map((r) => [r.key, r.count])).toEqual([
      ['Y3_Problem', 5],
      ['Y1_Normal', 2],
      ['odd', 1],
    ]);
  });
});

// A hand-counted fixture through the loader: every source answered, then
// each secondary source failing on its own.
describe('specialist dashboard loader', () => {
  const now = at('2025-03-20T12:00:00Z');
  const d = {
    specialist_name: 'Ольга',
    org_name: 'Школа №3',
    week_consultation_count: 99,
    week_actual_minutes: 999,
    total_consultation_count: 40,
    elevated_risk_sessions: 6,
    group_sessions_count: 7,
    active_cases_count: 0,
    cases_with_overdue_steps: [{}, {}],
    crisis_requests_count: 1,
    open_requests_count: 3,
  };
  const caseRead = { situation_count: 2, situation_ids: ['s1', 's2'], theme_notes: [visitNote(['PREV_BULL'])] };
  const deps = (over = {}) => ({
    dashboard: async () => d,
    metrics: async () => ({
      consultation_count: 12,
      work_minutes: 600,
      group_session_count: 2,
      elevated_risk_sessions: 3,
      y_level_y2_risk: 4,
      x_stage_x3_intervention: 1,
    }),
    cases: async () => caseRead,
    sitePortal: async () => ({ center_id: 'school-3' }),
    leadCounts: async (centre) =>
      centre === 'school-3' ? { total: 250, open: 230, converted: 15, closed: 5 } : { total: 260, open: 240, converted: 15, closed: 5 },
    listSessions: async () => [],
    loadArtifacts: async (id) => (id === 's1' ? { situation_report: { text: 'готово' } } : {}),
    ...over,
  });
  const tiles = (s) => Object.fromEntries(s.tiles.map((t) => [t.id, t.value]));

  it('figures of the month from the period metrics, leads counted in full', async () => {
    const s = await loadDashboardStats({ period: 'month', now }, deps());
    expect(tiles(s)).toEqual({ coverage: 12, risk_groups: 4, crisis: 3, minutes: 600, referrals: 2, inbox: 230 });
    expect(s.attention.map((a) => a.id)).toEqual(['inbox-open', 'crisis', 'requests', 'elevated', 'ipr-overdue']);
    expect(s.mtssTiers.secondary.map((r) => [r.key, r.count])).toEqual([
      ['Y2_Risk', 4],
      ['group', 2],
    ]);
    expect(s.mtssTiers.tertiary.map((r) => r.key)).toEqual(['X3_Intervention']);
    expect(s.inbox).toEqual({ total: 250, open: 230, converted: 15 });
    expect(s.problems.map((p) => [p.key, p.count])).toEqual([['PREV_BULL', 1]]);
  });

  it('the leads tile opens the inbox section and tells of the leads refused today', async () => {
    const refused = await loadDashboardStats(
      { period: 'month', now },
      deps({ leadRefusals: async () => ({ day: '2025-03-20', budget: 990, disk: 0, rate: 20 }) }),
    );
    const inbox = refused.tiles.find((t) => t.id === 'inbox');
    expect(inbox.nav).toBe('settings/inbox');
    expect(inbox.warning).toBe('Refused today: 1010 (budget 990, rate 20)');
    expect(refused.attention.find((a) => a.id === 'inbox-open').nav).toBe('settings/inbox');
    for (const over of [{ leadRefusals: async () => ({ budget: 0, disk: 0, rate: 0 }) }, { leadRefusals: async () => Promise.reject(new Error('x')) }]) {
      const s = await loadDashboardStats({ period: 'month', now }, deps(over));
      expect(s.tiles.find((t) => t.id === 'inbox').warning).toBeNull();
    }
  });

  it('asks the case read for the period, the first 60 person cards and the first 40 situations', async () => {
    const asked = [];
    await loadDashboardStats(
      { period: 'month', now },
      deps({ cases: async (range, cards, reports) => (asked.push([range.periodStart, range.periodEnd, cards, reports]), caseRead) }),
    );
    expect(asked).toEqual([['2025-03-01', '2025-03-20', 60, 40]]);
  });

  it('all-time minutes from the all-time work log, never the week', async () => {
    const asked = [];
    const s = await loadDashboardStats({ period: 'all', now }, deps({ metrics: async (a, b) => (asked.push([a, b]), { work_minutes: 0 }) }));
    expect(asked).toEqual([['1970-01-01', '2025-03-20']]);
    expect(tiles(s)).toMatchObject({ coverage: 40, minutes: 0, crisis: 6, risk_groups: 9 });
  });

  it.each([
    ['metrics', { metrics: async () => Promise.reject(new Error('x')) }, { coverage: null, minutes: null, crisis: null, risk_groups: null, inbox: 230 }],
    ['leads', { leadCounts: async () => Promise.reject(new Error('x')) }, { inbox: null, coverage: 12 }],
    ['site portal (the leads of every centre)', { sitePortal: async () => Promise.reject(new Error('x')) }, { inbox: 240 }],
    ['case read', { cases: async () => Promise.reject(new Error('x')) }, { risk_groups: null, coverage: 12 }],
    [
      'case read (the record counts the cases in work without it)',
      { cases: async () => Promise.reject(new Error('x')), dashboard: async () => ({ ...d, active_cases_count: 5 }) },
      { risk_groups: 2 + 5 },
    ],
  ])('a failed %s source shows no figure where it feeds one', async (_, over, expected) => {
    const s = await loadDashboardStats({ period: 'month', now }, deps(over));
    expect(tiles(s)).toMatchObject(expected);
    for (const t of s.tiles.filter((x) => x.value === null)) expect(t.hint).toBe('no data: source unavailable');
  });

  it.each([
    // The record counts the two situations and three client cards; the
    // imported pupils without work of their own are not in it.
    ['a school: the record', { period: 'month', now }, 5, 2 + 5],
    ['a school, all time', { period: 'all', now }, 5, 7 + 5],
    ['a school whose record counts none: the situation cases', { period: 'month', now }, 0, 2 + 2],
    ['a centre: the situation cases', { period: 'month', now, commercial: true }, 5, 2 + 2],
  ])('cases in work of %s', async (_, options, record, riskGroups) => {
    const loaded = deps({ dashboard: async () => ({ ...d, active_cases_count: record }) });
    expect(tiles(await loadDashboardStats(options, loaded)).risk_groups).toBe(riskGroups);
  });

  it('fails only with the dashboard record', async () => {
    await expect(loadDashboardStats({ period: 'week', now }, deps({ dashboard: async () => Promise.reject(new Error('DB is locked')) }))).rejects.toThrow(
      'DB is locked',
    );
  });

  it('commercial: situation cases in work and the first 40 checked for a report', async () => {
    const read = { situation_count: 45, situation_ids: Array.from({ length: 40 }, (_, i) => `c${i}`), theme_notes: [] };
    const loaded = [];
    const s = await loadDashboardStats(
      { period: 'month', commercial: true, now },
      deps({ cases: async () => read, loadArtifacts: async (id) => (loaded.push(id), id === 'c3' ? { situation_report: { text: ' итог ' } } : {}) }),
    );
    expect(tiles(s).risk_groups).toBe(2 + 45);
    expect(loaded).toEqual(read.situation_ids);
    expect(s.attention.find((a) => a.id === 'no-report')?.detail).toBe('39 of reviewed');
    expect(s.attention.map((a) => a.id)).not.toContain('crisis');
  });

  it('consultation notes written by the visit form carry the risk marker the back end counts', () => {
    expect(visitNote([], 'high')).toContain('"riskLevel":"high"');
    expect(attentionItems({ figures: { elevated: 0, overdue: 0 }, leads: null, d: {}, commercial: false, withoutReport: 0, periodLabel: '' })).toEqual([]);
  });
});

describe('manager dashboard', () => {
  it('six months back from January crossing the year', () => {
    expect(lastMonths(6, new Date(2025, 0, 15)).map(monthShortLabel)).toEqual(['Jan 25', 'Dec 24', 'Nov 24', 'Oct 24', 'Sep 24', 'Aug 24']);
    expect(monthShortLabel('2025-13')).toBe('13 25');
  });

  it.each([
    [{ incidents: 4, severe: 2 }, '#fee2e2'],
    [{ incidents: 4, severe: 1 }, '#fef3c7'],
    [{ incidents: 5, severe: 1 }, '#ccfbf1'],
    [{ incidents: 3, severe: 0 }, '#ccfbf1'],
    [{ incidents: 0, severe: 0 }, null],
  ])('cell %j', (cell, background) => expect(threatCellStyle(cell)?.background ?? null).toBe(background));

  it('grid keeps the six months, later rows replace earlier ones, categories in code order', () => {
    const months = ['2025-01', '2024-12'];
    const grid = threatGrid(
      [
        { category_key: 'other', month: '2025-01', incidents: 1, severe_incidents: 0 },
        { category_key: 'other', month: '2025-01', incidents: 2, severe_incidents: 1 },
        { category_key: 'Zeta', month: '2024-12', incidents: 1, severe_incidents: 1 },
        { category_key: 'anxiety_fears', month: '2023-01', incidents: 9, severe_incidents: 9 },
      ],
      months,
    );
    expect(threatCategories(grid)).toEqual(['Zeta', 'other']);
    expect(grid.other['2025-01']).toEqual({ incidents: 2, severe: 1 });
    expect(threatCategoryLabel('Zeta')).toBe('Zeta');
  });

  it.each([
    [{ total: 10, converted: 3 }, '30%'],
    [{ total: 8, converted: 1 }, '13%'],
    [{ total: 0, converted: 0 }, '—'],
  ])('conversion %j', (funnel, shown) => expect(conversionText(funnel)).toBe(shown));

  it('funnel counts every lead of the centre, zeros when a step fails', async () => {
    expect(
      await loadLeadFunnel({ sitePortal: async () => ({ center_id: 'c' }), counts: async () => ({ total: 300, open: 250, converted: 40, closed: 10 }) }),
    ).toEqual({ total: 300, open: 250, converted: 40, closed: 10 });
    expect(await loadLeadFunnel({ sitePortal: async () => Promise.reject(new Error('x')) })).toEqual({ total: 0, open: 0, converted: 0, closed: 0 });
  });

  it('centre insight names the active cases and the open leads', () => {
    expect(centerInsight({ totals: { active_cases: 4 } }, { open: 2 })).toContain('There are 4 active cases.');
    expect(centerInsight({ totals: { active_cases: 4 } }, { open: 2 })).toContain('Found 2 unhandled');
  });
});

describe('manager AI analyst context', () => {
  it.each([
    ['the demo roll-up', demoSingleRollup(), (c) => c.rollup.metrics.consultation_count === 12 && c.rollup.k_floor === 3],
    ['a failed read', null, (c) => c.rollup === null],
    ['a reply without a roll-up', undefined, (c) => !('rollup' in c)],
  ])('%s', (_, rollup, holds) => {
    const text = analystContext(rollup);
    const parsed = JSON.parse(text);
    expect(Object.keys(parsed)[0]).toBe('role');
    expect(parsed.role).toBe('manager');
    expect(holds(parsed)).toBe(true);
    expect(text).toBe(JSON.stringify(parsed, null, 2));
  });
});

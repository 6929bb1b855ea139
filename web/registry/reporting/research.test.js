import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeCaseBackend } from '../../cases/testing/fakeCaseBackend.js';
import {
  isResearchUploadDue,
  previousMonthPeriod,
  researchAggregateBody,
  researchUploadContext,
  runMonthlyResearchUpload,
  setResearchConsent,
  suppressLowVolume,
} from './research.js';

describe('research period', () => {
  it.each([
    ['2027-01-10T00:00:00Z', '2026-12', '2026-12-01', '2026-12-31'],
    ['2028-03-05T12:00:00Z', '2028-02', '2028-02-01', '2028-02-29'],
    ['2026-03-05T12:00:00Z', '2026-02', '2026-02-01', '2026-02-28'],
    ['2026-02-28T22:00:00Z', '2026-01', '2026-01-01', '2026-01-31'],
  ])('at %s the period is %s', (at, periodKey, periodStart, periodEnd) => {
    expect(previousMonthPeriod(new Date(at))).toEqual({ periodKey, periodStart, periodEnd });
  });

  it.each([
    [{ research_contribution_enabled: true, research_contribution_last_period_key: '2026-06' }, '2026-07-02T00:00:00Z', false],
    [{ research_contribution_enabled: true, research_contribution_last_period_key: '2026-06' }, '2026-08-01T00:00:00Z', true],
    [{ research_contribution_enabled: true }, '2026-08-01T00:00:00Z', true],
    [{ research_contribution_last_period_key: null }, '2026-08-01T00:00:00Z', false],
    [{ research_contribution_enabled: 'true' }, '2026-08-01T00:00:00Z', false],
  ])('due %j at %s: %s', (cfg, at, due) => expect(isResearchUploadDue(cfg, new Date(at))).toBe(due));
});

describe('low-volume suppression', () => {
  it.each([
    [
      { consultation_count: 1, work_minutes: 1, group_session_count: 1, y_level_y2_risk: 1 },
      { consultation_count: 1, work_minutes: 1, group_session_count: 1, y_level_y2_risk: 1 },
    ],
    [
      { consultation_count: 0, work_minutes: 2, x_stage_x1_intake: 1, active_cases: 1, technique_x: 4 },
      { consultation_count: 0, work_minutes: 2, active_cases: 1, suppressed_low_volume: 1 },
    ],
    [{}, { suppressed_low_volume: 1 }],
  ])('%j becomes %j', (metrics, out) => expect(suppressLowVolume(metrics)).toEqual(out));
});

describe('what the upload sends', () => {
  it('fills the context with defaults and sends no terminal user id', () => {
    const cfg = { terminal_user_id: 'term_secret', edition: 'ru', workspace_preset: 'specialist', registry_enabled: true };
    const context = researchUploadContext(cfg, { country: 'RU' }, 'p'.repeat(64));
    expect(context).toEqual({
      edition: 'ru',
      org_type: 'unknown',
      workspace_preset: 'specialist',
      country: 'RU',
      region: '',
      consent_version: '2026-07',
      participant_id: 'p'.repeat(64),
      registry_enabled: 1,
    });
    const body = researchAggregateBody(previousMonthPeriod(new Date('2026-08-03T00:00:00Z')), { consultation_count: 4 }, context);
    expect(JSON.stringify(body)).not.toContain('term_secret');
    expect(body).toEqual({ purpose: 'research', period_start: '2026-07-01', period_end: '2026-07-31', metrics: { consultation_count: 4 }, context });
  });
});

describe('the monthly run against the stored configuration', () => {
  let backend;
  let stored;
  let saves;
  const now = new Date('2026-08-03T09:00:00Z');
  const cfg = () => ({
    terminal_user_id: 'term_1',
    edition: 'ru',
    mode: 'specialist',
    workspace_preset: 'specialist',
    job_title: 'П',
    child_invite_code: 'C',
    enabled_modules: {},
    registry_enabled: true,
    registry_vault_initialized: true,
    registry_recovery_key_hash: 'h'.repeat(64),
    research_contribution_enabled: true,
    research_contribution_last_period_key: '2026-06',
  });
  beforeEach(() => {
    backend = installFakeCaseBackend();
    stored = cfg();
    saves = [];
    backend.handle('terminal_get_config', () => structuredClone(stored));
    backend.handle('terminal_save_config', ({ input }) => {
      saves.push(input);
      const keep = input.research_contribution_enabled === false ? { research_contribution_last_period_key: null } : {};
      stored = { ...stored, ...input, ...keep };
      return structuredClone(stored);
    });
    backend.handle('db_research_monthly_metrics', () => ({
      metrics: { consultation_count: 5, work_minutes: 100, group_session_count: 0, y_level_y1_normal: 2 },
    }));
    backend.handle('research_participant_id', () => 'a'.repeat(64));
  });
  afterEach(() => backend.uninstall());

  it('uploads a due month once, however many runs start together', async () => {
    const posted = [];
    const post = async (body) => posted.push(body);
    const runs = await Promise.all([1, 2, 3].map(() => runMonthlyResearchUpload({ cfg: cfg(), meta: {}, now, post })));
    expect(posted).toHaveLength(1);
    expect(runs.map((r) => r.uploaded)).toEqual([true, false, false]);
    expect(runs[0].terminalConfig.research_contribution_last_period_key).toBe('2026-07');
    expect(saves).toHaveLength(1);
    expect(saves[0]).not.toHaveProperty('registry_recovery_key_hash');
  });

  it('does not bring back a consent withdrawn while the upload was under way', async () => {
    const post = async () => {
      await setResearchConsent({ cfg: stored, enabled: false, now });
    };
    const r = await runMonthlyResearchUpload({ cfg: cfg(), meta: {}, now, post });
    expect(r.uploaded).toBe(true);
    expect(stored.research_contribution_enabled).toBe(false);
    expect(stored.research_contribution_last_period_key).toBeNull();
  });

  it('keeps the month due when the post fails, and says why', async () => {
    const post = async () => {
      throw new Error('HTTP 502');
    };
    expect(await runMonthlyResearchUpload({ cfg: cfg(), meta: {}, now, post })).toEqual({ uploaded: false, error: 'HTTP 502' });
    expect(saves).toEqual([]);
  });
});

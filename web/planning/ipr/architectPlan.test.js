import { describe, expect, it } from 'vitest';
import { demoIprPlan, requestArchitectPlan, savedSourceLine } from './architectPlan.js';

const ENDPOINT = 'http://127.0.0.1:9/api/v1/terminal/architect';

function answering(status, text) {
  const calls = [];
  const fetchImpl = async (url, init) => {
    calls.push({ url, init });
    return { status, text: async () => text };
  };
  return { calls, fetchImpl };
}

const ask = (fetchImpl, extra = {}) => requestArchitectPlan('  case-7 ', { endpoint: ENDPOINT, fetchImpl, ...extra });

describe('the architect plan', () => {
  it('posts the trimmed case id in demo mode', async () => {
    const worker = answering(200, JSON.stringify({ ipr_document: { caseId: 'case-7', title: 'From worker' } }));
    const outcome = await ask(worker.fetchImpl);
    expect(outcome).toEqual({ document: { caseId: 'case-7', title: 'From worker' }, source: 'worker' });
    expect(worker.calls[0].url).toBe(ENDPOINT);
    expect(worker.calls[0].init.headers['Content-Type']).toBe('application/json; charset=utf-8');
    expect(JSON.parse(worker.calls[0].init.body)).toEqual({ case_id: 'case-7', client_mode: 'demo', anonymized_context: '' });
  });

  it.each([
    ['500 with an empty body', answering(500, ''), 'Worker responded with HTTP 500; used local demo plan. '],
    ['502 with a long body', answering(502, 'x'.repeat(300)), `Worker responded with HTTP 502; used local demo plan. Server detail: ${'x'.repeat(239)}…`],
    ['200 without a case id', answering(200, '{"ipr_document": {}}'), 'Worker response missing `ipr_document`; used local demo plan.'],
    ['200 with a list', answering(200, '{"ipr_document": []}'), 'Worker response missing `ipr_document`; used local demo plan.'],
    ['200 that is not JSON', answering(200, '<html>'), /^Worker unreachable \(.+\); used local demo plan\.$/],
  ])('falls back to the built-in plan on %s', async (_name, worker, notice) => {
    const outcome = await ask(worker.fetchImpl);
    expect(outcome.source).toBe('local-fallback');
    expect(outcome.document.caseId).toBe('case-7');
    expect(outcome.document.riskSignals.map((s) => s.level)).toEqual(['medium', 'medium', 'low']);
    if (typeof notice === 'string') expect(outcome.notice).toBe(notice);
    else expect(outcome.notice).toMatch(notice);
  });

  it('falls back when the worker is silent past the limit or unreachable', async () => {
    const silent = (url, init) => new Promise((_, reject) => init.signal.addEventListener('abort', () => reject(new Error('aborted'))));
    expect((await ask(silent, { timeoutMs: 20 })).notice).toBe('Worker unreachable (request timed out after 20 ms); used local demo plan.');
    const refused = async () => {
      throw new TypeError('Failed to fetch');
    };
    expect((await ask(refused)).notice).toBe('Worker unreachable (Failed to fetch); used local demo plan.');
  });

  it('refuses a blank case id', async () => {
    await expect(requestArchitectPlan('   ', { endpoint: ENDPOINT, fetchImpl: answering(200, '{}').fetchImpl })).rejects.toThrow(
      'requestArchitectPlan: caseId must be a non-empty string',
    );
  });

  it('builds the demo plan with its fixed structure', () => {
    const plan = demoIprPlan('c1', new Date(2026, 11, 14));
    expect(plan).toMatchObject({ caseId: 'c1', generatedAt: '14.12.2026', modelMode: 'mock', addressee: 'Специалист образовательной организации' });
    expect(plan.recommendations.map((r) => [r.title, r.owner, r.due, r.steps.length])).toEqual([
      ['Короткая стабилизационная встреча', 'Психолог / социальный педагог', '1–3 рабочих дня', 3],
      ['Синхронизация взрослых', 'Классный руководитель + специалист', 'Первая неделя', 3],
      ['План наблюдения и повторная оценка', 'Специалист', '7–10 дней', 3],
    ]);
    expect([plan.contextSummary, plan.goals, plan.monitoringPlan].map((l) => l.length)).toEqual([3, 3, 3]);
  });

  it('names the source of a saved plan', () => {
    expect(savedSourceLine({ source: 'worker' })).toBe('Источник плана: Cloudflare Worker (demo)');
    expect(savedSourceLine({ source: 'local-fallback', notice: 'N.' })).toBe('Источник плана: локальный fallback. N.');
  });
});

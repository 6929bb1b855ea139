import { describe, expect, it } from 'vitest';
import { findCasesForLeads, rememberLeadCase } from '../reception/leadCases.js';
import { caseListSource, createCaseFromLead, receiptTime, splitLeads, statusLabel } from './inboxLogic.js';

function memoryStorage() {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)) };
}

describe('lead lists of the panel', () => {
  const leads = [
    { id: 'a', status: 'new' },
    { id: 'b', status: 'converted' },
    { id: 'c', status: 'contacted' },
    { id: 'd', status: 'closed' },
  ];

  it('puts a converted lead without a case in both lists and never shows closed ones', () => {
    const { withCard, withoutCard } = splitLeads(leads, { c: 'case-c', d: 'case-d' });
    expect(withCard.map((l) => l.id)).toEqual(['b', 'c']);
    expect(withoutCard.map((l) => l.id)).toEqual(['a', 'b']);
  });

  it('labels statuses and shows a raw time that is not a number by its first 16 characters', () => {
    expect(statusLabel('converted')).toBe('Карточка есть');
    expect(statusLabel('odd')).toBe('odd');
    expect(receiptTime('2026-01-02T03:04:05Z and more')).toBe('2026-01-02T03:04');
    expect(receiptTime('1700000000')).toMatch(/^\d{2}\.\d{2}\.2023, \d{2}:\d{2}$/);
  });
});

describe('card from a lead', () => {
  function recorder({ failAt } = {}) {
    const calls = [];
    const step =
      (name) =>
      async (...args) => {
        calls.push([name, ...args]);
        if (name === failAt) throw new Error(`${name} refused`);
      };
    return {
      calls,
      deps: {
        insertCase: step('insert'),
        mergeCaseArtifacts: step('merge'),
        addSessionRecord: step('record'),
        setLeadStatus: step('status'),
        newId: () => 'case-1',
        now: () => new Date('2026-03-01T10:00:00Z'),
      },
    };
  }
  const lead = { id: 'lead-1', name: ' ', contact: 'x'.repeat(90), status: 'new', intake_json: '{"taxonomy_codes":{"crisis_flag":true}}' };

  it('writes the case, its lead mark, the prefilled card and the converted status, in that order', async () => {
    const { calls, deps } = recorder();
    const made = await createCaseFromLead(lead, true, deps);
    expect(calls.map((c) => c[0])).toEqual(['insert', 'merge', 'record', 'status']);
    expect(made).toMatchObject({ caseId: 'case-1', title: 'x'.repeat(80), primaryWritten: true });
    expect(JSON.parse(calls[0][1].taxonomyPassportJson)).toMatchObject({ category_key: 'generic_prevention', y_level: 'Y1_Normal', org_scale: 'Individual' });
    expect(calls[1][2]).toMatchObject({
      record_kind: 'consultation_lite',
      situation_kind: 'individual_therapy',
      ruvo_lead: { lead_id: 'lead-1', applied_to_primary_at: '2026-03-01T10:00:00.000Z' },
    });
    const content = JSON.parse(calls[2][1].contentJson);
    expect(calls[2][1].isInitial).toBe(true);
    expect(Object.keys(content).sort()).toEqual(['concernFor', 'contactedBy', 'initiative', 'primaryDescription', 'problemThemes', 'riskNotes']);
    expect(JSON.stringify(content)).not.toContain('xxxx');
    expect(calls[3]).toEqual(['status', 'lead-1', 'converted']);
  });

  it('does not change the status of a lead already converted, and stops at a failing step', async () => {
    const done = recorder();
    await createCaseFromLead({ ...lead, status: 'converted' }, false, done.deps);
    expect(done.calls.map((c) => c[0])).toEqual(['insert', 'merge', 'record']);
    expect(done.calls[1][2].situation_kind).toBe('student_support');
    const failing = recorder({ failAt: 'merge' });
    await expect(createCaseFromLead(lead, true, failing.deps)).rejects.toThrow('merge refused');
    expect(failing.calls.map((c) => c[0])).toEqual(['insert', 'merge']);
  });
});

describe('case list of the panel polls', () => {
  it('reads the case list once per ten polls and forgets a deleted case only on a fresh list', async () => {
    const storage = memoryStorage();
    let existing = ['c1', 'c2'];
    let lists = 0;
    const source = caseListSource(
      async () => {
        lists += 1;
        return existing.map((case_id) => ({ case_id }));
      },
      { every: 10, storage },
    );
    const search = (fresh = false) =>
      findCasesForLeads(['l1', 'l2'], { listCases: () => source({ fresh }), loadArtifacts: async () => ({}), storage, scanned: new Set(['c1', 'c2', 'c3']) });
    rememberLeadCase('l1', 'c1', storage);
    await search(true);
    // A card made after the list was read, then the first case deleted.
    rememberLeadCase('l2', 'c3', storage);
    existing = ['c2', 'c3'];
    for (let i = 0; i < 9; i += 1) expect((await search()).cases).toEqual({ l1: 'c1', l2: 'c3' });
    expect(lists).toBe(1);
    expect((await search(true)).cases).toEqual({ l2: 'c3' });
    expect(lists).toBe(2);
  });
});

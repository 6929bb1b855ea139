import { describe, expect, it } from 'vitest';
import { findCasesForLeads, rememberLeadCase } from '../reception/leadCases.js';
import { caseListSource, createCaseFromLead, joinLeadPages, pageMayContinue, receiptTime, splitLeads, statusLabel } from './inboxLogic.js';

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
        addSessionRecord: step('record'),
        setLeadStatus: step('status'),
        newId: () => 'case-1',
        now: () => new Date('2026-03-01T10:00:00Z'),
      },
    };
  }
  const lead = { id: 'lead-1', name: ' ', contact: 'x'.repeat(90), status: 'new', intake_json: '{"taxonomy_codes":{"crisis_flag":true}}' };

  it('writes the case with its lead mark, the prefilled card and the converted status, in that order', async () => {
    const { calls, deps } = recorder();
    const made = await createCaseFromLead(lead, true, deps);
    expect(calls.map((c) => c[0])).toEqual(['insert', 'record', 'status']);
    expect(made).toMatchObject({ caseId: 'case-1', title: 'x'.repeat(80), primaryWritten: true });
    expect(JSON.parse(calls[0][1].taxonomyPassportJson)).toMatchObject({ category_key: 'generic_prevention', y_level: 'Y1_Normal', org_scale: 'Individual' });
    expect(JSON.parse(calls[0][1].caseArtifactsJson)).toMatchObject({
      record_kind: 'consultation_lite',
      situation_kind: 'individual_therapy',
      ruvo_lead: { lead_id: 'lead-1', applied_to_primary_at: '2026-03-01T10:00:00.000Z' },
    });
    const content = JSON.parse(calls[1][1].contentJson);
    expect(calls[1][1].isInitial).toBe(true);
    expect(Object.keys(content).sort()).toEqual(['concernFor', 'contactedBy', 'initiative', 'primaryDescription', 'problemThemes', 'riskNotes']);
    expect(JSON.stringify(content)).not.toContain('xxxx');
    expect(calls[2]).toEqual(['status', 'lead-1', 'converted']);
  });

  it('does not change the status of a lead already converted, and stops at a failing step', async () => {
    const done = recorder();
    await createCaseFromLead({ ...lead, status: 'converted' }, false, done.deps);
    expect(done.calls.map((c) => c[0])).toEqual(['insert', 'record']);
    expect(JSON.parse(done.calls[0][1].caseArtifactsJson).situation_kind).toBe('student_support');
    const failing = recorder({ failAt: 'record' });
    await expect(createCaseFromLead(lead, true, failing.deps)).rejects.toThrow('record refused');
    expect(failing.calls.map((c) => c[0])).toEqual(['insert', 'record']);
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

describe('the panel going on to earlier leads', () => {
  const ids = (from, to) => Array.from({ length: to - from }, (_, i) => ({ id: `l${from + i}`, status: 'new' }));
  const shown = (r) => r.leads.map((l) => l.id);

  it('joins the earlier pages after the first, each lead once and as the first page has it', () => {
    const first = ids(0, 3);
    const before = [{ id: 'l2', status: 'new' }, ...ids(3, 5)];
    const r = joinLeadPages([...first.slice(0, 2), { id: 'l2', status: 'closed' }], before, 3);
    expect(r.joined).toBe(true);
    expect(shown(r)).toEqual(['l0', 'l1', 'l2', 'l3', 'l4']);
    expect(r.leads[2].status).toBe('closed');
  });

  it('new leads push the shown ones down: the first page meets them, nothing is skipped', () => {
    // Shown before: l10..l14; two new leads came; the first page of three reaches l10.
    const r = joinLeadPages([{ id: 'n2' }, { id: 'n1' }, { id: 'l10' }], ids(10, 15), 3);
    expect(shown(r)).toEqual(['n2', 'n1', 'l10', 'l11', 'l12', 'l13', 'l14']);
  });

  it('leaves the earlier pages out when a full first page cannot meet them', () => {
    const r = joinLeadPages([{ id: 'n3' }, { id: 'n2' }, { id: 'n1' }], ids(10, 15), 3);
    expect(r).toEqual({ leads: [{ id: 'n3' }, { id: 'n2' }, { id: 'n1' }], joined: false });
    // A first page that is not full is the whole list before them.
    expect(joinLeadPages([{ id: 'n1' }], ids(10, 12), 3).joined).toBe(true);
  });

  it.each([
    [50, 50, true],
    [49, 50, false],
    [0, 50, false],
  ])('a page of %i asked %i at a time may continue: %s', (count, limit, expected) => {
    expect(pageMayContinue(count, limit)).toBe(expected);
  });
});

import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { setLeadStatus } from '../inbox/api.js';
import { listInboxLeads } from '../../common/cases/consultation/api.js';
import { LEAD_CASE_MAP_KEY, findCasesForLeads, leadTitle, pruneLeadCaseMap, readLeadCaseMap, rememberLeadCase } from './leadCases.js';

function memoryStorage(initial) {
  const items = new Map(initial === undefined ? [] : [[LEAD_CASE_MAP_KEY, initial]]);
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => items.set(k, String(v)),
    stored: () => JSON.parse(items.get(LEAD_CASE_MAP_KEY) ?? 'null'),
  };
}

describe('the lead-to-case map', () => {
  it.each([
    ['missing', undefined, {}],
    ['not JSON', '{oops', {}],
    ['an array', '["c1"]', {}],
    ['mixed values', '{"l1":" c1 ","l2":"  ","l3":7,"l4":null}', { l1: 'c1' }],
  ])('reads %s', (_, raw, expected) => {
    expect(readLeadCaseMap(memoryStorage(raw))).toEqual(expected);
  });

  it('remembers trimmed pairs and ignores blank ones and failing storage', () => {
    const storage = memoryStorage('{"l1":"c1"}');
    rememberLeadCase(' l2 ', ' c2 ', storage);
    rememberLeadCase('l3', '  ', storage);
    expect(storage.stored()).toEqual({ l1: 'c1', l2: 'c2' });
    const broken = {
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
    };
    expect(() => rememberLeadCase('l', 'c', broken)).not.toThrow();
  });

  it('drops entries whose case no longer exists', () => {
    expect(pruneLeadCaseMap({ l1: 'c1', l2: 'gone', l3: ' c3 ' }, ['c1', 'c3'])).toEqual({ l1: 'c1', l3: 'c3' });
    expect(pruneLeadCaseMap({ l1: 'c1' }, [])).toEqual({});
  });

  it.each([
    [{ name: ' Ирина ', contact: 'x@y' }, 'Ирина'],
    [{ name: '', contact: `  ${'9'.repeat(90)}` }, '9'.repeat(80)],
    [{ id: 'abcdef123456' }, 'Заявка abcdef12'],
  ])('titles lead %j', (lead, title) => {
    expect(leadTitle(lead)).toBe(title);
  });
});

describe('finding the cases of leads', () => {
  function backend(cases) {
    const reads = [];
    return {
      reads,
      listCases: async () => Object.keys(cases).map((case_id) => ({ case_id })),
      loadArtifacts: async (id) => {
        reads.push(id);
        if (cases[id] === 'unreadable') throw new Error('bad');
        return cases[id];
      },
    };
  }

  it('forgets a deleted case, so its lead is offered for a new card again', async () => {
    const storage = memoryStorage('{"l1":"deleted","l2":"c2"}');
    const b = backend({ c2: {}, c3: {} });
    const { cases } = await findCasesForLeads(['l1', 'l2'], { ...b, storage });
    expect(cases).toEqual({ l2: 'c2' });
    expect(storage.stored()).toEqual({ l2: 'c2' });
  });

  it('reads no artifacts while the map is current', async () => {
    const storage = memoryStorage('{"l1":"c1","l2":"c2"}');
    const b = backend({ c1: {}, c2: {}, c3: {} });
    expect((await findCasesForLeads(['l1', ' l2 ', 'l1', ''], { ...b, storage })).cases).toEqual({ l1: 'c1', l2: 'c2' });
    expect(b.reads).toEqual([]);
  });

  it('rebuilds the map from the cases’ lead marks, skipping unreadable cases and mapped ones', async () => {
    const storage = memoryStorage();
    const b = backend({ c1: { ruvo_lead: { lead_id: ' l1 ' } }, bad: 'unreadable', c2: { ruvo_lead: { lead_id: 'l2' } }, c3: {} });
    const { cases } = await findCasesForLeads(['l1', 'l2', 'l9'], { ...b, storage });
    expect(cases).toEqual({ l1: 'c1', l2: 'c2' });
    expect(storage.stored()).toEqual({ l1: 'c1', l2: 'c2' });
  });

  it('does not read a case twice across refreshes when a lead never got a card', async () => {
    const storage = memoryStorage();
    const scanned = new Set();
    const b = backend({ c1: {}, c2: { ruvo_lead: { lead_id: 'l2' } } });
    await findCasesForLeads(['l1', 'l2'], { ...b, storage, scanned });
    await findCasesForLeads(['l1', 'l2'], { ...b, storage, scanned });
    expect(b.reads).toEqual(['c1', 'c2']);
  });

  it('finds a lead listed only after its case was read for another lead', async () => {
    const storage = memoryStorage();
    const scanned = new Set();
    const b = backend({ c1: { ruvo_lead: { lead_id: 'later' } }, c2: {} });
    await findCasesForLeads(['l1'], { ...b, storage, scanned });
    expect((await findCasesForLeads(['l1', 'later'], { ...b, storage, scanned })).cases).toEqual({ later: 'c1' });
  });

  it('keeps the map when the case list cannot be read', async () => {
    const storage = memoryStorage('{"l1":"c1"}');
    const listCases = async () => {
      throw new Error('DB is locked');
    };
    const result = await findCasesForLeads(['l1', 'l2'], { listCases, loadArtifacts: async () => ({}), storage });
    expect(result.cases).toEqual({ l1: 'c1' });
    expect(storage.stored()).toEqual({ l1: 'c1' });
  });
});

describe('lead commands', () => {
  const sent = [];
  const postMessage = (m) => {
    sent.push(m);
    return m.cmd === 'inbox_update_lead_status' ? Promise.reject(new Error('lead_not_found')) : [];
  };
  beforeAll(() => {
    globalThis.window = { webkit: { messageHandlers: { kovrel: { postMessage } } } };
  });
  afterAll(() => {
    delete globalThis.window;
  });
  afterEach(() => sent.splice(0));

  it.each([
    [['', undefined], { centerId: null, limit: 50 }],
    [['  '], { centerId: null, limit: 50 }],
    [[' ctr-1 ', 20], { centerId: 'ctr-1', limit: 20 }],
    [['ctr-1', 50, 'lead-9'], { centerId: 'ctr-1', limit: 50, beforeLeadId: 'lead-9' }],
  ])('listInboxLeads(%j) asks %j', async (args, expected) => {
    await listInboxLeads(...args);
    expect(sent).toEqual([{ cmd: 'inbox_list_leads', args: expected, options: undefined }]);
  });

  it('passes the back end’s refusal on unchanged', async () => {
    await expect(setLeadStatus('l1', 'closed')).rejects.toThrow('lead_not_found');
    expect(sent[0].args).toEqual({ leadId: 'l1', status: 'closed' });
  });
});

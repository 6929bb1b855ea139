import { describe, expect, it } from 'vitest';
import { confirmHandoff, handoffQuestion, importHandoff, singleFlight } from './consumerHandoff.js';
import { importSharedCase } from '../../shell/bootLogic.js';

const addressWith = (search) => {
  const replaced = [];
  return { replaced, location: { pathname: '/', search, hash: '' }, history: { replaceState: (...a) => replaced.push(a) } };
};

describe('consumer-app hand-off', () => {
  it('asks a yes/no question naming the source and imports nothing on no', async () => {
    const asked = [];
    const calls = [];
    const id = await importHandoff(
      { terminalUserId: 't', bridgeCode: 'CHILD', token: 'abcdefgh', source: 'Mirtavo' },
      {
        confirm: (source) => confirmHandoff(source, (q) => (asked.push(q), false)),
        fetchSharedCase: async () => calls.push('fetch'),
      },
    );
    expect(id).toBeNull();
    expect(calls).toEqual([]);
    expect(asked).toEqual([handoffQuestion('Mirtavo')]);
    expect(asked[0]).toContain('Mirtavo');
    expect(
      await confirmHandoff('Ruvo', () => {
        throw new Error('no dialog');
      }),
    ).toBe(false);
  });

  it('runs one job at a time: a second call while one runs shares its result', async () => {
    let runs = 0;
    let release;
    const job = singleFlight(async () => {
      runs += 1;
      await new Promise((r) => (release = r));
      return `req-${runs}`;
    });
    const first = job();
    const second = job();
    await Promise.resolve();
    release();
    expect(await Promise.all([first, second])).toEqual(['req-1', 'req-1']);
    expect(runs).toBe(1);
    const third = job();
    await new Promise((r) => setTimeout(r, 0));
    release();
    expect(await third).toBe('req-2');
  });

  it('creates one request when the deep-link import is run again before the address is cleaned', async () => {
    const win = addressWith('?edition=ru&shared_case=TOKEN1234');
    const created = [];
    const deps = {
      window: win,
      confirm: async () => true,
      fetchSharedCase: async (a) => ({ shared_case_token: a.sharedCaseToken }),
      createRequestFromHandoff: async (h) => {
        await new Promise((r) => setTimeout(r, 5));
        created.push(h.shared_case_token);
        return `req-${created.length}`;
      },
    };
    const cfg = { terminal_user_id: 't', child_invite_code: 'CHILD' };
    const ids = await Promise.all([importSharedCase(cfg, deps), importSharedCase(cfg, deps)]);
    expect(ids).toEqual(['req-1', 'req-1']);
    expect(created).toEqual(['TOKEN1234']);
    expect(win.replaced).toEqual([[null, '', '/?edition=ru']]);
  });

  it('keeps the address and does not ask again for a declined token', async () => {
    const win = addressWith('?token=DECLINED1');
    let asked = 0;
    const deps = { window: win, confirm: async () => ((asked += 1), false) };
    const cfg = { terminal_user_id: 't', child_invite_code: 'CHILD' };
    expect(await importSharedCase(cfg, deps)).toBeNull();
    expect(await importSharedCase(cfg, deps)).toBeNull();
    expect(asked).toBe(1);
    expect(win.replaced).toEqual([]);
  });
});

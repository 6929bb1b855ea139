import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './invoke.js';
import { readAhead, readAheadOr, readAheadWhenQuiet } from './readAhead.js';

const KEY = ['situationCases', null];
const OTHER = ['registrySubjects'];

describe('reads made ahead', () => {
  let sent;
  beforeEach(() => {
    sent = [];
    globalThis.window = { webkit: { messageHandlers: { kovrel: { postMessage: (m) => (sent.push(m.cmd), Promise.resolve(null)) } } } };
  });
  afterEach(async () => {
    // Nothing held carries over: a write drops it.
    await invoke('db_lock');
    delete globalThis.window;
  });

  it("gives the screen's first read the answer once, then reads anew, and reads nothing ahead the screen has read", async () => {
    const load = vi.fn().mockResolvedValueOnce(['ahead']).mockResolvedValue(['own']);
    readAhead(KEY, load);
    expect(await readAheadOr(KEY, load)).toEqual(['ahead']);
    expect(await readAheadOr(KEY, load)).toEqual(['own']);
    expect(readAhead(KEY, load)).toBeNull();
    expect(load).toHaveBeenCalledTimes(2);
    // After a write the screen's next read is its own again, so reading ahead is worth it.
    await invoke('db_update_case_artifacts', {});
    expect(await readAhead(KEY, load)).toEqual(['own']);
  });

  it('drops what it holds when a command that may write is sent, and keeps it across reads', async () => {
    const load = vi.fn().mockResolvedValueOnce(['ahead']).mockResolvedValue(['after the write']);
    readAhead(KEY, load);
    await invoke('db_list_people_changes', { since: 0 });
    await invoke('terminal_get_config');
    expect(await readAheadOr(KEY, load)).toEqual(['ahead']);

    readAhead(KEY, load);
    await invoke('db_insert_case', {});
    expect(await readAheadOr(KEY, load)).toEqual(['after the write']);
  });

  it.each([
    ['db_list_case_summaries', false],
    ['db_get_case_artifacts', false],
    ['installation_get_meta', false],
    ['db_update_case_artifacts', true],
    ['db_convert_request_to_case', true],
    ['installation_save_meta', true],
    ['plugin:dialog|open', true],
    ['vault_restore', true],
  ])('counts %s as a possible write: %s', async (command, writes) => {
    const load = vi.fn().mockResolvedValueOnce(['ahead']).mockResolvedValue(['anew']);
    readAhead(KEY, load);
    await invoke(command);
    expect(await readAheadOr(KEY, load)).toEqual(writes ? ['anew'] : ['ahead']);
  });

  it('reads again when the read ahead failed, and waits for the page to be quiet before reading', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('DB is locked')).mockResolvedValue(['own']);
    readAhead(KEY, load);
    expect(await readAheadOr(KEY, load)).toEqual(['own']);

    const order = [];
    const later = vi.fn().mockImplementation(async () => (order.push('read'), ['ahead']));
    const started = readAheadWhenQuiet(OTHER, later, {
      after: Promise.reject(new Error('people failed')),
      quiet: async () => order.push('quiet'),
      idle: async () => order.push('idle'),
    });
    await started;
    expect(order).toEqual(['quiet', 'idle', 'read']);
    expect(await readAheadOr(OTHER, load)).toEqual(['ahead']);
  });
});

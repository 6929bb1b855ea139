import { describe, expect, it } from 'vitest';
import { commandReducer, commandView, initialCommandState, keyMatches, keyText, removeEntry, upsertEntry } from './commandData.js';

const run = (actions, state = initialCommandState([])) => actions.reduce(commandReducer, state);

describe('command data', () => {
  it('keeps the latest read: an overtaken answer or failure is dropped, a failure keeps the last data', () => {
    const s = run([
      { type: 'start', seq: 1 },
      { type: 'start', seq: 2 },
      { type: 'done', seq: 2, data: ['fresh'] },
      { type: 'done', seq: 1, data: ['stale'] },
      { type: 'failed', seq: 1, error: new Error('late') },
    ]);
    expect(s).toMatchObject({ data: ['fresh'], error: null, isLoading: false });
    const failed = run(
      [
        { type: 'start', seq: 3 },
        { type: 'failed', seq: 3, error: new Error('DB is locked') },
      ],
      s,
    );
    expect(failed).toMatchObject({ data: ['fresh'], error: 'DB is locked', isLoading: false });
    expect(run([{ type: 'start', seq: 4 }], failed).error).toBe(null);
  });

  it('drops the running read when the screen leaves or its key changes', () => {
    const dropped = run([{ type: 'start', seq: 1, key: '["a"]' }, { type: 'drop' }, { type: 'done', seq: 1, data: ['late'] }]);
    expect(dropped).toMatchObject({ data: [], isLoading: false });
    const failed = run([{ type: 'start', seq: 2, key: '["a"]' }, { type: 'drop' }, { type: 'failed', seq: 2, error: new Error('late') }]);
    expect(failed.error).toBe(null);
    const next = run([{ type: 'drop' }, { type: 'start', seq: 3, key: '["b"]' }, { type: 'done', seq: 3, data: ['b'] }], dropped);
    expect(next).toMatchObject({ data: ['b'], isLoading: false });
  });

  it('shows a key whose read has not started yet as loading, keeping the last data', () => {
    const a = keyText(['cases', 'a']);
    const b = keyText(['cases', 'b']);
    const answered = run([
      { type: 'start', seq: 1, key: a },
      { type: 'failed', seq: 1, error: new Error('DB is locked') },
    ]);
    const cases = [
      [initialCommandState(), a, true, { data: null, error: null, isLoading: true }],
      [initialCommandState(), a, false, { data: null, error: null, isLoading: false }],
      [answered, a, true, { data: [], error: 'DB is locked', isLoading: false }],
      [answered, b, true, { data: [], error: null, isLoading: true }],
      [answered, b, false, { data: [], error: 'DB is locked', isLoading: false }],
    ];
    for (const [state, key, enabled, shown] of cases) expect(commandView(state, key, enabled)).toEqual(shown);
  });

  it('matches keys by their leading parts', () => {
    const cases = [
      [['cases', { kind: 'a' }], ['cases'], true],
      [['cases', { kind: 'a' }], ['cases', { kind: 'a' }], true],
      [['cases', { kind: 'a' }], ['cases', { kind: 'b' }], false],
      [['cases'], ['cases', 'x'], false],
      ['leads', 'leads', true],
      [['registry'], ['cases'], false],
    ];
    for (const [key, prefix, hit] of cases) expect(keyMatches(key, prefix)).toBe(hit);
  });

  it('updates a held list in place', () => {
    const list = [
      { id: 'a', t: 1 },
      { id: 'b', t: 2 },
    ];
    expect(upsertEntry(list, { id: 'b', t: 3 })).toEqual([
      { id: 'a', t: 1 },
      { id: 'b', t: 3 },
    ]);
    expect(upsertEntry(list, { id: 'c', t: 4 })[0]).toEqual({ id: 'c', t: 4 });
    expect(upsertEntry(list, { id: 'c' }, undefined, { atStart: false }).at(-1)).toEqual({ id: 'c' });
    expect(removeEntry(list, 'a')).toEqual([{ id: 'b', t: 2 }]);
    expect(removeEntry(list, 'zz')).toBe(list);
  });
});

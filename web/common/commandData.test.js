import { describe, expect, it } from 'vitest';
import {
  commandReducer,
  commandView,
  editsOf,
  initialCommandState,
  keyMatches,
  keyText,
  recordStatus,
  recordWithEdits,
  removeEntry,
  upsertEntry,
} from './commandData.js';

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

  it("shows only the data answered for the key asked for: a key change hides the old key's rows", () => {
    const a = keyText(['journal', '4a']);
    const b = keyText(['journal', '4b']);
    const fromA = run([
      { type: 'start', seq: 1, key: a },
      { type: 'done', seq: 1, data: ['4a row'] },
    ]);
    const failedAgain = run(
      [
        { type: 'start', seq: 2, key: a },
        { type: 'failed', seq: 2, error: new Error('DB is locked') },
      ],
      fromA,
    );
    const towardB = run([{ type: 'drop' }, { type: 'start', seq: 3, key: b }], fromA);
    const failedB = run([{ type: 'failed', seq: 3, error: new Error('DB is locked') }], towardB);
    const none = { answered: false, isFresh: false };
    const cases = [
      ['nothing read, first frame', initialCommandState(), a, true, { data: null, error: null, isLoading: true, ...none }],
      ['nothing read, waiting for reload', initialCommandState(), a, false, { data: null, error: null, isLoading: false, ...none }],
      ['answered', fromA, a, true, { data: ['4a row'], error: null, isLoading: false, answered: true, isFresh: true }],
      [
        'read again and failed: the data stays',
        failedAgain,
        a,
        true,
        { data: ['4a row'], error: 'DB is locked', isLoading: false, answered: true, isFresh: false },
      ],
      ['new key, read not started', fromA, b, true, { data: [], error: null, isLoading: true, ...none }],
      ['new key, read under way', towardB, b, true, { data: [], error: null, isLoading: true, ...none }],
      ['new key, read failed', failedB, b, true, { data: [], error: 'DB is locked', isLoading: false, ...none }],
      ['new key, a local change', run([{ type: 'set', key: b, update: (l) => [...l, 'typed'] }], towardB), b, true, { data: ['typed'], answered: true }],
    ];
    for (const [what, state, key, enabled, shown] of cases) expect(commandView(state, key, enabled), what).toMatchObject(shown);
  });

  it('a form takes input only once its own read has answered, and saves what it read with what the user changed', () => {
    const k = keyText(['summary', 'c1']);
    const stored = { conclusions: 'stored', dynamics: 'better', notes: '' };
    const statuses = [
      ['first frame', initialCommandState(), 'loading'],
      ['read under way', run([{ type: 'start', seq: 1, key: k }], initialCommandState()), 'loading'],
      [
        'read failed',
        run(
          [
            { type: 'start', seq: 1, key: k },
            { type: 'failed', seq: 1, error: new Error('disk I/O error') },
          ],
          initialCommandState(),
        ),
        'failed',
      ],
      [
        'retry under way',
        run(
          [
            { type: 'start', seq: 1, key: k },
            { type: 'failed', seq: 1, error: 'x' },
            { type: 'start', seq: 2, key: k },
          ],
          initialCommandState(),
        ),
        'loading',
      ],
      [
        'answered',
        run(
          [
            { type: 'start', seq: 1, key: k },
            { type: 'done', seq: 1, data: stored },
          ],
          initialCommandState(),
        ),
        'ready',
      ],
      [
        'answered, read again and failed',
        run(
          [
            { type: 'start', seq: 1, key: k },
            { type: 'done', seq: 1, data: stored },
            { type: 'start', seq: 2, key: k },
            { type: 'failed', seq: 2, error: 'x' },
          ],
          initialCommandState(),
        ),
        'ready',
      ],
    ];
    for (const [what, state, status] of statuses) expect(recordStatus(commandView(state, k)), what).toBe(status);

    expect(recordWithEdits(null, { notes: 'typed' })).toBe(null);
    const edits = editsOf(stored, { ...stored, notes: 'typed' });
    expect(edits).toEqual({ notes: 'typed' });
    expect(recordWithEdits(stored, edits)).toEqual({ conclusions: 'stored', dynamics: 'better', notes: 'typed' });
    // A read that answers again, for instance after another window's save, keeps the typed field.
    expect(recordWithEdits({ ...stored, dynamics: 'newer' }, edits)).toEqual({ conclusions: 'stored', dynamics: 'newer', notes: 'typed' });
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

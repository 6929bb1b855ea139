// @vitest-environment happy-dom
// A new journal entry whose save is still under way when the user opens a
// new entry or an older one: the save's answer must not bind that other
// entry's editor to the entry saved, or its next save writes over it.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { button, installBridge, mountScreen, releaseHeld, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';
import { newWorkEntry } from '../../common/workload/workEntries.js';
import SchoolWorkload from './SchoolWorkload.jsx';

// Every field the back end lists, as it lists them.
const OLDER = {
  ...newWorkEntry(),
  entry_id: 'we-old',
  work_date: '2026-12-01',
  minutes_actual: 30,
  activity_kind: 'consultation',
  title: 'Older entry',
  notes: '',
};

function installWorkloadBridge() {
  const entries = [{ ...OLDER }];
  const held = [];
  const writes = [];
  const handlers = {
    db_list_work_entries: () => entries.map((e) => ({ ...e })),
    db_add_work_entry: (args) =>
      new Promise((done) =>
        held.push(() => {
          entries.unshift({
            entry_id: args.entryId,
            work_date: args.workDate,
            minutes_actual: args.minutesActual,
            activity_kind: args.activityKind,
            title: args.title,
          });
          writes.push(['add', args.entryId, args.title]);
          done(null);
        }),
      ),
    db_update_work_entry: ({ entryId, payload }) => {
      writes.push(['update', entryId, payload.title]);
      return null;
    },
  };
  installBridge(handlers);
  return { entries, held, writes };
}

const titleField = (c) => [...c.querySelectorAll('.workload-form input')].find((i) => i.type === 'text');
const typeTitle = (c, value) => type(titleField(c), value);

describe('a journal entry saved while the user went on to another', () => {
  afterEach(unmountScreen);

  it.each([
    ['a new entry', (c) => button(c, /\+ Запись/), (first) => ['add', expect.not.stringMatching(`^${first}$`), 'Second']],
    ['an older entry', (c) => button(c, /Older entry/), () => ['update', 'we-old', 'Second']],
  ])('keeps the first stored and leaves %s to its own save', async (_, next, secondWrite) => {
    const b = installWorkloadBridge();
    const c = await mountScreen(SchoolWorkload, { orgName: 'Школа', specialistName: 'Специалист' });
    await settle();

    await act(async () => button(c, /\+ Запись/).click());
    await act(async () => typeTitle(c, 'First'));
    await act(async () => c.querySelector('.workload-form').requestSubmit());
    await settle();
    expect(b.held).toHaveLength(1);

    await act(async () => next(c).click());
    await settle();
    await act(async () => b.held.shift()());
    await settle();

    await act(async () => typeTitle(c, 'Second'));
    await act(async () => c.querySelector('.workload-form').requestSubmit());
    await settle();
    await releaseHeld(b.held);
    const [first, second] = b.writes;
    expect(first).toEqual(['add', expect.any(String), 'First']);
    expect(second).toEqual(secondWrite(first[1]));
  });
});

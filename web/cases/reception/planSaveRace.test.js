// @vitest-environment happy-dom
// The consultation plan under a saved commercial card, typed by hand and
// stored in the case: what is typed while a save is on its way stays in the
// field, and so is what is typed when the case's visits change and its
// context is read again; a save that failed shows no success line of an
// earlier one.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';
import { sessionRecordsKey } from '../../common/cases/api.js';
import { invalidate } from '../../common/useCommand.jsx';
import ReceptionJournal from './ReceptionJournal.jsx';

const PRIMARY = {
  record_id: 'r0',
  case_id: 'case-1',
  session_no: 0,
  content_json: JSON.stringify({ primaryDescription: 'тревога' }),
  recorded_at: '1700000000',
};

function installPlanBridge() {
  let stored = '{}';
  const records = [{ ...PRIMARY }];
  const held = [];
  const plan = { hold: false, fail: false };
  const handlers = {
    db_list_session_records: () => records.map((r) => ({ ...r })),
    db_get_case_artifacts: () => stored,
    db_update_case_artifacts: ({ payload }) => {
      const write = () => {
        if (plan.fail) throw new Error('DB is locked');
        stored = payload.case_artifacts_json;
        return null;
      };
      if (!plan.hold) return write();
      return new Promise((done, fail) =>
        held.push(() => {
          try {
            done(write());
          } catch (e) {
            fail(e);
          }
        }),
      );
    },
  };
  installBridge(handlers, emptyLists);
  return { held, plan, records, stored: () => stored };
}

const planField = (c) => c.querySelector('.architect-manual-field textarea');

async function mount() {
  const c = await mountScreen(ReceptionJournal, { caseId: 'case-1', primaryOnly: true, commercial: true, terminalUserId: 'u' });
  await settle();
  await settle();
  return c;
}

describe('the consultation plan typed by hand', () => {
  afterEach(unmountScreen);

  it('keeps what was typed while its save was on its way', async () => {
    const b = installPlanBridge();
    const c = await mount();
    await act(async () => type(planField(c), 'Plan: first meeting'));
    b.plan.hold = true;
    await act(async () => button(c, /Сохранить план/).click());
    await settle();
    expect(b.held).toHaveLength(1);

    await act(async () => type(planField(c), 'Plan: first meeting, then the parents'));
    await act(async () => b.held.shift()());
    await settle();

    expect(planField(c).value).toBe('Plan: first meeting, then the parents');
  });

  it('keeps what was typed when a visit is added and the case is read again', async () => {
    const b = installPlanBridge();
    const c = await mount();
    await act(async () => type(planField(c), 'Plan: first meeting, then the school'));

    // A follow-up visit saved on the case's visit form.
    b.records.push({ ...PRIMARY, record_id: 'r1', session_no: 1, recorded_at: '1700000500' });
    await act(async () => invalidate(sessionRecordsKey('case-1')));
    await settle();
    await settle();

    expect(planField(c).value).toBe('Plan: first meeting, then the school');
  });

  it('shows no success line of an earlier save beside a failed one', async () => {
    const b = installPlanBridge();
    const c = await mount();
    await act(async () => type(planField(c), 'Plan one'));
    await act(async () => button(c, /Сохранить план/).click());
    await settle();
    expect(c.textContent).toContain('План консультации сохранён в деле.');

    b.plan.fail = true;
    await act(async () => type(planField(c), 'Plan two'));
    await act(async () => button(c, /Сохранить план/).click());
    await settle();

    expect(c.textContent).toContain('DB is locked');
    expect(c.textContent).not.toContain('План консультации сохранён в деле.');
  });
});

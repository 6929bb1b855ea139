// @vitest-environment happy-dom
// The month's line and the empty-journal line speak of a list that has been
// read: a failed read or a tab still being read is no empty month.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';
import SchoolWorkload from './SchoolWorkload.jsx';

const ENTRY = { entry_id: 'we-1', work_date: '2026-12-01', minutes_actual: 40, activity_kind: 'consultation', title: 'Stored entry', notes: '' };

const summary = (c) => c.querySelector('.workload-summary').textContent;

async function mount(list) {
  installBridge({ db_list_work_entries: list });
  const c = await mountScreen(SchoolWorkload, { orgName: 'Школа', specialistName: 'Специалист' });
  await settle();
  return c;
}

describe('the workload month line while the journal is not read', () => {
  afterEach(unmountScreen);

  it('claims no empty month when the read failed', async () => {
    const c = await mount(() => {
      throw new Error('DB is locked');
    });
    expect(c.textContent).toMatch(/locked|заблокирован/i);
    expect(summary(c)).not.toMatch(/0 записей/);
    expect(c.textContent).not.toMatch(/записей нет/);
  });

  it('counts no entries for a tab whose read is under way', async () => {
    let hold = false;
    const c = await mount(() => (hold ? new Promise(() => {}) : [{ ...ENTRY }]));
    expect(summary(c)).toMatch(/1 записей · 40 мин/);
    hold = true;
    const tab = [...c.querySelectorAll('[role="tab"]')].find((t) => /4Б/.test(t.textContent));
    await act(async () => tab.click());
    await settle();
    expect(c.textContent).toMatch(/Загрузка…/);
    expect(summary(c)).not.toMatch(/0 записей/);
  });
});

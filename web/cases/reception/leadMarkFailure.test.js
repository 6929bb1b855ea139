// @vitest-environment happy-dom
// A website lead chosen for an unsaved commercial card is linked to the case
// at once, its mark written into the case's artifacts: when that write
// fails, the card says so rather than showing the lead as linked.
import { act } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';
import ReceptionJournal from './ReceptionJournal.jsx';

const LEAD = { id: 'lead-1', name: 'Анна', contact: '+7 900 000-00-00', status: 'new', intake_json: JSON.stringify({ summary_bullets: ['тревога'] }) };

function choose(select, value) {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(select), 'value').set.call(select, value);
  select.dispatchEvent(new Event('change', { bubbles: true }));
}

describe('a lead linked to a card whose mark cannot be written', () => {
  afterEach(unmountScreen);

  it.each([
    ['chosen from the list', (c) => act(async () => choose(c.querySelector('.lead-banner select'), LEAD.id))],
    [
      'filled into the card',
      async (c) => {
        await act(async () => choose(c.querySelector('.lead-banner select'), LEAD.id));
        await settle();
        await act(async () => button(c, /Заполнить из заявки|Fill from/).click());
      },
    ],
  ])('shows the failure on the card’s line when %s', async (_, link) => {
    let refuse = true;
    let stored = '{}';
    installBridge(
      {
        inbox_list_leads: () => [{ ...LEAD }],
        db_get_case_artifacts: () => stored,
        db_update_case_artifacts: ({ payload }) => {
          if (refuse) throw new Error('disk I/O error');
          stored = payload.case_artifacts_json;
          return null;
        },
      },
      emptyLists,
    );
    const c = await mountScreen(ReceptionJournal, { caseId: 'case-1', primaryOnly: true, commercial: true, terminalUserId: 'u' });
    await settle();
    await settle();
    await link(c);
    await settle();
    expect(JSON.parse(stored).ruvo_lead).toBeUndefined();
    expect(c.querySelector('.reception-actions .error')?.textContent ?? '').toContain('disk I/O error');

    refuse = false;
    await act(async () => choose(c.querySelector('.lead-banner select'), ''));
    await act(async () => choose(c.querySelector('.lead-banner select'), LEAD.id));
    await settle();
    expect(JSON.parse(stored).ruvo_lead.lead_id).toBe(LEAD.id);
  });
});

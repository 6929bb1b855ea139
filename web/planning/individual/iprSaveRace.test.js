// @vitest-environment happy-dom
// A plan whose save is still under way when the user goes back to the
// journal and opens another plan of the person: the save's stored artifacts
// must not become the working copies of that other plan, or its next save
// writes the first plan's content into it.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import IprScreen from './IprScreen.jsx';

const plan = (id, title, artifacts) => ({
  id,
  case_id: 'c1',
  title,
  status: 'draft',
  description: '',
  plan_text: '',
  report_text: '',
  audience_json: '{}',
  session_tags_json: '{}',
  artifacts_json: JSON.stringify(artifacts),
  created_at: id === 'p1' ? '2026-01-02' : '2026-01-01',
});

describe('an IPR plan saved while the user opened another', () => {
  afterEach(unmountScreen);

  it("keeps the other plan's own content in its next save", async () => {
    const plans = [plan('p1', 'First plan', { first_only: 'of the first plan' }), plan('p2', 'Second plan', {})];
    const held = [];
    const writes = [];
    installBridge(
      {
        db_list_iprs: () => plans.map((p) => ({ ...p })),
        db_update_ipr: ({ iprId, payload }) => {
          writes.push([iprId, JSON.parse(payload.artifacts_json ?? '{}')]);
          if (iprId !== 'p1') return null;
          return new Promise((done) => held.push(() => done(null)));
        },
      },
      emptyLists,
    );
    const c = await mountScreen(IprScreen, { cfg: { registry_enabled: true }, registrySubjectId: 'c1', terminalUserId: 'u' });
    await settle();

    await act(async () => button(c, /^First plan$/).click());
    await settle();
    await act(async () => button(c, /^Save IEP$/).click());
    await settle();
    expect(held).toHaveLength(1);

    await act(async () => button(c, /To list/).click());
    await act(async () => button(c, /^Second plan$/).click());
    await settle();
    await act(async () => held.shift()());
    await settle();
    await act(async () => button(c, /^Save IEP$/).click());
    await settle();

    expect(writes.map(([id]) => id)).toEqual(['p1', 'p2']);
    expect(writes[1][1]).not.toHaveProperty('first_only');
  });
});

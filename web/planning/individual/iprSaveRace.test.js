// @vitest-environment happy-dom
// Answers that come once the user has gone on: a plan's save answered after
// another plan of the person was opened must not give that plan the first
// one's artifacts (its next save would write them into it), and a new plan
// answered after another person was chosen opens nothing over that
// person's journal.
import { act, createElement, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, unmountScreen } from '../../common/testing/screenHarness.js';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import IprScreen from './IprScreen.jsx';

const plan = (id, title, artifacts, caseId = 'c1') => ({
  id,
  case_id: caseId,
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

// The screen with the workspace's choice of person around it.
function WithPersonChoice() {
  const [subject, setSubject] = useState('c1');
  return createElement(IprScreen, { cfg: { registry_enabled: true }, registrySubjectId: subject, onRegistrySubjectSelect: setSubject, terminalUserId: 'u' });
}

describe('a new IPR plan answered after another person was chosen', () => {
  afterEach(unmountScreen);

  it("shows that person's journal", async () => {
    const plans = { c1: [], c2: [plan('q1', 'Plan of the second', {}, 'c2')] };
    const held = [];
    installBridge(
      {
        db_list_registry_subjects: () => [
          ['c1', '2026-01-01', '2026-01-01', null, 'Anna First', 10, '4A', ''],
          ['c2', '2026-01-01', '2026-01-01', null, 'Boris Second', 11, '5B', ''],
        ],
        db_list_iprs: ({ caseId }) => plans[caseId].map((p) => ({ ...p })),
        db_create_ipr: ({ payload }) =>
          new Promise((done) =>
            held.push(() => {
              plans[payload.case_id].push(plan('p-new', 'New one', {}, payload.case_id));
              done('p-new');
            }),
          ),
      },
      emptyLists,
    );
    const c = await mountScreen(WithPersonChoice, {});
    await settle();

    await act(async () => button(c, /^New Plan$/).click());
    await settle();
    expect(held).toHaveLength(1);
    await act(async () => button(c, /Back to list/).click());
    await settle();
    await act(async () => button(c, /Boris Second/).click());
    await settle();
    expect(button(c, /^Plan of the second$/)).toBeDefined();
    await act(async () => held.shift()());
    await settle();

    expect(button(c, /^Plan of the second$/)).toBeDefined();
  });
});

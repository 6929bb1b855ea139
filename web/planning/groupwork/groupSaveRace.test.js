// @vitest-environment happy-dom
// A plan whose save is still under way when the user goes back to the list
// and opens another plan or starts a new one: the save's answer must not bind
// that other plan's editor to the plan saved, or its next save writes over it.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import GroupWorkScreen from './GroupWorkScreen.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const row = (id, title) => ({
  session_id: id,
  title,
  session_date: '2026-03-01',
  duration_minutes: 45,
  theme: '',
  notes: '',
  plan_text: '',
  report_text: '',
  audience_json: '{}',
  prevention_link: '',
  prevention_work_types_json: '{}',
  session_tags_json: '{}',
  artifacts_json: '{}',
  created_at: id === 'gs-a' ? '2026-01-02' : '2026-01-01',
});

function installBridge() {
  const sessions = [row('gs-a', 'Plan A'), row('gs-b', 'Plan B')];
  const held = [];
  const writes = [];
  let holdNext = true;
  const handlers = {
    db_list_group_sessions: () => sessions.map((s) => ({ ...s })),
    db_add_group_session: (args) => {
      writes.push(['add', args.sessionId, args.title]);
      sessions.push({ ...row(args.sessionId, args.title) });
      return null;
    },
    db_update_group_session: ({ sessionId, payload }) => {
      const apply = () => {
        writes.push(['update', sessionId, payload.title]);
        const s = sessions.find((x) => x.session_id === sessionId);
        if (s) Object.assign(s, payload);
        return null;
      };
      if (!holdNext) return apply();
      holdNext = false;
      return new Promise((done) => held.push(() => done(apply())));
    },
  };
  globalThis.window.webkit = { messageHandlers: { kovrel: { postMessage: ({ cmd, args }) => (handlers[cmd] ? handlers[cmd](args) : null) } } };
  return { held, writes };
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const button = (c, re) => [...c.querySelectorAll('button')].find((b) => re.test(b.textContent));

function typeTitle(c, value) {
  const input = c.querySelector('.gw-passport input[type="text"]');
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(input), 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('a group plan saved while the user went on to another', () => {
  let root;
  afterEach(async () => {
    await act(async () => root?.unmount());
    delete globalThis.window.webkit;
  });

  it('writes the plan opened meanwhile under its own id, not over the plan saved', async () => {
    const b = installBridge();
    const c = document.createElement('div');
    document.body.appendChild(c);
    root = createRoot(c);
    await act(async () => root.render(createElement(GroupWorkScreen, { terminalUserId: 'u', cfg: { org_type: 'school' } })));
    await settle();

    await act(async () => button(c, /^Plan A$/).click());
    await act(async () => typeTitle(c, 'Plan A edited'));
    await act(async () => button(c, /^(Сохранить изменения|Save changes)$/).click());
    await settle();
    expect(b.held).toHaveLength(1);

    // While A's save is on its way: back to the list, open B.
    await act(async () => button(c, /К списку|Back to list/).click());
    await act(async () => button(c, /^Plan B$/).click());
    await settle();
    await act(async () => b.held.shift()());
    await settle();

    await act(async () => typeTitle(c, 'Plan B edited'));
    await act(async () => button(c, /^(Сохранить изменения|Save changes|Сохранить|Save)$/).click());
    await settle();

    expect(b.writes).toEqual([
      ['update', 'gs-a', 'Plan A edited'],
      ['update', 'gs-b', 'Plan B edited'],
    ]);
  });
});

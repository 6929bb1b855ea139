// @vitest-environment happy-dom
// A plan whose save is still under way when the user goes back to the list
// and opens another plan or starts a new one: the save's answer must not bind
// that other plan's editor to the plan saved, or its next save writes over it.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import GroupWorkScreen from './GroupWorkScreen.jsx';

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

function installGroupBridge() {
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
  installBridge(handlers);
  return { held, writes };
}

const typeTitle = (c, value) => type(c.querySelector('.gw-passport input[type="text"]'), value);

describe('a group plan saved while the user went on to another', () => {
  afterEach(unmountScreen);

  it('writes the plan opened meanwhile under its own id, not over the plan saved', async () => {
    const b = installGroupBridge();
    const c = await mountScreen(GroupWorkScreen, { terminalUserId: 'u', cfg: { org_type: 'school' } });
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

describe('a new group plan whose save fails after the user went on to another', () => {
  afterEach(unmountScreen);

  it('leaves the plan opened meanwhile on its own id', async () => {
    const sessions = [row('gs-b', 'Plan B')];
    const held = [];
    const writes = [];
    let failNext = true;
    installBridge({
      db_list_group_sessions: () => sessions.map((s) => ({ ...s })),
      db_add_group_session: (args) => {
        writes.push(['add', args.sessionId, args.title]);
        sessions.push(row(args.sessionId, args.title));
        return null;
      },
      // The insert's follow-up fails once, when released: the new plan stands with its base fields.
      db_update_group_session: ({ sessionId, payload }) => {
        if (!failNext) {
          writes.push(['update', sessionId, payload.title]);
          return null;
        }
        failNext = false;
        return new Promise((_, fail) => held.push(() => fail(new Error('DB is locked'))));
      },
    });
    const c = await mountScreen(GroupWorkScreen, { terminalUserId: 'u', cfg: { org_type: 'school' } });
    await settle();

    await act(async () => button(c, /Создать план|Create plan/).click());
    await act(async () => typeTitle(c, 'Plan N'));
    await act(async () => button(c, /^(Сохранить|Save)$/).click());
    await settle();
    expect(held).toHaveLength(1);
    const newId = writes[0][1];

    await act(async () => button(c, /К списку|Back to list/).click());
    await act(async () => button(c, /^Plan B$/).click());
    await settle();
    await act(async () => held.shift()());
    await settle();
    expect(c.textContent).not.toContain('DB is locked');

    await act(async () => typeTitle(c, 'Plan B edited'));
    await act(async () => button(c, /^(Сохранить изменения|Save changes)$/).click());
    await settle();

    expect(writes).toEqual([
      ['add', newId, 'Plan N'],
      ['update', 'gs-b', 'Plan B edited'],
    ]);
  });
});

describe('a group plan reopened right after its save', () => {
  afterEach(unmountScreen);

  it('says "saved" only once the list holds the stored plan', async () => {
    const sessions = [row('gs-a', 'Plan A')];
    const heldReads = [];
    let holdReads = false;
    installBridge({
      db_list_group_sessions: () => {
        const answer = () => sessions.map((s) => ({ ...s }));
        return holdReads ? new Promise((done) => heldReads.push(() => done(answer()))) : answer();
      },
      db_update_group_session: ({ sessionId, payload }) => {
        Object.assign(
          sessions.find((x) => x.session_id === sessionId),
          payload,
        );
        return null;
      },
    });
    const c = await mountScreen(GroupWorkScreen, { terminalUserId: 'u', cfg: { org_type: 'school' } });
    await settle();
    await act(async () => button(c, /^Plan A$/).click());
    await act(async () => typeTitle(c, 'Plan A renamed'));
    holdReads = true;
    await act(async () => button(c, /^(Сохранить изменения|Save changes)$/).click());
    await settle();
    expect(c.textContent).not.toMatch(/План сохранён\.|Plan saved\./);

    holdReads = false;
    await act(async () => heldReads.shift()());
    await settle();
    expect(c.textContent).toMatch(/План сохранён\.|Plan saved\./);
    await act(async () => button(c, /К списку|Back to list/).click());
    await act(async () => button(c, /^Plan A renamed$/).click());
    await settle();
    expect(c.querySelector('.gw-passport input[type="text"]').value).toBe('Plan A renamed');
  });
});

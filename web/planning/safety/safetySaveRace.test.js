// @vitest-environment happy-dom
// A programme whose save is still under way when the user goes back to the
// journal and opens another: the save's answer tells of its own programme,
// and leaves the one now shown a stored programme that its save updates.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';

vi.mock('../../common/cases/aipanel/AiSectionPanel.jsx', () => ({ default: () => null }));

import SafeEnvironmentScreen from './SafeEnvironmentScreen.jsx';
import { newProgramForm } from './program.js';

const row = (id, title) => ({ ...newProgramForm(id), title });

const typeTitle = (c, value) => type(c.querySelector('.planning-row input[type="text"]'), value);

describe('a programme saved while the user went on to another', () => {
  afterEach(unmountScreen);

  it.each([
    ['went through', () => null],
    ['failed', () => Promise.reject(new Error('DB is locked'))],
  ])('whose save %s says nothing on the other and leaves it stored', async (_name, answer) => {
    const programs = [row('op-a', 'Program A'), row('op-b', 'Program B')];
    const held = [];
    const writes = [];
    installBridge({
      db_list_organization_programs: () => programs.map((p) => ({ ...p })),
      db_add_organization_program: (args) => {
        writes.push(['add', args.programId, args.title]);
        return null;
      },
      db_update_organization_program: ({ programId, payload }) => {
        writes.push(['update', programId, payload.title]);
        if (programId !== 'op-a') return null;
        return new Promise((done) => held.push(() => done(answer())));
      },
    });
    const c = await mountScreen(SafeEnvironmentScreen, { terminalUserId: 'u' });
    await settle();

    await act(async () => button(c, /Program A/).click());
    await act(async () => typeTitle(c, 'Program A edited'));
    await act(async () => button(c, /Сохранить карту/).click());
    await settle();
    expect(held).toHaveLength(1);

    await act(async () => button(c, /К списку/).click());
    await settle();
    await act(async () => button(c, /Program B/).click());
    await act(async () => held.shift()());
    await settle();

    expect(c.querySelector('h2').textContent).toBe('Программа безопасности');
    expect(c.textContent).not.toMatch(/Сохранено успешно\.|DB is locked/);
    await act(async () => typeTitle(c, 'Program B edited'));
    await act(async () => button(c, /Сохранить карту/).click());
    await settle();
    expect(writes).toEqual([
      ['update', 'op-a', 'Program A edited'],
      ['update', 'op-b', 'Program B edited'],
    ]);
  });
});

// @vitest-environment happy-dom
// A session whose save is still under way when the user closes its dialog
// and opens another: the answer of the first save neither closes the dialog
// now open (and what is typed there) nor puts its failure in it.
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { button, emptyLists, installBridge, mountScreen, settle, type, unmountScreen } from '../../common/testing/screenHarness.js';
import CalendarScreen from './CalendarScreen.jsx';

const nameField = (c) => c.querySelector('.calendar-dialog input[type="text"]');

describe('a session saved while the user opened another dialog', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    return unmountScreen();
  });

  it.each([
    ['went through', () => null],
    ['failed', () => Promise.reject(new Error('DB is locked'))],
  ])('whose save %s leaves the dialog open now as it is', async (_name, answer) => {
    // The screen logs the failure it shows.
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const held = [];
    installBridge({ db_save_calendar_slot: () => new Promise((done) => held.push(() => done(answer()))) }, emptyLists);
    const c = await mountScreen(CalendarScreen, { cfg: { terminal_user_id: 'u' } });
    await settle();

    await act(async () => button(c, /\+ Запись|\+ Appointment/).click());
    await act(async () => type(nameField(c), 'Anna Smirnova'));
    await act(async () => c.querySelector('.calendar-dialog').requestSubmit());
    await settle();
    expect(held).toHaveLength(1);

    await act(async () => button(c, /^Отмена$/).click());
    await act(async () => button(c, /\+ Запись|\+ Appointment/).click());
    await act(async () => type(nameField(c), 'Boris Orlov'));
    await act(async () => held.shift()());
    await settle();

    expect(nameField(c)?.value).toBe('Boris Orlov');
    expect(c.textContent).not.toContain('DB is locked');
  });
});

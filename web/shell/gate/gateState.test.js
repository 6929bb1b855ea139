import { describe, expect, it } from 'vitest';
import { CHECK_FAILED, gateReducer, initialGateState } from './gateState.js';

const anna = { slug: 'a', display_name: 'A', is_initialized: true };
const boris = { slug: 'b', display_name: 'B', is_initialized: false };
const listedWith = (profiles) => initialGateState({ list: profiles }, true);
const run = (state, ...actions) => actions.reduce(gateReducer, state);

describe('profile gate state', () => {
  it('waits for the list unless the page brought it', () => {
    expect(initialGateState(null, true)).toMatchObject({ phase: 'loading', listed: false, profiles: [] });
    expect(listedWith([anna, boris])).toMatchObject({ phase: 'login', selected: anna, listed: true });
  });

  it('a new choice clears what was typed for the last one and asks again, even for the same profile', () => {
    const typed = run(listedWith([anna, boris]), { type: 'field', name: 'password', value: 'secret-one' }, { type: 'failed', message: 'x' });
    const once = gateReducer(typed, { type: 'select', entry: anna });
    expect(once).toMatchObject({ phase: 'loading', password: '', repeat: '', message: null, choice: { n: 1 } });
    expect(gateReducer(once, { type: 'select', entry: anna }).choice.n).toBe(2);
  });

  it('takes the checked state of the chosen profile, or says the check failed', () => {
    const asked = gateReducer(listedWith([anna, boris]), { type: 'select', entry: boris });
    const known = gateReducer(asked, { type: 'checked', answer: { entry: { ...boris, is_initialized: true } } });
    expect(known).toMatchObject({ phase: 'login', selected: { slug: 'b', is_initialized: true } });
    expect(known.profiles[1].is_initialized).toBe(true);
    const failed = gateReducer(asked, { type: 'checked', answer: { entry: boris, failed: true } });
    expect(failed).toMatchObject({ phase: 'register', message: CHECK_FAILED });
  });

  it('a created profile joins the list and is chosen; removing the last asks for a new one', () => {
    const created = run(
      initialGateState({ list: [] }, true),
      { type: 'field', name: 'newName', value: 'B' },
      { type: 'started' },
      { type: 'created', entry: boris },
    );
    expect(created).toMatchObject({ profiles: [boris], selected: boris, newName: '', busy: false, phase: 'loading' });
    const removed = run(created, { type: 'started' }, { type: 'removed', slug: 'b' });
    expect(removed).toMatchObject({ profiles: [], selected: null, phase: 'profile-required', busy: false });
    expect(run(listedWith([anna, boris]), { type: 'removed', slug: 'a' })).toMatchObject({ selected: boris, phase: 'loading' });
  });
});

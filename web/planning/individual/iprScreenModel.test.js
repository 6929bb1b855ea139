import { describe, expect, it } from 'vitest';
import {
  cardEditorReducer,
  documentSubjectName,
  answerFor,
  initialCardEditorState,
  initialIprScreenState,
  iprScreenReducer,
  followingTheRead,
  isBusy,
  nextSelection,
  outgoingNames,
  selectedPlanOf,
  taggedRead,
} from './iprScreenModel.js';

const plan = (id, over = {}) => ({ id, title: `Plan ${id}`, status: 'draft', artifacts_json: '{}', ...over });
const run = (actions, state = initialIprScreenState()) => actions.reduce(iprScreenReducer, state);

describe('IPR screen state', () => {
  // A save reads the plans again; the copies follow in two steps (the list
  // taken, then the copies of the selected plan). Typing is refused until both
  // have happened, so that it is not replaced by them.
  it('follows a read of the plans until the working copies are taken from it', () => {
    const before = [plan(1, { artifacts_json: '{"a":1}' })];
    const opened = run([
      { type: 'plansRead', rows: before },
      { type: 'open', planId: 1 },
      { type: 'workingFrom', plan: before[0] },
    ]);
    expect(followingTheRead(opened, before)).toBe(false);
    const after = [plan(1, { artifacts_json: '{"a":2}' })];
    expect(followingTheRead(opened, after)).toBe(true);
    const listed = run([{ type: 'plansRead', rows: after }], opened);
    expect(followingTheRead(listed, after)).toBe(true);
    expect(followingTheRead(run([{ type: 'workingFrom', plan: after[0] }], listed), after)).toBe(false);
    expect(followingTheRead(initialIprScreenState(), undefined)).toBe(false);
  });

  it.each([
    [
      'a read keeps a listed selection',
      [
        { type: 'open', planId: 'p2' },
        { type: 'plansRead', rows: [plan('p1'), plan('p2')] },
      ],
      { selectedPlanId: 'p2', editorOpen: true },
    ],
    [
      'a read drops a selection no longer listed',
      [
        { type: 'open', planId: 'p9' },
        { type: 'plansRead', rows: [plan('p1')] },
      ],
      { selectedPlanId: null },
    ],
    ['an answer that is not a list reads as no plans', [{ type: 'plansRead', rows: null }], { plans: [] }],
    ['a new plan is opened', [{ type: 'created', planId: 'p3' }], { selectedPlanId: 'p3', editorOpen: true }],
    [
      'opening a plan clears the error and the export line',
      [
        { type: 'error', error: 'x' },
        { type: 'exported', path: '/f.docx' },
        { type: 'open', planId: 'p1' },
      ],
      { error: null, exported: null },
    ],
    [
      'closing clears the error and the export line',
      [{ type: 'open', planId: 'p1' }, { type: 'error', error: 'x' }, { type: 'close' }],
      { editorOpen: false, error: null, exported: null },
    ],
    ['a new export clears the last one', [{ type: 'exported', path: '/f.docx' }, { type: 'exportStarted' }], { exported: null }],
    ['the demo switch toggles', [{ type: 'toggleDemo' }, { type: 'toggleDemo' }, { type: 'toggleDemo' }], { showDemo: true }],
    [
      'orders are kept',
      [
        { type: 'subjectOrder', value: 'name_desc' },
        { type: 'planOrder', value: 'title_asc' },
      ],
      { subjectOrder: 'name_desc', planOrder: 'title_asc' },
    ],
  ])('%s', (_name, actions, expected) => {
    expect(run(actions)).toMatchObject(expected);
  });

  it('a change of person empties the journal but keeps the orders', () => {
    const before = run([
      { type: 'plansRead', rows: [plan('p1')] },
      { type: 'open', planId: 'p1' },
      { type: 'toggleDemo' },
      { type: 'planOrder', value: 'title_asc' },
    ]);
    expect(iprScreenReducer(before, { type: 'subject' })).toMatchObject({
      plans: [],
      selectedPlanId: null,
      editorOpen: false,
      showDemo: false,
      planOrder: 'title_asc',
    });
  });

  it('is busy while any read or action runs', () => {
    const two = run([{ type: 'begin' }, { type: 'begin' }]);
    expect(isBusy(two)).toBe(true);
    expect(isBusy(iprScreenReducer(two, { type: 'end' }))).toBe(true);
    expect(isBusy(run([{ type: 'end' }, { type: 'end' }], two))).toBe(false);
  });

  it('takes the working copies from the selected plan and keeps edits and saved artifacts', () => {
    const stored = plan('p1', { artifacts_json: JSON.stringify({ contact_sed: { demographics: { school: 'A' } } }) });
    let s = run([
      { type: 'plansRead', rows: [stored] },
      { type: 'open', planId: 'p1' },
    ]);
    expect(selectedPlanOf(s)).toBe(stored);
    s = iprScreenReducer(s, { type: 'workingFrom', plan: selectedPlanOf(s) });
    expect(s.working.card).toEqual({ demographics: { school: 'A' } });
    s = iprScreenReducer(s, { type: 'card', card: { demographics: { school: 'B' } } });
    s = iprScreenReducer(s, { type: 'saved', planId: 'p1', artifacts: { kept: true } });
    expect(s.working.card).toEqual({ demographics: { school: 'B' } });
    expect(s.working.artifacts).toEqual({ kept: true });
    // The answer of a save of another plan, opened before this one.
    expect(iprScreenReducer(s, { type: 'saved', planId: 'p0', artifacts: { other: true } }).working.artifacts).toEqual({ kept: true });
    expect(iprScreenReducer(s, { type: 'workingFrom', plan: null }).working.card).toEqual(initialIprScreenState().working.card);
  });
});

describe('reads for one person', () => {
  it('shows an answer only for the selection it was read for', async () => {
    const answer = await taggedRead(2, 'c1', async (id) => `profile of ${id}`);
    expect(answerFor(answer, 2, null)).toBe('profile of c1');
    expect(answerFor(answer, 3, null)).toBeNull();
    expect(answerFor(null, 2, 'none')).toBe('none');
  });

  it('starts a new selection on each change of the person, a return to the same one included', () => {
    const steps = [null, 'c1', 'c1', null, 'c1', 'c2'].reduce((acc, id) => [...acc, nextSelection(acc.at(-1), id)], [{ subjectId: null, count: 0 }]);
    expect(steps.map((s) => s.count)).toEqual([0, 0, 1, 1, 2, 3, 4]);
    expect(steps[2]).toBe(steps[3]);
  });

  it.each([
    [{ full_name: 'Name One' }, [{ case_id: 'c1', situation_title: 'Title' }], 'Name One'],
    [{ full_name: '' }, [{ case_id: 'c1', situation_title: 'Title' }], 'Title'],
    [null, [{ case_id: 'c2', situation_title: 'Other' }], ''],
  ])('the document names %j', (profile, subjects, expected) => {
    expect(documentSubjectName(profile, subjects, 'c1')).toBe(expected);
  });

  it('masks the person and the contact person, once each', () => {
    const names = outgoingNames({ full_name: 'Anna Petrova', contact_person: 'Anna Petrova' }, false);
    expect(names.get('Anna Petrova')).toBeDefined();
    expect([...names.values()].every((m) => !m.includes('Anna'))).toBe(true);
    expect(outgoingNames({ full_name: 'A B', contact_person: 'C D' }, true).get('C D')).not.toBe(outgoingNames({ full_name: 'A B' }, true).get('A B'));
    expect(outgoingNames(null, false).size).toBe(0);
  });
});

describe('card editor state', () => {
  it('opens on the personal file with the demographics shown, and toggles sections', () => {
    let s = initialCardEditorState();
    expect(s).toEqual({ tab: 'profile', open: { demographics: true } });
    s = [
      { type: 'toggle', id: 'family' },
      { type: 'toggle', id: 'demographics' },
      { type: 'tab', tab: 'reports' },
    ].reduce(cardEditorReducer, s);
    expect(s).toEqual({ tab: 'reports', open: { demographics: false, family: true } });
  });
});

import { describe, expect, it } from 'vitest';
import { initialVisitFormState, visitFormReducer, visitSteps } from './visitFormModel.js';

const NOW = new Date(2026, 11, 16, 10, 0);
const run = (actions, state = initialVisitFormState(NOW)) => actions.reduce(visitFormReducer, state);
const saved = () => run([{ type: 'saving' }, { type: 'saved', entryId: 'e1', message: 'Saved' }, { type: 'idle' }]);

describe('visitFormReducer', () => {
  it('keeps the error line until the note is edited, and not past a meta change', () => {
    const failed = run([{ type: 'saving' }, { type: 'saveFailed', error: 'Fill in the risk level' }]);
    expect(failed.status).toEqual({ state: 'error', message: 'Fill in the risk level' });
    expect(visitFormReducer(failed, { type: 'change', patch: { minutes: '45' } }).status.state).toBe('error');
    expect(visitFormReducer(failed, { type: 'pair', patch: { mode: 'split' } }).status.state).toBe('error');
    for (const action of [
      { type: 'draft', patch: { plan: 'x' } },
      { type: 'modality', modality: 'group' },
    ]) {
      expect(visitFormReducer(failed, action).status).toEqual({ state: 'idle', message: null });
    }
  });

  it('drops a clean field from the AI-filled marks only when it is edited', () => {
    const filled = run([{ type: 'form', form: { ...initialVisitFormState(NOW).form, aiFilledKeys: ['plan', 'observations'] } }]);
    expect(visitFormReducer(filled, { type: 'draft', patch: { plan_notes: 'a' } }).form.aiFilledKeys).toEqual(['plan', 'observations']);
    const edited = visitFormReducer(filled, { type: 'draft', patch: { plan: 'b' }, clean: 'plan' });
    expect(edited.form.aiFilledKeys).toEqual(['observations']);
    expect(edited.form.draft.plan).toBe('b');
  });

  it('shows the pair block with pair work only, keeping what was typed in it', () => {
    const pair = run([{ type: 'modality', modality: 'pair' }]);
    expect(pair.form.pairMeta).toEqual({ mode: 'joint', coParticipant: '' });
    const typed = run(
      [
        { type: 'pair', patch: { coParticipant: 'spouse' } },
        { type: 'modality', modality: 'pair' },
      ],
      pair,
    );
    expect(typed.form.pairMeta).toEqual({ mode: 'joint', coParticipant: 'spouse' });
    expect(visitFormReducer(typed, { type: 'modality', modality: 'individual' }).form.pairMeta).toBeNull();
  });

  it('saves: the status goes saving → idle, the confirmation and the saved id stay', () => {
    const s = run([{ type: 'confirm', message: 'old' }, { type: 'saving' }]);
    expect(s.status.state).toBe('saving');
    expect(s.saveOk).toBeNull();
    const done = saved();
    expect(done.status.state).toBe('idle');
    expect(done.saveOk).toBe('Saved');
    expect(done.form.savedEntryId).toBe('e1');
  });

  it("binds a save's answer only to the visit it was begun for", () => {
    const entry = { entry_id: 'e7', minutes: 50, note: '' };
    for (const moved of [
      { type: 'new', now: NOW },
      { type: 'open', entry, now: NOW },
    ]) {
      const s = run([{ type: 'saving' }, moved, { type: 'saved', entryId: 'e1', message: 'Saved' }, { type: 'idle' }]);
      expect(s.form.savedEntryId).toBe(moved.type === 'new' ? null : 'e7');
      expect(s.saveOk).toBeNull();
    }
  });

  it('lays the steps out afresh for a new or opened visit', () => {
    const entry = { entry_id: 'e7', minutes: 50, note: '' };
    const opened = run([{ type: 'open', entry, now: NOW }], saved());
    expect(opened.visitKey).toBe(1);
    expect(opened.form.savedEntryId).toBe('e7');
    expect(opened.form.minutes).toBe('50');
    expect(opened.saveOk).toBeNull();
    const fresh = visitFormReducer(opened, { type: 'new', now: NOW });
    expect(fresh.visitKey).toBe(2);
    expect(fresh.form).toEqual(initialVisitFormState(NOW).form);
  });

  it('clears an unsaved draft in place but gives a saved visit way to a new one', () => {
    const typed = run([
      { type: 'change', patch: { visitDate: '2026-12-01', minutes: '30' } },
      { type: 'modality', modality: 'pair' },
      { type: 'draft', patch: { plan: 'p' } },
      { type: 'confirm', message: 'kept' },
    ]);
    const cleared = visitFormReducer(typed, { type: 'clear', now: NOW });
    const blank = initialVisitFormState(NOW).form;
    expect(cleared.form.draft).toEqual(blank.draft);
    expect(cleared.form.minutes).toBe(blank.minutes);
    expect(cleared.form.visitDate).toBe('2026-12-01');
    expect(cleared.form.pairMeta).not.toBeNull();
    expect(cleared.saveOk).toBe('kept');
    expect(cleared.visitKey).toBe(typed.visitKey);

    const afterSave = visitFormReducer(saved(), { type: 'clear', now: NOW });
    expect(afterSave.form).toEqual(blank);
    expect(afterSave.saveOk).toBeNull();
    expect(afterSave.visitKey).toBe(1);
  });
});

describe('visitSteps', () => {
  const form = (draft = {}, more = {}) => {
    const f = initialVisitFormState(NOW).form;
    return { ...f, draft: { ...f.draft, ...draft }, ...more };
  };
  const tagged = (group) => {
    const tags = initialVisitFormState(NOW).form.sessionTags;
    return { ...tags, [group]: { ...tags[group], catalog: ['k'] } };
  };
  it.each([
    ['an empty visit', form(), { two: false, three: false, twoOpen: false }],
    ['blank text only', form({ observations: '  ', plan: '\n' }), { two: false, three: false, twoOpen: false }],
    ['draft notes open step two', form({ intervention_notes: 'n' }), { two: false, three: false, twoOpen: true }],
    ['observations', form({ observations: 'o' }), { two: true, three: false, twoOpen: true }],
    ['a format tag', form({}, { sessionTags: tagged('formats') }), { two: true, three: false, twoOpen: true }],
    ['a method tag', form({}, { sessionTags: tagged('methods') }), { two: true, three: false, twoOpen: true }],
    ['the plan', form({ plan: 'p' }), { two: false, three: true, twoOpen: false }],
    ['a report', form({}, { artifacts: { report_text: 'r' } }), { two: false, three: true, twoOpen: false }],
  ])('%s', (_, f, expected) => expect(visitSteps(f)).toEqual(expected));
});

import { describe, expect, it } from 'vitest';
import { initialReceptionState, receptionReducer } from './receptionModel.js';
import { emptyIntakeDraft } from './intakeDraft.js';
import { applyIntakeStructure, applyReasonsSuggestion, formLocks, readIntakeStructure, readSessionTags } from './receptionLogic.js';

const run = (actions, state = initialReceptionState()) => actions.reduce(receptionReducer, state);

describe('reception journal state', () => {
  it('starts loading, with the form locked and an empty draft', () => {
    const s = initialReceptionState();
    expect(s.status).toEqual({ kind: 'loading' });
    expect(formLocks(s.status)).toEqual({ fields: true, controls: true });
    expect(s.draft).toEqual(emptyIntakeDraft());
  });

  it.each([
    ['a load clears the typed draft', [{ type: 'loaded' }], { kind: 'idle' }, ''],
    ['a failed load keeps the draft and shows the reason', [{ type: 'loadFailed', message: 'нет' }], { kind: 'error', message: 'нет' }, 'текст'],
    [
      'typing clears an error line',
      [
        { type: 'failed', message: 'пусто' },
        { type: 'edited', key: 'goals', value: 'ещё' },
      ],
      { kind: 'idle' },
      'ещё',
    ],
    ['a save runs, then is saved', [{ type: 'saveStarted' }], { kind: 'saving' }, 'текст'],
    [
      'a saved record reloads the list and clears the draft',
      [{ type: 'saveStarted' }, { type: 'loadStarted' }, { type: 'loaded' }, { type: 'saved' }],
      { kind: 'saved' },
      '',
    ],
  ])('%s', (_name, actions, status, goals) => {
    const typed = run([{ type: 'loaded' }, { type: 'edited', key: 'goals', value: 'текст' }]);
    const s = run(actions, typed);
    expect(s.status).toEqual(status);
    expect(s.draft.goals).toBe(goals);
  });

  it('keeps one busy flag per AI action and clears it on either outcome', () => {
    let s = run([{ type: 'loaded' }, { type: 'failed', message: 'x' }, { type: 'aiStarted', block: 'riskNotes' }]);
    expect(s.busy).toEqual({ riskNotes: true });
    expect(s.status).toEqual({ kind: 'idle' });
    s = run([{ type: 'aiStarted', block: 'reasons' }], s);
    const draft = { ...s.draft, riskNotes: 'итог' };
    const done = run([{ type: 'aiDone', block: 'riskNotes', draft, notice: 'готово' }], s);
    expect(done.busy).toEqual({ riskNotes: false, reasons: true });
    expect(done.draft.riskNotes).toBe('итог');
    expect(done.aiNotice).toBe('готово');
    const failed = run([{ type: 'aiFailed', block: 'reasons', message: 'сбой' }], done);
    expect(failed.busy.reasons).toBe(false);
    expect(failed.status).toEqual({ kind: 'error', message: 'сбой' });
    expect(failed.draft.riskNotes).toBe('итог');
  });

  it('takes the lead of the stored mark as the chosen one, and forgets it for another case', () => {
    const mark = { lead_id: 7, name: 'L' };
    const s = run([
      { type: 'leadChosen', id: '3' },
      { type: 'contextLoaded', contextText: 'ctx', planText: 'план', leadMark: mark, leads: [{ id: 7 }] },
    ]);
    expect(s).toMatchObject({ contextText: 'ctx', planText: 'план', leadMark: mark, chosenLead: '7' });
    const unmarked = run([{ type: 'contextLoaded', contextText: null, planText: undefined, leadMark: null, leads: [] }], s);
    expect(unmarked).toMatchObject({ contextText: '', planText: '', leadMark: null, chosenLead: '7' });
    const other = run([{ type: 'aiDone', block: 'x', draft: s.draft, notice: 'n' }, { type: 'caseChanged' }], s);
    expect(other).toMatchObject({ leadMark: null, chosenLead: '', aiNotice: '', planText: 'план' });
  });

  it('applies a lead as a new draft with its notice and keeps plan edits apart', () => {
    const draft = { ...emptyIntakeDraft(), primaryDescription: 'из заявки' };
    const s = run([
      { type: 'failed', message: 'x' },
      { type: 'leadApplied', draft, notice: 'подставлено' },
      { type: 'planEdited', text: 'черновик' },
    ]);
    expect(s).toMatchObject({ draft, status: { kind: 'idle' }, aiNotice: 'подставлено', planText: 'черновик', planNotice: '' });
    expect(run([{ type: 'planSaved', text: undefined, notice: 'сохранён' }], s)).toMatchObject({ planText: '', planNotice: 'сохранён' });
    expect(run([{ type: 'historyToggled' }, { type: 'historyToggled' }], s).showAll).toBe(false);
    expect(run([{ type: 'historyToggled' }], s).showAll).toBe(true);
  });

  describe('a read of the context again (the visits changed)', () => {
    const edit = (text) => ({ type: 'planEdited', text });
    const saved = (typed, text) => ({ type: 'planSaved', typed, text, notice: 'сохранён' });
    it.each([
      ['keeps a plan typed and not saved', [edit('набрано')], 'набрано'],
      ['keeps what was typed while a save was on its way', [edit('один'), edit('один, два'), saved('один', 'один')], 'один, два'],
      ['takes the stored plan when nothing was typed', [], 'новый'],
      ['takes the stored plan once the typed one is saved', [edit('набрано'), saved('набрано', 'набрано')], 'новый'],
      ['takes the stored plan of another case', [edit('набрано'), { type: 'caseChanged' }], 'новый'],
    ])('%s', (_name, actions, planText) => {
      const read = (plan) => ({ type: 'contextLoaded', contextText: `ctx ${plan}`, planText: plan, leadMark: null, leads: [] });
      const s = run([read('старый'), ...actions, read('новый')]);
      expect(s).toMatchObject({ contextText: 'ctx новый', planText });
    });
  });

  describe('an AI answer that arrives while the user types', () => {
    const structured = readIntakeStructure({
      ok: true,
      segments: { contactedBy: 'Мать', concernFor: 'Сын', initiative: 'Школа', primaryDescription: 'Тревога перед уроками' },
      theme_ids: ['DEV_EMO'],
      custom_themes: [],
    });
    const asked = run([
      { type: 'loaded' },
      { type: 'edited', key: 'primaryDescription_notes', value: 'мама пришла по поводу сына' },
      { type: 'edited', key: 'initiative', value: 'Сама' },
    ]);
    const started = run([{ type: 'aiStarted', block: 'primaryDescription' }], asked);
    // The answer as the component builds it: applied to the draft it asked with.
    const answered = applyIntakeStructure(asked.draft, structured, 'primaryDescription', true);
    const done = { type: 'aiDone', block: 'primaryDescription', draft: answered.draft, notice: answered.notice };

    it.each([
      [
        'keeps text typed into the notes and into a field the answer fills',
        [
          { type: 'edited', key: 'primaryDescription_notes', value: 'мама пришла по поводу сына, плачет' },
          { type: 'edited', key: 'contactedBy', value: 'Отец' },
        ],
        {
          primaryDescription_notes: 'мама пришла по поводу сына, плачет',
          contactedBy: 'Отец',
          concernFor: 'Сын',
          initiative: 'Школа',
          primaryDescription: 'Тревога перед уроками',
        },
      ],
      [
        'gives a field typed and emptied again to the answer',
        [
          { type: 'edited', key: 'concernFor', value: 'Д' },
          { type: 'edited', key: 'concernFor', value: '' },
        ],
        { concernFor: 'Сын', contactedBy: 'Мать' },
      ],
      ['keeps a field outside the answer', [{ type: 'edited', key: 'goals', value: 'встреча в среду' }], { goals: 'встреча в среду', contactedBy: 'Мать' }],
      [
        'keeps themes ticked meanwhile',
        [{ type: 'edited', key: 'problemThemes', value: { catalog: [], custom: ['своя'] } }],
        { problemThemes: { catalog: [], custom: ['своя'] }, primaryDescription: 'Тревога перед уроками' },
      ],
      ['takes the whole answer when nothing was typed', [], answered.draft],
    ])('%s', (_name, typed, expected) => {
      const s = run([...typed, done], started);
      expect(s.draft).toMatchObject(expected);
      expect(s).toMatchObject({ busy: { primaryDescription: false }, aiNotice: answered.notice });
    });

    it('keeps what was typed just before the press, which the request went without', () => {
      const typed = run(
        [
          { type: 'edited', key: 'concernFor', value: 'Дочь' },
          { type: 'edited', key: 'goals', value: 'встреча в среду' },
        ],
        asked,
      );
      const s = run([{ type: 'aiStarted', block: 'primaryDescription', draft: asked.draft }, done], typed);
      expect(s.draft).toMatchObject({ concernFor: 'Дочь', goals: 'встреча в среду', contactedBy: 'Мать', initiative: 'Школа' });
    });

    it('lays two overlapping answers over each other', () => {
      const both = run([{ type: 'aiStarted', block: 'reasons' }], started);
      const reasons = applyReasonsSuggestion(
        asked.draft,
        readSessionTags({ ok: true, session_tags: { theme_ids: ['DEV_EMO'], custom_themes: ['Страх'] } }),
        true,
      );
      const s = run(
        [{ type: 'edited', key: 'riskNotes', value: 'сон' }, done, { type: 'aiDone', block: 'reasons', draft: reasons.draft, notice: reasons.notice }],
        both,
      );
      // The structuring answer came first and set the themes; the later
      // suggestion, asked before that, leaves them as the first one set them.
      expect(s.draft).toMatchObject({ riskNotes: 'сон', primaryDescription: 'Тревога перед уроками', problemThemes: answered.draft.problemThemes });
      expect(s.busy).toEqual({ primaryDescription: false, reasons: false });
    });

    it.each([
      ['another case', { type: 'caseChanged' }],
      ['a reload of the records', { type: 'loaded' }],
    ])('drops an answer after %s', (_name, reset) => {
      const s = run([reset, { type: 'edited', key: 'goals', value: 'новое' }], started);
      const after = run([done], s);
      expect(after.draft).toEqual(s.draft);
      expect(after.busy.primaryDescription).toBe(false);
    });
  });
});

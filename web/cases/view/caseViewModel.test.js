import { describe, expect, it } from 'vitest';
import { canSave, caseViewReducer, errorLine, hasEntries, initialCaseView } from './caseViewModel.js';

const run = (state, actions) => actions.reduce(caseViewReducer, state);

describe('case view state', () => {
  const stored = {
    situation_title: 'Конфликт в 7Б',
    situation_kind: 'bullying',
    situation_notes_append: 'заметки',
    situation_report: { text: 'заключение' },
    ai_analyses: [{ id: 'x' }],
  };

  it.each([
    [
      'the stored fields win over the hints',
      stored,
      { title: 'Конфликт в 7Б', kind: 'bullying', notes: 'заметки', report: 'заключение', analyses: [{ id: 'x' }] },
    ],
    ['the hints fill a case stored without them', { ai_analyses: 'broken' }, { title: 'Подсказка', kind: 'conflict', notes: '', report: '', analyses: [] }],
    ['a numeric kind reads as text', { situation_kind: 3 }, { title: 'Подсказка', kind: '3', notes: '', report: '', analyses: [] }],
  ])('loading: %s', (_, artifacts, expected) => {
    const s = run(initialCaseView(), [{ type: 'loaded', artifacts, titleHint: 'Подсказка', kindHint: 'conflict' }]);
    expect(s).toMatchObject({ artifacts, ...expected });
  });

  it('another case shows its hints but keeps the rest until its artifacts arrive', () => {
    const s = run(initialCaseView({ titleHint: 'A' }), [
      { type: 'loaded', artifacts: stored },
      { type: 'opened', titleHint: 'B' },
    ]);
    expect(s).toMatchObject({ title: 'B', kind: '', notes: 'заметки', report: 'заключение' });
  });

  it.each([
    ['the list reading itself anew', [{ type: 'hinted' }], 'Конфликт в 7Б'],
    ['a renamed row', [{ type: 'hinted', titleHint: 'Другое' }], 'Конфликт в 7Б'],
  ])('hints that change while the case is open keep it read and its typed notes: %s', (_, hints, title) => {
    const s = run(initialCaseView({ titleHint: 'A' }), [{ type: 'loaded', artifacts: stored, titleHint: 'A' }, { type: 'notes', update: 'набрано' }, ...hints]);
    expect(s).toMatchObject({ title, kind: 'bullying', notes: 'набрано', report: 'заключение' });
    expect(canSave(s)).toBe(true);
  });

  it('hints fill the title of a case stored without one, and of one still being read', () => {
    const read = run(initialCaseView(), [{ type: 'loaded', artifacts: {} }, { type: 'hinted', titleHint: 'Подсказка' }, { type: 'hinted' }]);
    expect(read.title).toBe('Подсказка');
    const reading = run(initialCaseView(), [{ type: 'opened', titleHint: 'B', kindHint: 'conflict' }, { type: 'hinted' }]);
    expect(reading).toMatchObject({ title: 'B', kind: 'conflict' });
    expect(canSave(reading)).toBe(false);
  });

  describe('a failed read of the artifacts', () => {
    const failed = { type: 'readFailed', text: 'sqlite read failed: disk I/O error' };

    it('shows its text, empties what another read left and refuses saving', () => {
      const s = run(initialCaseView({ titleHint: 'A' }), [{ type: 'loaded', artifacts: stored }, { type: 'opened', titleHint: 'B' }, failed]);
      expect(s).toMatchObject({ title: 'B', artifacts: {}, notes: '', report: '', analyses: [] });
      expect(errorLine(s)).toBe('sqlite read failed: disk I/O error');
      expect(canSave(s)).toBe(false);
    });

    it.each([
      ['while the artifacts are read', [], false],
      ['once they are read', [{ type: 'loaded', artifacts: stored }], true],
      [
        'while another case is read',
        [
          { type: 'loaded', artifacts: stored },
          { type: 'opened', titleHint: 'B' },
        ],
        false,
      ],
      ['after a failed read', [{ type: 'loaded', artifacts: stored }, failed], false],
      ['after a failed read that a later one mended', [failed, { type: 'loaded', artifacts: stored }], true],
      ['through notes typed after a failed read', [failed, { type: 'notes', update: 'новое' }], false],
    ])('saving %s: %s', (_, actions, savable) => {
      expect(canSave(run(initialCaseView(), actions))).toBe(savable);
    });

    it('stays on the error line through exports until a read succeeds', () => {
      const s = run(initialCaseView(), [failed, { type: 'error', text: 'экспорт' }]);
      expect(errorLine(s)).toBe('экспорт');
      expect(errorLine(run(s, [{ type: 'clearLines' }]))).toBe(failed.text);
      expect(errorLine(run(s, [{ type: 'clearError' }, { type: 'loaded', artifacts: stored }]))).toBeNull();
      expect(errorLine(run(s, [{ type: 'clearError' }, { type: 'opened', titleHint: 'B' }]))).toBeNull();
    });
  });

  it('applies typed and dictated notes in turn', () => {
    const s = run(initialCaseView(), [
      { type: 'loaded', artifacts: {} },
      { type: 'notes', update: 'раз' },
      { type: 'notes', update: (cur) => `${cur} два` },
    ]);
    expect(s.notes).toBe('раз два');
  });

  it.each([
    ['before the artifacts are read', []],
    ['after a failed read', [{ type: 'readFailed', text: 'сбой' }]],
    [
      'while another case is read',
      [
        { type: 'loaded', artifacts: stored },
        { type: 'opened', titleHint: 'B' },
      ],
    ],
  ])('takes no notes %s, so the stored ones are not typed over', (_, before) => {
    const typed = run(initialCaseView(), [...before, { type: 'notes', update: 'набрано раньше' }]);
    expect(typed.notes).not.toBe('набрано раньше');
    expect(run(typed, [{ type: 'loaded', artifacts: stored }]).notes).toBe('заметки');
  });

  it('keeps the artifacts when a notes save wrote nothing back', () => {
    const s = run(initialCaseView(), [
      { type: 'loaded', artifacts: stored },
      { type: 'notesSaved', artifacts: null, notes: 'чисто', message: 'ok' },
    ]);
    expect(s).toMatchObject({ artifacts: stored, notes: 'чисто', success: 'ok' });
    expect(caseViewReducer(s, { type: 'notesSaved', artifacts: { a: 1 }, notes: 'n', message: 'ok' }).artifacts).toEqual({ a: 1 });
  });

  it('clears the error line alone on an export and both lines on a share', () => {
    const lines = run(initialCaseView(), [
      { type: 'success', text: 'ok' },
      { type: 'error', text: 'сбой' },
    ]);
    expect(caseViewReducer(lines, { type: 'clearError' })).toMatchObject({ success: 'ok', error: null });
    expect(caseViewReducer(lines, { type: 'clearLines' })).toMatchObject({ success: null, error: null });
  });

  it('adds analyses at the end and opens and closes the windows', () => {
    const s = run(initialCaseView(), [
      { type: 'loaded', artifacts: stored },
      { type: 'analysisAdded', entry: { id: 'y' } },
      { type: 'viewer', window: { title: 't', text: 'x' } },
      { type: 'token', text: 'tok' },
      { type: 'token', text: null },
    ]);
    expect(s.analyses.map((a) => a.id)).toEqual(['x', 'y']);
    expect(s).toMatchObject({ viewer: { title: 't', text: 'x' }, token: null });
  });

  it.each([
    [[1], true],
    [[], false],
    [null, false],
    [{ length: 2 }, false],
  ])('a list %j has entries: %s', (list, expected) => {
    expect(hasEntries(list)).toBe(expected);
  });
});

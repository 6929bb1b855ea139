import { describe, expect, it } from 'vitest';
import { initialRegistryScreen, registryScreenReducer, shownError } from './registryScreenModel.js';

const run = (actions, state = initialRegistryScreen()) => actions.reduce(registryScreenReducer, state);
const card = { full_name: '  Петров Пётр ', gender: 'male', age_years: 9 };

describe('the registry screen model', () => {
  it.each([
    [
      'a list read clears the notice, the skipped rows and the error',
      [{ type: 'result', notice: 'n', skippedLines: ['a'] }, { type: 'failed', error: 'x' }, { type: 'listRead' }],
      { notice: null, skippedLines: [], error: null, errorFrom: 'list' },
    ],
    [
      'opening an entry fills the editor and closes the warning',
      [
        { type: 'confirm', open: true },
        { type: 'openEntry', id: 'c1', profile: card },
      ],
      { editorOpen: true, editingId: 'c1', profile: card, confirmOpen: false, editorNotice: null },
    ],
    [
      'a new entry starts from an empty card',
      [{ type: 'openEntry', id: 'c1', profile: card }, { type: 'openNew' }],
      { editorOpen: true, editingId: null, profile: initialRegistryScreen().profile },
    ],
    [
      'a field edit changes that field only',
      [
        { type: 'openEntry', id: 'c1', profile: card },
        { type: 'field', field: 'age_years', value: null },
      ],
      { profile: { ...card, age_years: null } },
    ],
    [
      'a save keeps the new id, says so and trims the name',
      [{ type: 'openEntry', id: null, profile: card }, { type: 'saveStart' }, { type: 'saved', opened: 1, id: 'c9', notice: 'ok' }],
      { editingId: 'c9', editorNotice: 'ok', profile: { ...card, full_name: 'Петров Пётр' } },
    ],
    [
      'a deletion closes the editor and the warning',
      [{ type: 'openNew' }, { type: 'confirm', open: true }, { type: 'deleted' }],
      { editorOpen: false, confirmOpen: false },
    ],
    [
      'back to the list drops the editor notice',
      [{ type: 'openNew' }, { type: 'saved', opened: 1, id: 'c1', notice: 'ok' }, { type: 'closeEditor' }],
      { editorOpen: false, editorNotice: null },
    ],
    [
      'an import starts with clean lines',
      [{ type: 'result', notice: 'old' }, { type: 'failed', error: 'x' }, { type: 'importStart' }],
      { importing: true, notice: null, error: null, skippedLines: [] },
    ],
    [
      'an import result shown as the people are stored stays through the reload that follows, not the next',
      [{ type: 'importStart' }, { type: 'importDone', notice: 'Добавлено: 5.', skippedLines: ['a'] }, { type: 'listRead' }],
      { notice: 'Добавлено: 5.', skippedLines: ['a'], noticeOutlastsRead: false, errorFrom: 'list' },
    ],
    [
      'the read after that one clears it',
      [{ type: 'importDone', notice: 'Добавлено: 5.' }, { type: 'listRead' }, { type: 'listRead' }],
      { notice: null, skippedLines: [] },
    ],
    [
      'a stopped import says what it stored and what failed',
      [{ type: 'importStart' }, { type: 'listRead' }, { type: 'importStopped', notice: 'stored 99', skippedLines: [], error: 'disk full' }],
      { notice: 'stored 99', error: 'disk full', errorFrom: 'csv', noticeOutlastsRead: false },
    ],
    ['an export result has no skipped rows', [{ type: 'exportStart' }, { type: 'result', notice: 'Exported' }], { notice: 'Exported', skippedLines: [] }],
    ['the wizard error is cleared on a new try', [{ type: 'wizardFailed', error: 'x' }, { type: 'wizardStart' }], { wizardError: null }],
  ])('%s', (_, actions, expected) => expect(run(actions)).toMatchObject(expected));

  it.each([
    ['a failed read shows its error', [{ type: 'listRead' }], 'read failed', 'read failed'],
    ['an action after the read replaces it', [{ type: 'listRead' }, { type: 'failed', error: 'save failed' }], 'read failed', 'save failed'],
    ['a save clears a read error', [{ type: 'listRead' }, { type: 'saveStart' }], 'read failed', null],
    ['a later read replaces an action error', [{ type: 'failed', error: 'save failed' }, { type: 'listRead' }], null, null],
    ['an import error shows until the next read', [{ type: 'failed', error: 'Файл пустой.', from: 'csv' }], 'read failed', 'Файл пустой.'],
  ])('error line: %s', (_, actions, listError, expected) => expect(shownError(run(actions), listError)).toBe(expected));

  it('starts with the wizard intro as it was left', () => {
    expect(initialRegistryScreen(true)).toMatchObject({ introOnly: true, editorOpen: false, order: 'name_asc', importing: false });
    expect(run([{ type: 'introOnly', value: false }], initialRegistryScreen(true)).introOnly).toBe(false);
  });
});

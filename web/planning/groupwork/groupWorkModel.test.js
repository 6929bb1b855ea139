import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { groupPlanHeaders } from '../planrows/planTable.js';
import { groupWorkReducer, initialGroupWorkState, isCardSaved } from './groupWorkModel.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

const headers = groupPlanHeaders();
const run = (state, ...actions) => actions.reduce(groupWorkReducer, state);
const record = {
  session_id: 'gs-1',
  title: 'Группа',
  duration_minutes: 45,
  plan_text: 'План',
  artifacts_json: '{"plan_segments":{"data_stream_body":"[ROW]1|Тема[/ROW]"},"other":1}',
  prevention_work_types_json: '{}',
};
const values = (over = {}) => ({
  session_id: 'gs-2',
  audience_json: 'a',
  prevention_link: 'L2',
  prevention_work_types_json: 'w',
  session_tags_json: 't',
  artifacts: { expert: {} },
  ...over,
});
// An editor with a new plan, an error line and an info line.
const editing = () => ({ ...run(initialGroupWorkState(headers), { type: 'openNew', sessionId: 'gs-2', headers }), error: 'Сбой', info: 'Сохранено' });

describe('the group work state', () => {
  it('a new plan opens empty and unsaved; a stored one with its form, artifacts and table', () => {
    const fresh = run(initialGroupWorkState(headers), { type: 'problem', error: 'x' }, { type: 'openNew', sessionId: 'gs-9', headers });
    expect(fresh).toMatchObject({ editorOpen: true, savedId: null, artifacts: {}, error: null, info: null, table: { rows: [] } });
    expect(fresh.form).toMatchObject({ session_id: 'gs-9', title: '', duration_minutes: 60 });
    expect(isCardSaved(fresh)).toBe(false);
    const stored = run(initialGroupWorkState(headers), { type: 'openRecord', record, headers });
    expect(stored).toMatchObject({ savedId: 'gs-1', form: { title: 'Группа' }, artifacts: { plan_segments: {} } });
    expect(stored.artifacts.other).toBeUndefined();
    expect(stored.table.rows).toEqual([['1', 'Тема', '', '', '']]);
    expect(isCardSaved(stored)).toBe(true);
  });

  it.each([
    ['back to the list', { type: 'back' }, { editorOpen: false, error: null, info: null }],
    ['a save starts', { type: 'saveStart' }, { saving: true, error: null, info: null }],
    ['a save check fails', { type: 'problem', error: 'Укажите название плана.' }, { error: 'Укажите название плана.', info: null }],
    ['a list read starts', { type: 'listRead' }, { error: null, info: 'Сохранено' }],
    ['a list read fails', { type: 'listFailed', error: 'DB is locked' }, { error: 'DB is locked', editorOpen: true }],
    [
      'a refused insert',
      { type: 'saveFailed', formId: 'gs-2', error: 'title is required', sessionId: 'gs-3' },
      { error: 'title is required', savedId: null, form: { session_id: 'gs-2' } },
    ],
    [
      'an insert whose follow-up failed',
      { type: 'saveFailed', formId: 'gs-2', stored: true, error: 'DB is locked', sessionId: 'gs-3' },
      { savedId: 'gs-3', form: { session_id: 'gs-3' } },
    ],
    // Answers of a plan the user has left since: the plan shown keeps its id and lines.
    [
      "another plan's insert whose follow-up failed",
      { type: 'saveFailed', formId: 'gs-7', stored: true, error: 'DB is locked', sessionId: 'gs-7' },
      { error: 'Сбой', info: 'Сохранено', savedId: null, form: { session_id: 'gs-2' } },
    ],
    ["another plan's applied answer", { type: 'info', sessionId: 'gs-7', info: 'План сохранён.' }, { info: 'Сохранено' }],
  ])('%s', (_, action, expected) => {
    expect(run(editing(), action)).toMatchObject(expected);
  });

  it('a save stores the session: later saves update it', () => {
    const saved = run(editing(), { type: 'saveStart' }, { type: 'saved', values: values(), info: 'План сохранён.' }, { type: 'saveEnd' });
    expect(saved).toMatchObject({ saving: false, savedId: 'gs-2', info: 'План сохранён.', artifacts: { expert: {} } });
    expect(saved.form).toMatchObject({ session_id: 'gs-2', prevention_link: 'L2', artifacts_json: '{"expert":{}}' });
    expect(isCardSaved(saved)).toBe(true);
  });

  it('a table change and an applied plan with rows go into the artifacts', () => {
    const table = { headers, rows: [['1', 'Тема', '', '', '']] };
    const changed = run(editing(), { type: 'changeTable', table });
    expect(changed.table).toBe(table);
    expect(changed.artifacts.plan_segments.data_stream_body).toContain('[ROW]1|Тема|||[/ROW]');
    expect(JSON.parse(changed.form.artifacts_json)).toEqual(changed.artifacts);
    const applied = run(editing(), {
      type: 'applyAnswer',
      stage: 'plan',
      text: 'План',
      segments: { passport: 'Тема', data_stream_body: '[ROW]2|Б[/ROW]' },
      headers,
    });
    expect(applied.form).toMatchObject({ plan_text: 'План', theme: 'Тема' });
    expect(applied.table.rows).toEqual([['2', 'Б', '', '', '']]);
    expect(applied.artifacts.plan_segments.data_stream_body).toContain('[ROW]2|Б|||[/ROW]');
    const report = run(editing(), { type: 'applyAnswer', stage: 'report', text: 'весь', segments: { conclusion: 'итог' }, headers });
    expect(report).toMatchObject({ form: { report_text: 'итог' }, artifacts: {}, table: { rows: [] } });
  });
});

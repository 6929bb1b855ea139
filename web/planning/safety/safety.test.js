import { describe, expect, it } from 'vitest';
import { addOrganizationProgram } from './api.js';
import { SAFE_ENVIRONMENT_CATALOG } from './catalog.js';
import { appliedProgram, currentSchoolYear, newProgramForm, programCard, programChanges, programContext, saveProblem } from './program.js';

let n = 0;
const ids = () => `id${++n}`;

describe('programme card', () => {
  it.each([
    [new Date(2025, 8, 1), '2025–2026'],
    [new Date(2025, 7, 31), '2024–2025'],
  ])('school year of %s', (date, year) => expect(currentSchoolYear(date)).toBe(year));

  it('lists six categories', () => {
    expect(SAFE_ENVIRONMENT_CATALOG.map((c) => `${c.id}:${c.actions.length}`)).toEqual([
      'universal:8',
      'selective:8',
      'indicated:8',
      'secondary:6',
      'tertiary:4',
      'enablers:4',
    ]);
  });

  it.each([
    ['{"actions":[{"id":"a"}],"other":1}', [{ id: 'a' }], { actions: [{ id: 'a' }, { id: 'b' }], other: 1 }],
    ['not json', [], { actions: [{ id: 'b' }] }],
    ['', [], { actions: [{ id: 'b' }] }],
  ])('artifacts %j: actions read, other keys kept, actions replaced', (text, actions, saved) => {
    const card = programCard({ title: 't', artifacts_json: text });
    expect(card.actions).toEqual(actions);
    expect(programChanges({ ...card, actions: [...card.actions, { id: 'b' }] }).artifacts).toEqual(saved);
  });

  it('refuses a blank title on the page', () => {
    expect(saveProblem({ title: '  ' })).toBe('Укажите название программы.');
    expect(saveProblem({ title: 'П' })).toBeNull();
  });

  it('an applied plan takes the text and the suggested actions with a category and a name', () => {
    const suggested = JSON.stringify([
      { category: 'selective', actionName: 'Тренинг', executor: 'Психолог' },
      { category: 'selective' },
      { category: 'elsewhere', actionName: 'Иное' },
    ]);
    const card = appliedProgram({ ...newProgramForm('p'), actions: [] }, 'plan', 'План', { suggested_actions: suggested }, ids);
    expect(card.plan_text).toBe('План');
    expect(card.actions.map((a) => [a.category, a.actionName, a.executor, a.notes])).toEqual([
      ['selective', 'Тренинг', 'Психолог', ''],
      ['elsewhere', 'Иное', '', ''],
    ]);
    expect(appliedProgram(card, 'report', 'R', { suggested_actions: '{' }, ids).actions).toHaveLength(2);
  });

  it('a new card sends its actions with the follow-up update; a failed update keeps the programme stored', async () => {
    const calls = [];
    const call = async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === 'db_update_organization_program') throw new Error('DB is locked');
    };
    const card = { ...newProgramForm('p1'), title: 'Программа', actions: [{ id: 'a', category: 'universal', actionName: 'Урок' }] };
    const err = await addOrganizationProgram({ ...card, artifacts: programChanges(card).artifacts }, call).catch((e) => e);
    expect(err).toMatchObject({ message: 'DB is locked', stored: true });
    expect(calls[0]).toEqual(['db_add_organization_program', { programId: 'p1', title: 'Программа', programYear: card.program_year, scope: '', notes: '' }]);
    expect(JSON.parse(calls[1][1].payload.artifacts_json).actions[0].actionName).toBe('Урок');
    expect(calls[1][1].payload.prevention_link).toBe('L1_universal');
  });

  it('context carries every line', () => {
    expect(programContext({ title: 'T', program_year: 'Y', plan_text: '', report_text: '', notes: '', actions: [] }).split('\n')).toEqual([
      '[Безопасная среда: Программа организации]',
      'Название: T',
      'Период: Y',
      'План (текст): ',
      'Отчет (текст): ',
      'Рекомендации по экспертизе: ',
      'Запланированные действия: []',
    ]);
  });
});

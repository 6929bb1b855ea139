import { describe, expect, it } from 'vitest';
import { defaultAudience, serializeAudience } from '../prevention/audience.js';
import { markRisk, setCardField } from './iprCard.js';
import { iprDocumentFileName, iprDocumentInput } from './iprCardDocument.js';
import { iprUpdatePayload, newPlanTitle, parseIprArtifacts, planWorkingCopies, saveChanges } from './iprPlans.js';

const stored = (over = {}) => ({
  id: 'p1',
  case_id: 'c1',
  title: 'IEP from 14 декабря',
  description: '',
  status: 'draft',
  plan_text: '',
  report_text: '',
  artifacts_json: '{}',
  audience_json: '{}',
  session_tags_json: '{}',
  created_at: '1765670400',
  updated_at: '1765670400',
  ...over,
});

// What the back end holds after a save: the payload's texts over the row.
const afterSave = (plan, changes) => ({ ...plan, ...iprUpdatePayload(changes) });

describe('plan columns', () => {
  it.each([
    ['', {}],
    ['{}', {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['"text"', {}],
    ['{"a":1}', { a: 1 }],
  ])('artifacts %j read as %j', (text, object) => {
    expect(parseIprArtifacts(text)).toEqual(object);
  });

  it('an update payload carries only the keys given a value', () => {
    expect(iprUpdatePayload({ status: 'active' })).toEqual({ status: 'active' });
    expect(iprUpdatePayload({ plan_text: '', title: undefined, description: null, artifacts: { a: 1 } })).toEqual({ plan_text: '', artifacts_json: '{"a":1}' });
  });

  it('a new plan is titled with the day and the month in Russian', () => {
    expect(newPlanTitle(new Date(2026, 11, 14))).toBe('IEP from 14 декабря');
  });
});

describe('the card stored in its plan', () => {
  it('reads back as it was written, with unknown keys and the order of first edits kept', () => {
    let card = setCardField({}, 'demographics', 'gender', 'female');
    card = setCardField(card, 'demographics', 'parents', 'Мать');
    card = markRisk(card, '1.10_virtual', 'snus', true);
    card = markRisk(card, 'not_a_sphere', 'kept', true);
    card = setCardField(card, 'offense', 'isSop', true);
    card = setCardField(card, 'offense', 'sopDateStart', '2026-02-01');
    card = setCardField(card, 'offense', 'isSop', false);
    card = {
      ...card,
      actions: [{ id: 'a1', category: '2.9_social_shelter', actionName: 'Помещение в социозащитные учреждения', plannedDate: '', executor: '', notes: '' }],
    };
    const plan = stored({ artifacts_json: JSON.stringify({ other_tool: { x: [1, 2] }, contact_sed: { old: true } }) });
    const working = { ...planWorkingCopies(plan), card };
    const plan2 = afterSave(plan, saveChanges(working));
    const again = planWorkingCopies(plan2);
    expect(JSON.stringify(again.card)).toBe(JSON.stringify(card));
    expect(again.card.offense).toEqual({ isSop: false, sopDateStart: '2026-02-01' });
    expect(again.artifacts.other_tool).toEqual({ x: [1, 2] });
    expect(Object.keys(again.artifacts)).toEqual(['other_tool', 'contact_sed']);
  });

  it('a new plan gets the default audience and empty tags on its first save', () => {
    const changes = saveChanges(planWorkingCopies(stored()));
    expect(changes.audience_json).toBe(serializeAudience(defaultAudience()));
    expect(changes.session_tags_json).toBe('{}');
    expect(changes).not.toHaveProperty('title');
    expect(changes).not.toHaveProperty('status');
    expect(changes.artifacts).toEqual({ contact_sed: {} });
  });

  it('a plan without rows keeps its segments as they were; one with rows stores them again', () => {
    const bare = saveChanges(planWorkingCopies(stored({ artifacts_json: '{"plan_segments":{"title":"T"}}' })));
    expect(bare.artifacts.plan_segments).toEqual({ title: 'T' });
    const withRows = stored({ plan_text: '[ROW]Этап | Действие[/ROW]\n[ROW]1 | Беседа[/ROW]' });
    const working = planWorkingCopies(withRows);
    expect(working.planTable.rows.length).toBeGreaterThan(0);
    const saved = saveChanges(working).artifacts.plan_segments;
    expect(planWorkingCopies(afterSave(withRows, { artifacts: { plan_segments: saved } })).planTable).toEqual(working.planTable);
  });

  it('a plan whose artifacts are no JSON opens with an empty card and is stored as an object', () => {
    const plan = stored({ artifacts_json: '{broken' });
    expect(planWorkingCopies(plan).card).toEqual({});
    const changes = saveChanges({ ...planWorkingCopies(plan), card: { conclusions: { notes: 'x' } } });
    expect(JSON.parse(iprUpdatePayload(changes).artifacts_json)).toEqual({ contact_sed: { conclusions: { notes: 'x' } } });
  });
});

describe('the plan as a Word document', () => {
  it('lists marked factors by sphere, actions by category and the decision', () => {
    let card = markRisk({}, '1.3_housing', 'poverty', true);
    card = markRisk(card, '1.3_housing', 'made_up', true);
    card = setCardField(card, 'demographics', 'gender', 'male');
    card = { ...card, actions: [{ id: 'x', category: '2.5_medical', actionName: 'Содействие в госпитализации', plannedDate: '2026-12-20' }] };
    card = setCardField(card, 'conclusions', 'status', 'extended');
    card = setCardField(card, 'conclusions', 'monthsExtension', 3);
    const doc = iprDocumentInput({ subjectName: 'Имя', planTitle: 'План', statusLabel: 'Черновик', card, planTable: { headers: ['A'], rows: [] } });
    const by = Object.fromEntries(doc.sections.filter((s) => s.heading).map((s) => [s.heading, s]));
    expect(by['1.1. Social Demographics'].rows).toEqual([['Gender', 'Мужской']]);
    expect(by['1.2. Оценка правонарушения / проблемы (статьи АУ и УК, учеты)'].body).toBe('Не заполнено.');
    expect(by['Сферы рисков и факторы уязвимости'].body).toBe('Cumulative Risk Index: 2 🟢 Low');
    expect(by['Сферы рисков и факторы уязвимости'].rows[1]).toEqual([
      '1.3. Условия проживания',
      '2',
      '1.3.6. Отсутствие денег на необходимый минимум (проезд, еда)\nmade_up',
    ]);
    expect(by['Социальное сопровождение: запланированные мероприятия'].rows[1].slice(0, 3)).toEqual([
      '2.5. Медицинские услуги',
      'Содействие в госпитализации',
      '2026-12-20',
    ]);
    expect(by['Результат социального сопровождения (Форма № 3)'].rows).toEqual([
      ['Решение по итогам сопровождения', 'Продлить социальное сопровождение'],
      ['Продлить на срок (количество месяцев)', '3'],
    ]);
    expect(iprDocumentFileName('IEP from 14 декабря', new Date(2026, 11, 16, 10, 0))).toBe('IPR_IEP_from_14_декабря_2026-12-16.docx');
  });
});

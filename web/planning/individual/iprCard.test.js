import { describe, expect, it } from 'vitest';
import {
  addAction,
  applyFillAnswer,
  applyPlanAnswer,
  applyReportAnswer,
  buildIprCardContext,
  cardPeople,
  expertBadges,
  genderFromAnswer,
  markRisk,
  removeAction,
  riskCounts,
  setCardField,
  setMonthsExtension,
  updateAction,
  visitBadges,
} from './iprCard.js';
import { RISK_SPHERES } from './riskSpheres.js';
import { SUPPORT_ACTION_CATEGORIES } from './supportActions.js';

describe('the two catalogues', () => {
  it('hold nine spheres of 139 items with unique keys, each label numbered after its sphere', () => {
    expect(RISK_SPHERES).toHaveLength(9);
    const items = RISK_SPHERES.flatMap((s) => s.items);
    expect(items).toHaveLength(139);
    expect(new Set(items.map((i) => i.key)).size).toBe(139);
    for (const s of RISK_SPHERES) {
      const section = s.id.split('_')[0];
      expect(s.id).toMatch(/^1\.\d+_[a-z]+(_[a-z]+)?$/);
      expect(s.title.startsWith(`${section}. `)).toBe(true);
      for (const i of s.items) {
        expect(i.key).toMatch(/^[a-z0-9]+(_[a-z0-9]+)*$/);
        expect(i.label).toMatch(new RegExp(`^${section.replace('.', '\\.')}\\.\\d+\\. `));
      }
    }
    expect(RISK_SPHERES.map((s) => s.items.length)).toEqual([8, 33, 21, 15, 16, 3, 10, 27, 6]);
  });

  it('keep the items of one sub-clause together', () => {
    for (const s of RISK_SPHERES) {
      const clauses = s.items.map((i) => i.label.split(' ')[0]);
      const runs = clauses.filter((c, i) => i === 0 || c !== clauses[i - 1]);
      expect(new Set(runs).size).toBe(runs.length);
    }
  });

  it('hold nine categories of 54 ready names', () => {
    expect(SUPPORT_ACTION_CATEGORIES).toHaveLength(9);
    expect(SUPPORT_ACTION_CATEGORIES.map((c) => c.actions.length)).toEqual([8, 8, 7, 8, 9, 8, 2, 3, 1]);
    for (const c of SUPPORT_ACTION_CATEGORIES) expect(c.title.startsWith(`${c.id.split('_')[0]}. `)).toBe(true);
  });
});

describe('card edits', () => {
  it('set one field and keep the rest, members in the order first set', () => {
    let card = {};
    card = setCardField(card, 'offense', 'isSop', true);
    card = setCardField(card, 'offense', 'sopDateStart', '2026-01-10');
    card = setCardField(card, 'demographics', 'phone', '+7 900');
    card = setCardField(card, 'offense', 'isSop', false);
    expect(JSON.stringify(card)).toBe('{"offense":{"isSop":false,"sopDateStart":"2026-01-10"},"demographics":{"phone":"+7 900"}}');
  });

  it('tick and untick a risk, leaving the sphere with an empty list', () => {
    let card = markRisk({}, '1.3_housing', 'poverty', true);
    card = markRisk(card, '1.3_housing', 'no_bed', true);
    card = markRisk(card, '1.3_housing', 'poverty', true);
    expect(card.risks['1.3_housing']).toEqual(['poverty', 'no_bed']);
    card = markRisk(markRisk(card, '1.3_housing', 'poverty', false), '1.3_housing', 'no_bed', false);
    expect(card.risks).toEqual({ '1.3_housing': [] });
  });

  it('add, change and remove actions by id alone', () => {
    let card = addAction({}, '2.1_family', 'Медиация', 'a');
    card = addAction(card, '2.1_family', 'Медиация', 'b');
    card = updateAction(card, 'b', 'executor', 'Социальный педагог');
    expect(card.actions[0]).toEqual({ id: 'a', category: '2.1_family', actionName: 'Медиация', plannedDate: '', executor: '', notes: '' });
    expect(card.actions[1].executor).toBe('Социальный педагог');
    expect(removeAction(card, 'a').actions.map((a) => a.id)).toEqual(['b']);
  });

  it.each([
    ['3', 3],
    ['12 месяцев', 12],
    ['', undefined],
    ['abc', undefined],
    ['0', undefined],
    ['-2', undefined],
  ])('months field %j stores %j', (typed, months) => {
    const card = setMonthsExtension({ conclusions: { status: 'extended', monthsExtension: 6 } }, typed);
    expect(card.conclusions.monthsExtension).toBe(months);
    expect(card.conclusions.status).toBe('extended');
  });
});

describe('risk index', () => {
  const marked = (n) => {
    const keys = RISK_SPHERES.flatMap((s) => s.items.map((i) => [s.id, i.key])).slice(0, n);
    return keys.reduce((card, [s, k]) => markRisk(card, s, k, true), {});
  };

  it.each([
    [0, 'low'],
    [4, 'low'],
    [5, 'medium'],
    [10, 'medium'],
    [11, 'high'],
  ])('%i marks give %s', (n, level) => {
    expect(riskCounts(marked(n))).toMatchObject({ index: n, level });
  });

  it('counts every entry of a sphere but nothing under an unknown key', () => {
    const card = { risks: { '1.8_leisure': ['made_up'], other: ['x', 'y', 'z', 'w', 'v'] } };
    const { counts, index } = riskCounts(card);
    expect(counts.find((c) => c.id === '1.8_leisure').count).toBe(1);
    expect(index).toBe(1);
  });
});

describe('card text for the AI panels', () => {
  const now = new Date(2026, 11, 16);

  it('is six lines with empty members for an empty card', () => {
    expect(buildIprCardContext({}, now)).toBe(
      [
        '[Текущая карта сопровождаемого]',
        'Демография: {}',
        'Статьи/Учет (Оценка ситуации): {}',
        'Отмеченные риски: {}',
        'Запланированные действия: []',
        'Итог: {}',
      ].join('\n'),
    );
  });

  it('carries only gender and age band of the personal file', () => {
    const demographics = {
      gender: 'female',
      birthDate: '2013-03-05',
      citizenship: 'Республика Беларусь',
      birthPlace: 'г. Гродно',
      registrationAddress: 'ул. Садовая, д. 7, кв. 12',
      actualAddress: 'пр. Мира, д. 3',
      phone: '+7 921 555-12-34',
      socialLinks: 'vk.com/anya_zh',
      documents: 'Паспорт 4010 123456, СНИЛС 123-456-789 00',
      parents: 'Журавлёва Зинаида Петровна, мать',
    };
    const card = { demographics, offense: { clientCategory: 'prevention' }, risks: { '1.3_housing': ['poverty'] } };
    const text = buildIprCardContext(card, now);
    expect(text.split('\n')[1]).toBe('Демография: {"gender":"female","ageBand":"11–14 лет"}');
    for (const [key, value] of Object.entries(demographics)) {
      if (key !== 'gender') expect(text).not.toContain(value);
    }
    expect(text).toContain('"clientCategory":"prevention"');
    expect(text).toContain('"1.3_housing":["poverty"]');
  });
});

describe('AI answers applied to the card', () => {
  it.each([
    ['Женский', 'female'],
    ['  женщина', 'female'],
    ['Female', 'female'],
    ['мужской', 'male'],
    ['Male', 'male'],
    ['Пол: женский', 'female'],
    ['Пол: МУЖСКОЙ', 'male'],
    ['Gender: female', 'female'],
    ['sex: male', 'male'],
    ['Не указан', 'kept'],
    ['ж', 'kept'],
    ['unknown', 'kept'],
  ])('gender %j', (answer, expected) => {
    expect(genderFromAnswer(answer) ?? 'kept').toBe(expected);
    // A field that held either value keeps it when the answer names none.
    for (const before of ['male', 'female']) {
      const card = applyFillAnswer({ demographics: { gender: before } }, { gender: answer });
      expect(card.demographics.gender).toBe(expected === 'kept' ? before : expected);
    }
  });

  it('fill replaces the named spheres and ignores unreadable risks', () => {
    const card = { risks: { '1.3_housing': ['no_bed', 'no_phone'], '1.9_peers': ['older_friends'] }, demographics: { phone: '1' } };
    const filled = applyFillAnswer(card, {
      detected_risks: '{"1.3_housing":["poverty"],"1.4_family":"not a list"}',
      birthPlace: 'Казань',
      basis: 'Сообщение ПДН',
      registrationAddress: 'ignored',
    });
    expect(filled.risks).toEqual({ '1.3_housing': ['poverty'], '1.9_peers': ['older_friends'] });
    expect(filled.demographics).toEqual({ phone: '1', birthPlace: 'Казань' });
    expect(filled.offense).toEqual({ basis: 'Сообщение ПДН' });
    const broken = applyFillAnswer(card, { detected_risks: 'not json', citizenship: 'Россия' });
    expect(broken.risks).toEqual(card.risks);
    expect(broken.demographics.citizenship).toBe('Россия');
    expect(applyFillAnswer(card, undefined)).toBe(card);
  });

  it('plan appends readable suggested actions only', () => {
    let n = 0;
    const id = () => `id${(n += 1)}`;
    const answer = JSON.stringify([
      { category: '2.5_medical', actionName: 'Содействие в госпитализации', executor: 'Медсестра' },
      { category: '', actionName: 'без категории' },
      { category: '2.6_leisure' },
    ]);
    const card = applyPlanAnswer({ actions: [{ id: 'x' }] }, { suggested_actions: answer }, id);
    expect(card.actions).toEqual([
      { id: 'x' },
      { id: 'id1', category: '2.5_medical', actionName: 'Содействие в госпитализации', plannedDate: '', executor: 'Медсестра', notes: '' },
    ]);
    const same = { actions: [] };
    expect(applyPlanAnswer(same, { suggested_actions: '[{"category": ' })).toBe(same);
    expect(applyPlanAnswer(same, { suggested_actions: '{"category":"2.1_family","actionName":"x"}' })).toBe(same);
  });

  it('report replaces the summary and keeps a decision the answer does not give', () => {
    const card = { conclusions: { status: 'extended', monthsExtension: 3, notes: 'old' } };
    expect(applyReportAnswer(card, 'Итог сопровождения', { conclusion: 'x' }).conclusions).toEqual({
      status: 'extended',
      monthsExtension: 3,
      notes: 'Итог сопровождения',
    });
    expect(applyReportAnswer(card, 'T', { status: 'cancelled_other', closeReason: 'age_18' }).conclusions).toMatchObject({
      status: 'cancelled_other',
      closeReason: 'age_18',
    });
  });
});

describe('traces strip', () => {
  it('numbers visits from the oldest and shows expert results with a text', () => {
    const visits = [
      { entry_id: 'c', created_at: '1765843200' },
      { entry_id: 'b', created_at: '1765756800' },
      { entry_id: 'a', created_at: '1765670400' },
    ];
    expect(visitBadges(visits).map((b) => b.label.replace(/\(.*\)/, '()'))).toEqual(['🗓 Session 3 ()', '🗓 Session 2 ()', '🗓 Session 1 ()']);
    expect(visitBadges(visits)[0].label).toMatch(/\(12\/1[56]\/2025\)$/);
    const badges = expertBadges({ expert: { fba: { text: 'x'.repeat(300) }, bip: { text: '  ' }, mdr: { text: 'ППк' } } });
    expect(badges.map((b) => b.label)).toEqual(['🔬 FBA', '🔬 mdr']);
    expect(badges[0].title).toBe(`${'x'.repeat(200)}...`);
  });
});

describe("the card's own people", () => {
  it("names each parents' line, each executor, and the child's phone and birth date", () => {
    const card = {
      demographics: { parents: 'Крылов Радомир Ильич, отец\n\nмать — Крылова Нина, 8 916 123-45-67', phone: 'mila@example.org', birthDate: '2013-03-05' },
      actions: [{ executor: 'Соцпедагог Левина О. П.' }, { executor: '' }, {}],
    };
    expect(cardPeople(card)).toEqual([
      { names: ['Крылов Радомир Ильич'], phones: [], emails: [] },
      { names: ['Крылова Нина'], phones: ['89161234567'], emails: [] },
      { names: ['Соцпедагог Левина О. П.'], phones: [], emails: [] },
      { names: [], phones: [], emails: ['mila@example.org'], birthDates: ['2013-03-05'] },
    ]);
    expect(cardPeople({})).toEqual([]);
    expect(cardPeople({ demographics: { registrationAddress: ' Липовая 3-7 ', actualAddress: 'Совпадает' } })).toEqual([
      { names: [], phones: [], emails: [], birthDates: [], addresses: ['Липовая 3-7', 'Совпадает'] },
    ]);
  });
});

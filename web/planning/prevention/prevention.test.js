import { describe, expect, it } from 'vitest';
import { audienceContextText, defaultAudience, parseAudience, serializeAudience } from './audience.js';
import { INTERVENTION_LEVELS, WORK_TYPE_CATALOG, levelLabel } from './levels.js';
import { parseWorkTypes, serializeWorkTypes, toggleWorkType, workTypesBullets, workTypesSummary } from './workTypes.js';

const DEFAULT_JSON =
  '{"mode":"structured","freeText":"","groups":[{"group":"students","enabled":false,"count":null,"ageBand":"mixed"},{"group":"parents","enabled":false,"count":null},{"group":"educators","enabled":false,"count":null}]}';

describe('levels and work kinds', () => {
  it('holds five levels in three tiers and 21 kinds with positional ids', () => {
    expect(INTERVENTION_LEVELS.map((l) => `${l.key}:${l.tier}`)).toEqual([
      'L1_universal:primary',
      'L2_selective:primary',
      'L3_indicated:primary',
      'L4_secondary:secondary',
      'L5_tertiary:tertiary',
    ]);
    expect(WORK_TYPE_CATALOG).toHaveLength(21);
    expect(WORK_TYPE_CATALOG[4]).toMatchObject({ id: 'L2_selective_0', link: 'L2_selective', label: 'Раннее выявление представителей групп риска' });
  });

  it.each([
    ['L3_indicated', 'Indicated Prevention'],
    ['  старое звено ', 'старое звено'],
    ['  ', '—'],
  ])('levelLabel(%j) = %j', (text, label) => expect(levelLabel(text)).toBe(label));
});

describe('work-kind selection', () => {
  it.each([
    ['{}', { catalog: [], custom: [] }],
    ['not json', { catalog: [], custom: [] }],
    [
      '{"catalog":["L1_universal_0","X","L1_universal_0"," L2_selective_1 "],"custom":[" свой ","","свой"]}',
      { catalog: ['L1_universal_0', 'L2_selective_1'], custom: ['свой', 'свой'] },
    ],
  ])('parses %j', (text, selection) => expect(parseWorkTypes(text)).toEqual(selection));

  it('writes "{}" when empty and both keys otherwise', () => {
    expect(serializeWorkTypes({ catalog: [], custom: [' '] })).toBe('{}');
    expect(serializeWorkTypes({ catalog: ['L5_tertiary_2', 'nope'], custom: [] })).toBe('{"catalog":["L5_tertiary_2"],"custom":[]}');
  });

  it('toggles known ids only', () => {
    const s = toggleWorkType({ catalog: [], custom: [] }, 'L1_universal_1');
    expect(s.catalog).toEqual(['L1_universal_1']);
    expect(toggleWorkType(s, 'L1_universal_1').catalog).toEqual([]);
    expect(toggleWorkType(s, 'L9_x_0')).toBe(s);
  });

  it.each([
    [['L1_universal_0'], [], 'Законодательные меры, социальные нормы и общественные инициативы'],
    [['L1_universal_0'], ['Своё'], 'Законодательные меры, социальные нормы и общественные инициативы; Своё'],
    [
      ['L1_universal_0', 'L5_tertiary_2'],
      ['Своё'],
      'Законодательные меры, социальные нормы и общественные инициативы; Долгосрочная поддержка, группы самопомощи и ещё 1',
    ],
  ])('summary of %j + %j', (catalog, custom, summary) => expect(workTypesSummary({ catalog, custom })).toBe(summary));

  it('lists bullets, catalogue first', () => {
    expect(workTypesBullets({ catalog: ['L5_tertiary_2'], custom: ['Своё'] })).toBe('• Долгосрочная поддержка, группы самопомощи\n• Своё');
  });
});

describe('audience record', () => {
  it.each(['{}', '', 'not json', '[1]'])('reads %j as the default record, written with every group off', (text) => {
    expect(parseAudience(text)).toEqual(defaultAudience());
    expect(serializeAudience(parseAudience(text))).toBe(DEFAULT_JSON);
  });

  it('normalises stored groups', () => {
    const stored = JSON.stringify({
      mode: 'structured',
      groups: [
        { group: 'students', enabled: 1, count: -3, ageBand: '99' },
        { group: 'aliens', enabled: true, count: 5 },
        { group: 'parents', enabled: true, count: 2.9 },
        { group: 'parents', enabled: true, count: '7' },
        { group: 'educators', enabled: false, count: 'many' },
      ],
    });
    expect(parseAudience(stored).groups).toEqual([
      { group: 'students', enabled: true, count: null, ageBand: 'mixed' },
      { group: 'parents', enabled: true, count: 7 },
      { group: 'educators', enabled: false, count: null },
    ]);
    expect(parseAudience('{"groups":[{"group":"parents","count":2.9}]}').groups[1].count).toBe(2);
  });

  it('writes keys in the fixed order', () => {
    const r = defaultAudience();
    r.groups[0] = { ageBand: '11_14', count: 25, enabled: true, group: 'students' };
    r.freeText = '  ';
    expect(serializeAudience(r)).toBe(DEFAULT_JSON.replace('"enabled":false,"count":null,"ageBand":"mixed"', '"enabled":true,"count":25,"ageBand":"11_14"'));
  });

  it.each([
    ['default record', defaultAudience(), ''],
    ['blank free text', { mode: 'free_text', freeText: '  ', groups: [] }, ''],
    ['free text', { mode: 'free_text', freeText: ' 7А ', groups: [] }, 'Целевая группа (свободный ввод): 7А'],
    [
      'groups without reach',
      parseAudience('{"groups":[{"group":"students","enabled":true,"count":0},{"group":"educators","enabled":true}]}'),
      'Целевые группы и охват:\n- Учащиеся / воспитанники, возраст: Смешанный возраст\n- Педагоги',
    ],
    ['reach', parseAudience('{"groups":[{"group":"parents","enabled":true,"count":12}]}'), 'Целевые группы и охват:\n- Родители, охват: 12 чел.'],
  ])('context text of %s', (_name, record, text) => expect(audienceContextText(record)).toBe(text));
});

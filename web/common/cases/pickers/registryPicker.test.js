import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { exactSubject, namesakeDetails, pickerSubjects, pickerSuggestions, showsNotFound, suggestionDetail } from './registryPicker.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

const cards = [
  { case_id: 'a', kind: 'registry', title: 'Петрова Анна', profile: { full_name: 'Петрова Анна', grade_class: '7А', age_years: 13 } },
  { case_id: 'b', kind: 'lite', title: '7А, тревожность' },
  { case_id: 'c', kind: 'registry', title: 'Безпрофильный Иван' },
  { case_id: 'd', kind: 'registry', title: 'Петров Олег', profile: { full_name: 'Петров Олег', age_years: 15 } },
];

describe('registry person picker', () => {
  it('offers the registry entries, naming one without a profile by its title', () => {
    const subjects = pickerSubjects(cards);
    expect(subjects.map((s) => s.case_id)).toEqual(['a', 'c', 'd']);
    expect(subjects[1].profile.full_name).toBe('Безпрофильный Иван');
    expect(subjects[1].profile.age_years).toBeNull();
  });

  it.each([
    ['п', null, []],
    ['пе', null, ['a', 'd']],
    ['  ПЕТРОВ ', null, ['a', 'd']],
    ['петров', 'a', ['d']],
    ['иван', null, ['c']],
    ['смирнов', null, []],
  ])('typed %j (selected %j) suggests %j', (typed, selected, ids) => {
    expect(pickerSuggestions(pickerSubjects(cards), typed, selected).map((s) => s.case_id)).toEqual(ids);
  });

  it.each([
    [{ grade_class: '7А', age_years: 13 }, true, '7А · 13 лет'],
    [{ grade_class: '7А', age_years: 13 }, false, '13 лет'],
    [{ grade_class: '7А' }, true, '7А'],
    [{}, true, ''],
  ])('muted line of %j (grade shown: %s) is %j', (profile, grade, line) => {
    expect(suggestionDetail(profile, grade)).toBe(line);
  });

  it('tells namesakes of a list apart by class and age, and leaves everyone else bare', () => {
    const ivanov = (case_id, grade_class, age_years, full_name = 'Иванов Максим Андреевич') => ({
      case_id,
      kind: 'registry',
      title: full_name,
      profile: { full_name, grade_class, age_years },
    });
    const list = [
      ivanov('i1', '2Г', 8),
      ivanov('i2', '9А', 15, ' иванов  максим андреевич'),
      ivanov('i3', '', null),
      ivanov('solo', '5В', 11, 'Иванов Максим'),
      { case_id: 'lite', kind: 'lite', title: 'Иванов Максим Андреевич' },
    ];
    const of = (showGradeClass) => namesakeDetails(list, { idOf: (c) => c.case_id, nameOf: (c) => c.title, profileOf: (c) => c.profile, showGradeClass });
    expect([...of(true)]).toEqual([
      ['i1', '2Г · 8 лет'],
      ['i2', '9А · 15 лет'],
    ]);
    expect([...of(false)]).toEqual([
      ['i1', '8 лет'],
      ['i2', '15 лет'],
    ]);
    expect(namesakeDetails([], { idOf: (c) => c.case_id, nameOf: (c) => c.title, profileOf: (c) => c.profile }).size).toBe(0);
  });

  it('takes the exact name in any letter case on leaving, and nothing for a part of it', () => {
    const subjects = pickerSubjects(cards);
    expect(exactSubject(subjects, ' петров олег ')?.case_id).toBe('d');
    expect(exactSubject(subjects, 'Петров')).toBeNull();
    expect(exactSubject(subjects, '   ')).toBeNull();
  });

  it('says the name is missing only from two letters on, without a match or selection', () => {
    expect(showsNotFound('с', [], null)).toBe(false);
    expect(showsNotFound('см', [], null)).toBe(true);
    expect(showsNotFound('см', [], 'a')).toBe(false);
    expect(showsNotFound('пе', [{}], null)).toBe(false);
  });
});

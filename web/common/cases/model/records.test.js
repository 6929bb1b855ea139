import { afterEach, describe, expect, it } from 'vitest';
import { sortCaseSummaries, sortGroupSessions, sortRegistrySubjects, stampSeconds } from './listSort.js';
import { genderLabel, genderOptions, normalizeGender, normalizeRegistryProfile, registryCardTitle, searchRegistryByName } from './registry.js';

afterEach(() => {
  delete globalThis.window;
});

describe('list sorting', () => {
  const rows = [
    { situation_title: 'ель', created_at: '100', updated_at: '500' },
    { situation_title: 'Ёж', created_at: '200', updated_at: '500' },
    { situation_title: 'ЁЖ', created_at: 'garbage', updated_at: '' },
  ];
  const titles = (list) => list.map((r) => r.situation_title);

  it.each([
    ['updated_desc', ['Ёж', 'ель', 'ЁЖ']],
    ['created_desc', ['Ёж', 'ель', 'ЁЖ']],
    ['created_asc', ['ЁЖ', 'ель', 'Ёж']],
    ['name_asc', ['Ёж', 'ЁЖ', 'ель']],
  ])('orders the case list by %s', (order, expected) => {
    expect(titles(sortCaseSummaries(rows, order))).toEqual(expected);
    expect(titles(rows)).toEqual(['ель', 'Ёж', 'ЁЖ']);
  });

  it('keeps a list already in order as it is, ties included, and sorts one whose last pair is out of order', () => {
    const ordered = [
      { situation_title: 'a', created_at: '300', updated_at: '900' },
      { situation_title: 'b', created_at: '300', updated_at: '900' },
      { situation_title: 'c', created_at: '100', updated_at: '900' },
      { situation_title: 'd', created_at: '500', updated_at: '400' },
    ];
    const same = sortCaseSummaries(ordered, 'updated_desc');
    expect(titles(same)).toEqual(['a', 'b', 'c', 'd']);
    expect(same).not.toBe(ordered);
    const lastOut = [...ordered.slice(0, 3), { situation_title: 'e', created_at: '1', updated_at: '901' }];
    expect(titles(sortCaseSummaries(lastOut, 'updated_desc'))).toEqual(['e', 'a', 'b', 'c']);
    expect(titles(sortCaseSummaries(lastOut, 'created_asc'))).toEqual(['e', 'c', 'a', 'b']);
  });

  it.each([
    ['', 0],
    ['1700000000', 1700000000],
    ['2024-01-01T00:00:01.900Z', 1704067201],
    ['nope', 0],
  ])('reads the stamp %j as %d', (text, seconds) => {
    expect(stampSeconds(text)).toBe(seconds);
  });

  it('names registry subjects by full name, else title, and group sessions by date', () => {
    const subjects = [
      { profile: { full_name: 'Яков' }, situation_title: 'А' },
      { profile: { full_name: '' }, situation_title: 'Борис' },
    ];
    expect(sortRegistrySubjects(subjects, 'name_asc').map((s) => s.situation_title)).toEqual(['Борис', 'А']);
    const sessions = [
      { title: 'a', session_date: '2024-02-01' },
      { title: 'b', session_date: 'bad', created_at: '1' },
      { title: 'c', session_date: '2024-03-01' },
    ];
    expect(sortGroupSessions(sessions, 'updated_desc').map((s) => s.title)).toEqual(['c', 'a', 'b']);
    expect(sortGroupSessions(sessions, 'created_asc').map((s) => s.title)).toEqual(['b', 'a', 'c']);
  });
});

describe('registry profile', () => {
  it.each([
    ['12.7', 12],
    ['-1', null],
    ['abc', null],
    ['', null],
    [0, 0],
  ])('normalises the age %j to %j', (age, expected) => {
    expect(normalizeRegistryProfile({ age_years: age }).age_years).toBe(expected);
  });

  it('normalises texts and gender, and titles the card', () => {
    const p = normalizeRegistryProfile({ full_name: ' Соколова Анна ', gender: 'Male', phone: 0, notes: false, grade_class: '7Б', age_years: 13 });
    expect(p).toMatchObject({ full_name: 'Соколова Анна', gender: 'unknown', phone: '', notes: '' });
    expect(registryCardTitle(p)).toBe('Соколова Анна · 7Б · 13 лет');
    expect(normalizeRegistryProfile('x')).toEqual(normalizeRegistryProfile({}));
  });

  it('offers and labels genders by language', () => {
    expect(genderOptions('ru-RU')).toEqual(['unknown', 'male', 'female']);
    expect(genderOptions('en')).toEqual(['unknown', 'male', 'female', 'other']);
    expect(normalizeGender('other', 'ru')).toBe('unknown');
    expect(genderLabel('female', 'ru')).toBe('Женский');
    globalThis.window = { location: { search: '?edition=intl' } };
    expect(genderLabel('female', 'ru')).toBe('Female');
  });

  it('searches names from two characters on', () => {
    const rows = [
      { case_id: 'a', profile: { full_name: 'Соколова Анна' } },
      { case_id: 'b', profile: { full_name: 'Сокол Пётр' } },
    ];
    expect(searchRegistryByName(rows, 'с')).toEqual([]);
    expect(searchRegistryByName(rows, ' СОК ', 'b').map((r) => r.case_id)).toEqual(['a']);
  });
});

import { describe, expect, it } from 'vitest';
import { aliasMarkerMap, aliasRows, isCommercial, markerFor, markerPreview, newId, participantRoleLabel, participantRoles, withNameParts } from './roles.js';
import { sanitizeNotes, sanitizePii } from './sanitize.js';

const p = (role, realName, aliasId = `${role}-${realName}`) => ({ aliasId, role, realName });

describe('participants and markers', () => {
  it('numbers named participants per role and skips blank names', () => {
    const list = [p('student', ' Аня '), p('student', '  '), p('parent', 'Ольга'), p('student', 'Петя')];
    expect([...aliasMarkerMap(list)]).toEqual([
      ['Аня', '[Ученик №1]'],
      ['Ольга', '[Родитель №1]'],
      ['Петя', '[Ученик №2]'],
    ]);
    expect(aliasRows(list)).toEqual([
      { alias_id: 'student- Аня ', role: 'student', role_no: 1, real_name: 'Аня' },
      { alias_id: 'parent-Ольга', role: 'parent', role_no: 1, real_name: 'Ольга' },
      { alias_id: 'student-Петя', role: 'student', role_no: 2, real_name: 'Петя' },
    ]);
    expect([0, 1, 2, 3].map((i) => markerPreview(list, i))).toEqual(['[Ученик №1]', 'после ввода имени', '[Родитель №1]', '[Ученик №2]']);
  });

  it('gives a repeated name the later marker', () => {
    expect(aliasMarkerMap([p('student', 'Аня', 'a'), p('student', 'Аня', 'b')]).get('Аня')).toBe('[Ученик №2]');
  });

  it.each([
    ['student', false, 'Ученик'],
    ['student', true, 'Клиент'],
    ['other', false, 'Другое лицо'],
    ['teacher', true, 'Коллега / куратор'],
    ['coach', false, 'coach'],
  ])('labels role %s (commercial %s) as %s', (role, commercial, label) => {
    expect(participantRoleLabel(role, commercial)).toBe(label);
  });

  it('offers the roles of the organisation and marks unknown roles by key', () => {
    expect(participantRoles(true)).toEqual(['client', 'partner', 'parent', 'other']);
    expect(participantRoles(false)).toEqual(['student', 'parent', 'teacher', 'other']);
    expect(markerFor('other', 1)).toBe('[Лицо №1]');
    expect(markerFor('coach', 2)).toBe('[coach №2]');
  });

  it('counts only the exact org type "commercial" as commercial', () => {
    expect([{ org_type: 'commercial' }, { org_type: 'Commercial' }, {}, null].map(isCommercial)).toEqual([true, false, false, false]);
  });

  it('makes UUID-shaped ids without a UUID source too', () => {
    const shape = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}$/;
    expect(newId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
    const saved = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
    Object.defineProperty(globalThis, 'crypto', { value: {}, configurable: true });
    try {
      expect(newId()).toMatch(shape);
    } finally {
      Object.defineProperty(globalThis, 'crypto', saved);
    }
  });
});

describe('sanitizePii', () => {
  const oleg = new Map([['Олег', '[Ученик №1]']]);
  const names = new Map([
    ['Олег', '[Ученик №1]'],
    ['Олег Петров', '[Ученик №2]'],
  ]);

  it.each([
    ['Олег пришёл', oleg, '[Ученик №1] пришёл', ['Name']],
    ['Олегович пришёл', oleg, 'Олегович пришёл', []],
    ['олег', oleg, 'олег', []],
    ['Олег2', oleg, '[Ученик №1]2', ['Name']],
    ['Олег Петров и Олег', names, '[Ученик №2] и [Ученик №1]', ['Name']],
    ['тел. +7 (916) 123-45-67', undefined, 'тел. [Телефон]', ['Phone']],
    ['код 1234567', undefined, 'код 1234567', []],
    ['12.03.2024', undefined, '12.03.2024', []],
    ['1234567890123456', undefined, '1234567890123456', []],
    ['паспорт 45 06 123456', undefined, 'паспорт [Документ]', ['Document']],
    ['СНИЛС 123-456-789 01', undefined, 'СНИЛС [Документ]', ['Document']],
    ['учится в школе №5', undefined, 'учится в школе №5', []],
    ['Школа №5, СОШ 12, гимназия #3', undefined, '[Организация], [Организация], [Организация]', ['Organization']],
    ['ул. Ленина 5а', undefined, '[Адрес]', ['Address']],
    ['г. Москва', undefined, '[Адрес]', ['Address']],
    ['дом ребёнка', undefined, '[Адрес]', ['Address']],
    ['пиши на anna.k+1@mail.ru', undefined, 'пиши на [Email]', ['Email']],
    ['тел 89161234567, почта a@b.co', undefined, 'тел [Телефон], почта [Email]', ['Email', 'Phone']],
  ])('%s', (text, map, expected, types) => {
    const r = sanitizePii(text, map);
    expect(r.sanitizedText).toBe(expected);
    expect(r.detectedTypes).toEqual(types);
    expect(r.hasMatches).toBe(types.length > 0);
  });

  it('finds a phone written right after a date or after another phone', () => {
    expect(sanitizePii('звонок 12.03.2024 8 916 123 45 67').sanitizedText).toBe('звонок 12.03.2024 [Телефон]');
    expect(sanitizePii('89161234567 89161234568').sanitizedText).toBe('[Телефон] [Телефон]');
  });

  it('never matches inside a marker it has written', () => {
    const odd = new Map([
      ['Ученик Петров', '[Ученик №2]'],
      ['Ученик', '[Лицо №1]'],
    ]);
    expect(sanitizePii('Ученик Петров и Ученик', odd).sanitizedText).toBe('[Ученик №2] и [Лицо №1]');
  });

  it('accepts a plain object as the name map and ignores empty names', () => {
    expect(sanitizePii('Аня', { Аня: '[Ученик №1]', '': '[x]' }).sanitizedText).toBe('[Ученик №1]');
  });

  it('replaces a first name or surname alone in outgoing texts, and a shared one by a neutral marker', () => {
    const names = withNameParts(
      new Map([
        ['Соколова Анна', '[Ученик №1]'],
        ['Петрова Анна', '[Родитель №1]'],
        ['Ян Ли', '[Ученик №2]'],
      ]),
    );
    expect(sanitizePii('Соколова Анна, Соколова, Анна, Петрова, Ли', names).sanitizedText).toBe('[Ученик №1], [Ученик №1], [Участник], [Родитель №1], Ли');
  });

  it('empties whitespace-only notes but leaves such text to sanitizePii', () => {
    expect(sanitizeNotes('   \n')).toEqual({ sanitizedText: '', hasMatches: false, detectedTypes: [] });
    expect(sanitizePii('   \n')).toEqual({ sanitizedText: '   \n', hasMatches: false, detectedTypes: [] });
    expect(sanitizePii('')).toEqual({ sanitizedText: '', hasMatches: false, detectedTypes: [] });
  });

  it('cleans notes with participants, phones and names together', () => {
    const map = aliasMarkerMap([p('student', 'Аня'), p('student', 'Олег')]);
    expect(sanitizeNotes('Аня и Олег поссорились, тел. 8 916 123 45 67', map).sanitizedText).toBe('[Ученик №1] и [Ученик №2] поссорились, тел. [Телефон]');
  });
});

import { describe, expect, it } from 'vitest';
import { aliasMarkerMap, aliasRows, isCommercial, markerFor, markerPreview, newId, participantRoleLabel, participantRoles, withNameParts } from './roles.js';
import { sanitizeNotes, sanitizePii } from '../../privacy/sanitize.js';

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

describe('sanitizing with case markers', () => {
  it('replaces a first name or surname alone in outgoing texts, and a shared one by a neutral marker', () => {
    // "Ли" is too short to be a part of its own, but the matcher knows it as
    // the surname of "Ян Ли".
    const names = withNameParts(
      new Map([
        ['Соколова Анна', '[Ученик №1]'],
        ['Петрова Анна', '[Родитель №1]'],
        ['Ян Ли', '[Ученик №2]'],
      ]),
    );
    expect(sanitizePii('Соколова Анна, Соколова, Анна, Петрова, Ли', names).sanitizedText).toBe('[Ученик №1], [Ученик №1], [Имя], [Родитель №1], [Ученик №2]');
  });

  it('cleans notes with participants, phones and names together', () => {
    const map = aliasMarkerMap([p('student', 'Аня'), p('student', 'Олег')]);
    expect(sanitizeNotes('Аня и Олег поссорились, тел. 8 916 123 45 67', map).sanitizedText).toBe('[Ученик №1] и [Ученик №2] поссорились, тел. [Телефон]');
  });
});

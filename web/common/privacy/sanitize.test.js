import { describe, expect, it } from 'vitest';
import { loadNameDictionary } from './nameDictionary.js';
import { sanitizeNotes, sanitizePii } from './sanitize.js';

// The matcher reads names with the dictionary of names, loaded once here.
await loadNameDictionary();

describe('sanitizePii', () => {
  const oleg = new Map([['Олег', '[Ученик №1]']]);
  const names = new Map([
    ['Олег', '[Ученик №1]'],
    ['Олег Петров', '[Ученик №2]'],
  ]);

  it.each([
    ['Олег пришёл', oleg, '[Ученик №1] пришёл', ['Name']],
    ['Олегович пришёл', oleg, 'Олегович пришёл', []],
    ['олег', oleg, '[Ученик №1]', ['Name']],
    ['ОЛЕГОМ', oleg, '[Ученик №1]', ['Name']],
    ['Олег2', oleg, '[Ученик №1]2', ['Name']],
    // A name part two people share stands for neither.
    ['Олег Петров и Олег', names, '[Ученик №2] и [Имя]', ['Name']],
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
    // The keyword starts a word: "каждом" holds no "дом", "напр." no "пр.".
    ['на каждом уроке, напр. Москва', undefined, 'на каждом уроке, напр. Москва', []],
    ['пиши на anna.k+1@mail.ru', undefined, 'пиши на [Email]', ['Email']],
    ['тел 89161234567, почта a@b.co', undefined, 'тел [Телефон], почта [Email]', ['Email', 'Phone']],
  ])('%s', (text, map, expected, types) => {
    const r = sanitizePii(text, map);
    expect(r.sanitizedText).toBe(expected);
    expect(r.detectedTypes).toEqual(types);
    expect(r.hasMatches).toBe(types.length > 0);
  });

  it('finds the names of the map in any grammatical form, ё written as е, in any letter case', () => {
    const girl = new Map([['Василиса Журавлёва', '[Ученик №1]']]);
    for (const [text, expected] of [
      ['Василисе Журавлёвой позвонили', '[Ученик №1] позвонили'],
      ['мама Василисы пришла', 'мама [Ученик №1] пришла'],
      ['ВАСИЛИСА ЖУРАВЛЁВА', '[Ученик №1]'],
      ['Журавлева опоздала', '[Ученик №1] опоздала'],
    ]) {
      expect(sanitizePii(text, girl).sanitizedText).toBe(expected);
    }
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
    expect(sanitizePii('Ученик Петров и Ученик', odd).sanitizedText).toBe('[Ученик №2] и [Имя]');
  });

  it('accepts a plain object as the name map and ignores empty names', () => {
    expect(sanitizePii('Аня', { Аня: '[Ученик №1]', '': '[x]' }).sanitizedText).toBe('[Ученик №1]');
  });

  it('finds the names the map does not hold after the other rules, each person by a marker of their own', () => {
    const map = new Map([['Олег', '[Ученик №1]']]);
    for (const [text, expected, types] of [
      // The address rule first: the street's name is no person's.
      ['Олег живёт на проспект Мира 12б', '[Ученик №1] живёт на [Адрес]', ['Name', 'Address']],
      ['Петя толкнул Васю, Олег видел, Петя извинился', '[Имя №1] толкнул [Имя №2], [Ученик №1] видел, [Имя №1] извинился', ['Name']],
      ['мама Гульназ, тел. 89161234567', 'мама [Имя №1], тел. [Телефон]', ['Phone', 'Name']],
      // A note sanitised before keeps its markers and numbers the newcomers after them.
      ['[Имя №1] и Маша поссорились', '[Имя №1] и [Имя №2] поссорились', ['Name']],
      // A date stays in stored notes, whatever the words beside it.
      ['Олег родился 05.03.2013', '[Ученик №1] родился 05.03.2013', ['Name']],
    ]) {
      const r = sanitizePii(text, map);
      expect(r.sanitizedText, text).toBe(expected);
      expect(r.detectedTypes, text).toEqual(types);
    }
  });

  it('empties whitespace-only notes but leaves such text to sanitizePii', () => {
    expect(sanitizeNotes('   \n')).toEqual({ sanitizedText: '', hasMatches: false, detectedTypes: [] });
    expect(sanitizePii('   \n')).toEqual({ sanitizedText: '   \n', hasMatches: false, detectedTypes: [] });
    expect(sanitizePii('')).toEqual({ sanitizedText: '', hasMatches: false, detectedTypes: [] });
  });
});

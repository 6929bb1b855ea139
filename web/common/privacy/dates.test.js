import { describe, expect, it } from 'vitest';
import { isoDates, writtenDates } from './dates.js';
import { buildPersonMatcher, redactNames } from './names.js';

// As the outgoing guard runs the matcher.
const guarded = (m, text) => redactNames(m, text, { birthDateWords: true, addresses: true }).text;

const D = '[Дата рождения]';

describe('a known birth date in every written form', () => {
  const m = buildPersonMatcher([{ names: ['Злата'], birthDates: ['19.08.2012'] }]);
  it.each([
    ['19 авг. 2012', D],
    ['19 авг 2012', D],
    ['19 Авг. 2012 г.', D],
    ['19 августа 2012 г.', D],
    ['19 августа 2012 года', D],
    ['19-го августа 2012', D],
    ['19 август 2012', D],
    ['19.08.2012', D],
    ['19/08/2012', D],
    ['19-08-2012', D],
    ['19 08 2012', D],
    ['19.08-2012', D],
    ['19 . 08 . 2012', D],
    ['19.8.12', D],
    ['19/08/12', D],
    ['2012.08.19', D],
    ['2012-08-19', D],
    ['2012/8/19', D],
    ['08/19/2012', D],
    ['19\u00a0авг.\u00a02012', D],
    ['August 19, 2012', D],
    ['Aug. 19 2012', D],
    ['19th of August 2012', D],
    ['19 Aug 2012', D],
    ['пришла (19.08.2012), а потом', `пришла (${D}), а потом`],
    ['19.08.2012г.', D],
    // The month in Roman numerals, as documents write it.
    ['19.VIII.2012', D],
    ['19 VIII 2012 г.', D],
    ['19-VIII-12', D],
  ])('%s', (input, expected) => {
    expect(guarded(m, input)).toBe(expected);
  });

  it.each([
    // Ordinary numbers, scores, years, classes, times and other dates stay.
    ['счёт 19:08, 2012 год', 'счёт 19:08, 2012 год'],
    ['класс 5/2, кабинет 19, 08 человек', 'класс 5/2, кабинет 19, 08 человек'],
    ['в 2012 году, 19 баллов из 20', 'в 2012 году, 19 баллов из 20'],
    ['Встреча 20.08.2012 в 10:00', 'Встреча 20.08.2012 в 10:00'],
    ['19 августа, в 2012', '19 августа, в 2012'],
    ['тест 19 08 2012 13', 'тест 19 08 2012 13'],
    ['версия 1.19.08.2012', 'версия 1.19.08.2012'],
    ['19.08.20123', '19.08.20123'],
    ['19 лет 2012', '19 лет 2012'],
    ['08/19/2013', '08/19/2013'],
    // The month first only where the second number cannot be a month, or in English.
    ['08/12/2012', '08/12/2012'],
    // A Roman numeral in small letters or before the day is no month.
    ['19.viii.2012, глава VIII 19, 2012', '19.viii.2012, глава VIII 19, 2012'],
  ])('leaves "%s" as it is', (input, expected) => {
    expect(guarded(m, input)).toBe(expected);
  });

  it('reads "/" with the month first in an English text', () => {
    const may = buildPersonMatcher([{ names: ['Mila'], birthDates: ['2012-05-03'] }]);
    expect(guarded(may, 'Appointment on 05/03/2012.')).toBe(`Appointment on ${D}.`);
    expect(guarded(may, 'Приём 05/03/2012.')).toBe('Приём 05/03/2012.');
    expect(guarded(may, 'Приём 03.05.2012.')).toBe(`Приём ${D}.`);
  });
});

describe("anyone's full date beside the words of a birth date", () => {
  const m = buildPersonMatcher([]);
  it.each([
    ['Дата рождения мамы: 30.01.1987', `Дата рождения мамы: ${D}`],
    ['дата рождения отца ребёнка по паспорту: 3 марта 1980 г.', `дата рождения отца ребёнка по паспорту: ${D}`],
    ['д. р. 30 янв. 1987', `д. р. ${D}`],
    ['д.р. 30/01/87', `д.р. ${D}`],
    ['ДР 30.01.1987', `ДР ${D}`],
    ['Петров, 30.01.1987 г. р.', `Петров, ${D} г. р.`],
    ['родился в Омске 30 01 1987', `родился в Омске ${D}`],
    ['родилась 30-го января 1987 года', `родилась ${D}`],
    ['DOB: 01/30/1987', `DOB: ${D}`],
    ['born on January 30, 1987', `born on ${D}`],
    ['date of birth 30 Jan 1987', `date of birth ${D}`],
    ['Дата рождения [Ученик №1]: 30.01.1987', `Дата рождения [Ученик №1]: ${D}`],
  ])('%s', (input, expected) => {
    expect(guarded(m, input)).toBe(expected);
  });

  it.each([
    // Six words between, a sentence between, a number between, "др." in small letters.
    'родился в очень маленьком городе на севере 30.01.1987',
    'Дата рождения не указана. Встреча 30.01.2024',
    'родился в 2013 году, 31.01.2024 пришёл',
    'книги, тетради и др. 30.01.2024',
    'день рождения отмечали, 30.01.2024 — праздник',
  ])('leaves "%s" as it is', (input) => {
    expect(guarded(m, input)).toBe(input);
  });

  it('leaves such dates in stored notes', () => {
    expect(redactNames(m, 'Дата рождения мамы: 30.01.1987').text).toBe('Дата рождения мамы: 30.01.1987');
  });
});

describe('stored birth dates', () => {
  it.each([
    ['19 авг. 2012', ['2012-08-19']],
    ['19 августа 2012 г.', ['2012-08-19']],
    ['19 08 2012', ['2012-08-19']],
    ['2012.08.19', ['2012-08-19']],
    ['08/19/2012', ['2012-08-19']],
    // Either order where "/" leaves it open; either century for two digits.
    ['05/03/2012', ['2012-03-05', '2012-05-03']],
    ['19.08.12', ['2012-08-19', '1912-08-19']],
    ['August 19, 2012', ['2012-08-19']],
    ['19.08.2012 и 20.08.2012', []],
    ['до 19.08.2012', []],
    ['2012', []],
  ])('%s', (value, dates) => {
    expect(isoDates(value).sort()).toEqual([...dates].sort());
  });

  it('finds the dates of a long text in one pass over its digits', () => {
    const text = 'Счёт 5:2, 19 авг. 2012, класс 5/2. '.repeat(2000);
    const found = writtenDates(text);
    expect(found).toHaveLength(2000);
    expect(text.slice(found[1].start, found[1].end)).toBe('19 авг. 2012');
  });
});

import { describe, expect, it } from 'vitest';
import { dateValidationMessage, ruDay } from './dateField.js';

const validity = (over) => ({ valid: false, badInput: false, valueMissing: false, rangeUnderflow: false, rangeOverflow: false, ...over });

describe('date field messages', () => {
  it.each([
    ['ru', { valid: true }, {}, ''],
    ['ru', validity({ valueMissing: true }), {}, 'Укажите дату (дд.мм.гггг).'],
    ['ru', validity({ badInput: true }), {}, 'Введите дату в формате дд.мм.гггг.'],
    ['ru', validity({ rangeUnderflow: true }), { min: '2013-03-15' }, 'Дата должна быть не раньше 15.03.2013.'],
    ['ru', validity({ rangeOverflow: true }), { max: '2026-12-31' }, 'Дата должна быть не позже 31.12.2026.'],
    ['ru', validity({ customError: true }), {}, 'Введите дату в формате дд.мм.гггг.'],
    ['intl', validity({ valueMissing: true }), {}, ''],
    ['intl', validity({ rangeUnderflow: true }), { min: '2013-03-15' }, ''],
    ['ru', null, {}, ''],
  ])('%s %j %j', (edition, v, bounds, expected) => {
    expect(dateValidationMessage(v, bounds, edition)).toBe(expected);
  });

  it.each([
    ['2013-03-15', '15.03.2013'],
    ['2026-12-01', '01.12.2026'],
    ['15.03.2013', '15.03.2013'],
    ['', ''],
    [undefined, ''],
  ])('%j reads %j', (iso, shown) => {
    expect(ruDay(iso)).toBe(shown);
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { addressSpans } from './addresses.js';
import { peopleTable } from '../../../tests/support/peopleTable.mjs';
import { applyPeopleChanges, guardText, guardTextNow, markPeopleReady, resetKnownPeople } from './guard.js';
import { parseAddress } from './knownAddresses.js';
import { startKnownPeople, stopKnownPeople } from './knownPeople.js';
import { sanitizePii } from './sanitize.js';

const A = '[Адрес]';
const masked = (text) => {
  let out = '';
  let last = 0;
  for (const s of addressSpans(text)) {
    out += text.slice(last, s.start) + A;
    last = s.end;
  }
  return out + text.slice(last);
};

describe('the keyword rule', () => {
  it.each([
    // As of old.
    ['ул. Ленина 5а', A],
    ['г. Москва', A],
    // A town has no house: the date after it stays.
    ['г. Москва, 12.03.2024', `${A}, 12.03.2024`],
    ['дом ребёнка', A],
    ['Живёт на проспект Мира 12б, на каждом уроке скучает.', `Живёт на ${A}, на каждом уроке скучает.`],
    // The house, flat, block and building with the street.
    ['ул. Кленовая, д. 14, кв. 52, подъезд 2', `${A}, подъезд 2`],
    ['пр. Мира 12б, корп. 2, стр. 1, кв. 7.', `${A}.`],
    ['ул. Садовая 5-3', A],
    // Declined keywords, with a capitalised name and a house.
    ['живёт на улице Кленовой, дом 14, квартира 52.', `живёт на ${A}.`],
    ['переходит улицу Садовую 5 раз в день', `переходит ${A} раз в день`],
    ['на проспекте Победы, 7', `на ${A}`],
    ['в переулке Тихом 3, кв. 1', `в ${A}`],
    // A house or a flat with its number.
    ['живёт в доме 14 по Кленовой', `живёт в ${A}`],
    ['д. 14, кв. 52', A],
    ['в квартире 52 было тихо', `в ${A} было тихо`],
  ])('%s', (input, expected) => {
    expect(masked(input)).toBe(expected);
  });

  it.each([
    'Школа на улице Гагарина, у площади Победы.',
    'Гуляет на улице с друзьями, на улице дети 5 лет.',
    'На каждом уроке он дома, дома 3 брата.',
    'Встретились у дома культуры.',
  ])('leaves what is no home address: %s', (input) => {
    expect(masked(input)).toBe(input);
  });

  it('holds for stored notes as for the guard', () => {
    expect(sanitizePii('Адрес: ул. Кленовая, д. 14, кв. 52').sanitizedText).toBe(`Адрес: ${A}`);
  });
});

describe('a stored address', () => {
  it.each([
    ['ул. Кленовая, д. 14, кв. 52', { stems: ['кленов'], house: '14', flat: '52' }],
    ['Кленовая 14-52', { stems: ['кленов'], house: '14', flat: '52' }],
    ['Казань, Кленовая, 14', { stems: ['кленов'], house: '14', flat: null }],
    ['Россия, Респ. Татарстан, г. Казань, пр-т Победы, д. 7, корп. 2, кв. 3', { stems: ['побед'], house: '7', flat: '3' }],
    ['ул. 8 Марта, 5', { stems: ['март'], house: '5', flat: null }],
    ['Совпадает', null],
    ['г. Казань', null],
  ])('%s', (stored, parsed) => {
    expect(parseAddress(stored)).toEqual(parsed);
  });
});

describe('a known address in any order, case and separator', () => {
  afterEach(() => resetKnownPeople());
  const know = () => {
    markPeopleReady();
    applyPeopleChanges([
      { key: 1, names: ['Берестова Ульяна'], marker: '[Ученик №1]', addresses: ['ул. Кленовая, д. 14, кв. 52'] },
      { key: 2, addresses: 'г. Казань, пр-т Победы, д. 7, кв. 3' },
    ]);
  };

  it.each([
    ['Кленовая 14-52', A],
    ['КЛЕНОВАЯ 14/52', A],
    ['Кленовая, 14, 52', A],
    ['живёт на улице Кленовой, дом 14, квартира 52.', `живёт на ${A}.`],
    ['живёт в доме 14 по Кленовой', `живёт в ${A}`],
    ['квартира 52, дом 14, улица Кленовая', A],
    ['Кленовая улица, 14', A],
    ['Ульяна с Кленовой 14', `[Ученик №1] с ${A}`],
    // Written in Latin letters, as in a document for a school abroad.
    ['lives at Klenovaya 14-52', `lives at ${A}`],
    // The flat between the house and the street after it.
    ['живут в 14-52 по Кленовой', `живут в ${A}`],
    ['Klenovaja street 14, flat 52; ul. Klenovaya, 14', `${A}; ul. ${A}`],
    ['Победы 7-3', A],
  ])('%s', (input, expected) => {
    know();
    expect(guardTextNow(input)).toBe(expected);
  });

  it.each(['Кленовая 15', '14-52 минуты по Кленовой шли', 'в 14 лет на Кленовой', 'День Победы 7 мая', 'кленовый лист, 14 штук'])('leaves "%s"', (input) => {
    know();
    expect(guardTextNow(input)).toBe(input);
  });

  it("knows a form's own address, not stored yet, for its own request only", async () => {
    markPeopleReady();
    const people = [{ names: [], addresses: ['Липовая 3-7'] }];
    expect(await guardText('живёт: Липовая, 3, кв. 7', { people })).toBe(`живёт: ${A}`);
    expect(await guardText('живёт: Липовая, 3, кв. 7')).toBe(`живёт: Липовая, 3, ${A}`);
  });

  it('forgets an address with its row', () => {
    know();
    applyPeopleChanges([{ key: 2, removed: true }]);
    expect(guardTextNow('Победы 7-3')).toBe('Победы 7-3');
    expect(guardTextNow('Кленовая 14-52')).toBe(A);
    resetKnownPeople();
    markPeopleReady();
    expect(guardTextNow('Кленовая 14-52')).toBe('Кленовая 14-52');
  });
});

describe("addresses of the back end's list", () => {
  afterEach(() => stopKnownPeople());

  it('are learned from the list after unlock and from its changes, and forgotten with their rows', async () => {
    const table = peopleTable();
    table.write({ 'case:r1/0': { source: 'registry', names: ['Берестова Ульяна'], addresses: ['ул. Кленовая, д. 14, кв. 52'] } });
    const call = table.backend({ terminal_get_config: () => ({ org_type: 'education' }) });
    await startKnownPeople(call);
    expect(await guardText('Ульяна, Кленовая 14-52')).toBe(`[Ученик №1], ${A}`);
    table.write({ 'file:f1/0': { source: 'request', addresses: ['Садовая 5, кв. 9', 'Липовая 3'] } });
    expect(await guardText('Садовая 5-9 и Липовая 3')).toBe(`${A} и ${A}`);
    table.write({ 'file:f1/0': null, 'case:r1/0': { source: 'registry', names: ['Берестова Ульяна'] } });
    expect(await guardText('Кленовая 14-52, Садовая 5-9')).toBe('Кленовая 14-52, Садовая 5-9');
  });
});

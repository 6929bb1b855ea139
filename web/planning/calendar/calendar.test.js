import { afterEach, describe, expect, it } from 'vitest';
import { currencyLabel } from '../../common/edition.js';
import {
  canSave,
  defaultDialog,
  dialogFromSlot,
  dialogStatus,
  joinNotes,
  newSlotId,
  parsePrice,
  priceFieldLabel,
  seriesIds,
  slotsByCell,
  slotsToSave,
  splitNotes,
  weekDays,
  weekStart,
  weekWindow,
} from './calendarLogic.js';

const at = (y, m, d, h = 0, min = 0) => Math.floor(new Date(y, m - 1, d, h, min).getTime() / 1000);
const slot = (over) => ({
  slot_id: 'slot-1',
  case_id: '',
  specialist_id: 'u1',
  start_time: at(2026, 3, 10, 10),
  end_time: at(2026, 3, 10, 10, 50),
  buffer_minutes: 15,
  recurrence_weeks: 1,
  visit_status: 'scheduled',
  client_name: 'Анна',
  notes: '',
  ...over,
});

describe('week', () => {
  it.each([
    ['Sunday goes back six days', new Date(2026, 2, 15, 18), '2026-03-09'],
    ['a Monday is its own week', new Date(2026, 2, 9, 0, 0), '2026-03-09'],
    ['Saturday night', new Date(2026, 2, 14, 23, 59), '2026-03-09'],
  ])('%s', (_, ref, monday) => {
    const start = weekStart(ref);
    expect([start.getFullYear(), start.getMonth() + 1, start.getDate(), start.getHours(), start.getMinutes()]).toEqual([
      ...monday.split('-').map(Number),
      0,
      0,
    ]);
  });

  it('puts each slot in the cell of its local day and hour, in list order, and leaves the rest out', () => {
    const ref = new Date(2026, 2, 11);
    const { endEpoch } = weekWindow(ref);
    const slots = [
      slot({ slot_id: 'a', start_time: at(2026, 3, 10, 10, 30) }),
      slot({ slot_id: 'b', start_time: at(2026, 3, 10, 10) }),
      slot({ slot_id: 'early', start_time: at(2026, 3, 10, 7, 30) }),
      slot({ slot_id: 'late', start_time: at(2026, 3, 10, 21) }),
      slot({ slot_id: 'last', start_time: at(2026, 3, 15, 20, 59) }),
      slot({ slot_id: 'next-monday', start_time: endEpoch }),
    ];
    const cells = slotsByCell(slots, weekDays(ref));
    expect(Object.fromEntries([...cells].map(([k, v]) => [k, v.map((s) => s.slot_id)]))).toEqual({ '1:10': ['a', 'b'], '6:20': ['last'] });
  });
});

describe('price line in the notes', () => {
  it.each([
    ['price alone', '3000', '', 'Price: 3000'],
    ['price and notes', '2500', 'Первая встреча', 'Price: 2500\nПервая встреча'],
    ['no price keeps the notes untrimmed', '', '  как есть \n', '  как есть \n'],
  ])('%s', (_, price, notes, stored) => {
    expect(joinNotes(price, notes)).toBe(stored);
  });

  it.each([
    ['the first line', 'Price: 2000\nзаметка', { price: '2000', notes: 'заметка' }],
    ['lower case in the middle', 'До встречи price: 1200 после', { price: '1200', notes: 'До встречи после' }],
    ['the first of two', 'PRICE:900 и Price: 100', { price: '900', notes: 'и Price: 100' }],
    ['no digits is no price', 'Price: бесплатно', { price: '', notes: 'Price: бесплатно' }],
  ])('reads %s', (_, notes, fields) => {
    expect(splitNotes(notes)).toEqual(fields);
    expect(parsePrice(notes)).toBe(fields.price === '' ? null : fields.price);
  });
});

describe('slot dialog', () => {
  const cases = [{ case_id: 'c1', situation_title: 'Конфликт в 7Б' }];
  const day = new Date(2026, 2, 10);

  it.each([
    ['no date', { date: '' }, false],
    ['a consultation without case and name', {}, false],
    ['a consultation with a case only', { caseId: 'c1' }, true],
    ['an event without a title', { type: 'group' }, false],
    ['an event with a title', { type: 'group', clientName: 'Тренинг' }, true],
  ])('%s: can be saved or not', (_, over, ok) => {
    expect(canSave({ ...defaultDialog(day), ...over })).toBe(ok);
  });

  it.each([
    ['the typed name', { caseId: 'c1', clientName: 'Маша' }, 'Маша'],
    ["the linked case's title", { caseId: 'c1' }, 'Конфликт в 7Б'],
    ['"Без имени" for a case no longer listed', { caseId: 'gone' }, 'Без имени'],
  ])('a consultation is named by %s', (_, over, name) => {
    const [saved] = slotsToSave({ ...defaultDialog(day), ...over }, { cases, specialistId: 'u1', ids: ['s1'] });
    expect(saved.client_name).toBe(name);
  });

  it('books a weekly series with its own ids, the repeat count and the price line', () => {
    const dialog = { ...defaultDialog(day, '16:00'), clientName: 'Иван', repeat: 3, price: '2000', duration: 0 };
    const slots = slotsToSave(dialog, { cases, specialistId: 'u1', ids: ['s1', 's2', 's3'] });
    expect(slots.map((s) => [s.slot_id, s.start_time, s.end_time, s.recurrence_weeks])).toEqual([
      ['s1', at(2026, 3, 10, 16), at(2026, 3, 10, 16), 3],
      ['s2', at(2026, 3, 17, 16), at(2026, 3, 17, 16), 3],
      ['s3', at(2026, 3, 24, 16), at(2026, 3, 24, 16), 3],
    ]);
    expect(slots[0]).toEqual({
      slot_id: 's1',
      case_id: '',
      specialist_id: 'u1',
      start_time: at(2026, 3, 10, 16),
      end_time: at(2026, 3, 10, 16),
      buffer_minutes: 15,
      recurrence_weeks: 3,
      visit_status: 'scheduled',
      client_name: 'Иван',
      notes: 'Price: 2000',
    });
  });

  it('reopens a slot with its stored name, so saving it unchanged changes nothing', () => {
    const stored = slot({ case_id: 'c1', client_name: 'Анна Смирнова', notes: 'Price: 2500\nвторая', recurrence_weeks: 8, visit_status: 'attended' });
    const dialog = dialogFromSlot(stored);
    expect(dialog).toMatchObject({ type: 'consultation', caseId: 'c1', clientName: 'Анна Смирнова', price: '2500', notes: 'вторая', duration: 50, repeat: 1 });
    expect(slotsToSave(dialog, { editing: stored, cases, ids: [] })).toEqual([stored]);
    const noCase = slot({ client_name: 'Пётр' });
    expect(canSave(dialogFromSlot(noCase))).toBe(true);
    expect(slotsToSave(dialogFromSlot(noCase), { editing: noCase, cases: [], ids: [] })).toEqual([noCase]);
  });

  it('reopens an event as its type, and an event switched to consultation stores a consultation status', () => {
    const event = slot({ visit_status: 'safety', client_name: 'Аудит', case_id: '' });
    const dialog = dialogFromSlot(event);
    expect([dialog.type, dialog.caseId, dialog.clientName]).toEqual(['safety', '', 'Аудит']);
    expect(dialogStatus({ ...dialog, type: 'consultation' })).toBe('scheduled');
    expect(dialogStatus({ ...dialog, type: 'consultation', status: 'attended' })).toBe('attended');
  });

  it('keeps the ids of a series already made when it is saved again', () => {
    let n = 0;
    const make = () => `slot-${(n += 1)}`;
    const first = seriesIds([], 3, make);
    expect(first).toEqual(['slot-1', 'slot-2', 'slot-3']);
    expect(seriesIds(first, 3, make)).toEqual(first);
    expect(seriesIds(first, 4, make)).toEqual([...first, 'slot-4']);
  });

  it.each([
    [0.123456789, 'slot-4fzzzxjyl'],
    [0.5, 'slot-i'],
  ])('id of the fraction %d', (f, id) => {
    expect(newSlotId(() => f)).toBe(id);
  });
});

describe('the price caption names the accounting currency', () => {
  afterEach(() => {
    delete globalThis.window;
  });

  it.each([
    ['?edition=ru', 'руб', 'Стоимость сеанса (руб)'],
    ['', 'RSD', 'Стоимость сеанса (RSD)'],
  ])('%j: %s', (search, unit, caption) => {
    globalThis.window = { location: { search } };
    expect(currencyLabel()).toBe(unit);
    expect(priceFieldLabel()).toBe(caption);
  });
});

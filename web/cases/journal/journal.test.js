import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { serializeSessionNote } from '../../common/cases/consultation/sessionNote.js';
import {
  caseViewSubtitle,
  caseViewTitle,
  clientPage,
  journalModules,
  quickStartRefusal,
  OPENING_VISIT,
  selectionAfterLoad,
  selectionAfterSave,
  startedVisit,
  visibleClients,
  visitTileDate,
  visitTileMinutes,
} from './journal.js';

beforeEach(() => {
  globalThis.window = { location: { search: '?edition=ru' } };
});
afterEach(() => {
  delete globalThis.window;
});

const card = (i, kind = 'lite', created = String(1_700_000_000 + i)) => ({
  case_id: `c${i}`,
  title: `Клиент ${String(i).padStart(2, '0')}`,
  kind,
  created_at: created,
});

describe('client list', () => {
  it('pages 41 entries as three pages and keeps the page below the count', () => {
    const entries = visibleClients(Array.from({ length: 41 }, (_, i) => card(i)));
    expect(clientPage(entries, 2)).toMatchObject({ page: 2, pageCount: 3 });
    expect(clientPage(entries, 2).rows.map((r) => r.case_id)).toEqual(['c40']);
    expect(clientPage(entries, 9).page).toBe(2);
    expect(clientPage([], 0)).toMatchObject({ page: 0, pageCount: 1, rows: [] });
  });

  it('keeps only pseudonyms when asked, and orders by creation with bad times last', () => {
    const cards = [card(1, 'registry'), card(2), card(3, 'lite', 'не дата'), card(4)];
    expect(visibleClients(cards, { pseudonymsOnly: true }).map((c) => c.case_id)).toEqual(['c2', 'c3', 'c4']);
    expect(visibleClients(cards, { order: 'created_desc' }).map((c) => c.case_id)).toEqual(['c4', 'c2', 'c1', 'c3']);
    expect(visibleClients(cards, { order: 'updated_desc' }).map((c) => c.case_id)).toEqual(['c4', 'c2', 'c1', 'c3']);
  });
});

describe('case view', () => {
  it.each([
    [{ situation_title: ' 7А, тревожность ', record_kind: 'consultation_lite' }, '7А, тревожность'],
    [{ record_kind: 'consultation_lite' }, 'Псевдоним'],
    [{ record_kind: 'registry_subject' }, 'Запись реестра'],
  ])('title of %j is %j', (artifacts, title) => expect(caseViewTitle(artifacts)).toBe(title));

  it('names the kind and marks a pseudonym when the registry is on', () => {
    expect(caseViewSubtitle({ record_kind: 'consultation_lite', situation_kind: 'student_support' }, { registryOn: true })).toBe(
      'Работа с учеником · псевдоним',
    );
    expect(caseViewSubtitle({ record_kind: 'consultation_lite', situation_kind: '' }, { registryOn: false })).toBe('');
  });

  it.each([
    [{}, { reception: true, consultation: true }],
    [{ enabled_modules: { consultation_journal: false } }, { reception: true, consultation: false }],
    [{ enabled_modules: { reception_journal: false, consultation_journal: false } }, { reception: false, consultation: false }],
  ])('modules of %j', (cfg, modules) => expect(journalModules(cfg)).toEqual(modules));

  it.each([
    [{ note: serializeSessionNote({ visitDate: '2026-03-05' }), created_at: '0', minutes: 45 }, '05.03.2026', '45 мин'],
    [{ note: serializeSessionNote({ visitDate: 'вчера' }), created_at: 'x', minutes: 0 }, 'Приём', 'сохранён'],
  ])('tile of %j reads %j / %j', (entry, date, minutes) => {
    expect(visitTileDate(entry)).toBe(date);
    expect(visitTileMinutes(entry)).toBe(minutes);
  });

  it('selects the newest visit when the list changes while the new visit is selected', () => {
    const newVisit = { kind: 'new-visit' };
    const three = [{ entry_id: 'v3' }, { entry_id: 'v2' }, { entry_id: 'v1' }];
    expect(selectionAfterLoad(newVisit, null, three)).toEqual({ kind: 'visit', entryId: 'v3' });
    expect(selectionAfterLoad(newVisit, three, three)).toBe(newVisit);
    expect(selectionAfterLoad(newVisit, null, [])).toBe(newVisit);
    const chosen = { kind: 'visit', entryId: 'v1' };
    expect(selectionAfterLoad(chosen, three.slice(1), three)).toBe(chosen);
  });

  // The specialist saves visit 2 and presses "+" before the answers of that
  // save (the list read again, the saved id) arrive: the new visit stays new,
  // and what is typed into it is not saved over visit 2.
  it.each([
    ['the list read after the save', (sel) => selectionAfterLoad(sel, [{ entry_id: 'v1' }], [{ entry_id: 'v2' }, { entry_id: 'v1' }])],
    ['the saved id of the visit before', (sel) => selectionAfterSave(sel, 'v2', 1)],
  ])('a new visit the specialist started stays new through %s', (_, answer) => {
    const started = startedVisit(2);
    expect(answer(started)).toBe(started);
  });

  it.each([
    ['the opening new visit', OPENING_VISIT, 0, { kind: 'visit', entryId: 'v2' }],
    ['a started new visit', startedVisit(1), 1, { kind: 'visit', entryId: 'v2' }],
    ['a visit opened meanwhile', { kind: 'visit', entryId: 'v1' }, 1, { kind: 'visit', entryId: 'v1' }],
  ])('a saved new visit becomes the selected visit from %s', (_, selection, token, expected) => {
    expect(selectionAfterSave(selection, 'v2', token)).toEqual(expected);
    expect(selectionAfterSave(selection, undefined, token)).toBe(selection);
  });
});

describe('quick start of a pseudonym', () => {
  const ACK = 'Подтвердите, что понимаете ограничения упрощённого режима.';
  const BLANK = 'Укажите короткое название — как вы узнаете клиента в работе.';
  it.each([
    [{ name: '7А, тревожность', registryOn: false, acknowledged: false }, ACK],
    [{ name: '', registryOn: false, acknowledged: false }, ACK],
    [{ name: '   ', registryOn: false, acknowledged: true }, BLANK],
    [{ name: '   ', registryOn: true, acknowledged: false }, BLANK],
    [{ name: undefined, registryOn: true, acknowledged: false }, BLANK],
    [{ name: ' 7А ', registryOn: false, acknowledged: true }, null],
    [{ name: '7А', registryOn: true, acknowledged: false }, null],
  ])('%j is refused with %j', (input, refusal) => {
    expect(quickStartRefusal(input)).toBe(refusal);
  });
});

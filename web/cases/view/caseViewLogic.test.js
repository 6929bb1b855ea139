import { describe, expect, it, vi } from 'vitest';
import {
  TOKEN_UNREADABLE,
  TOKEN_WRONG_FORMAT,
  buildSupervisionToken,
  encodeSupervisionToken,
  isFreshCase,
  parseSupervisionToken,
  participantRows,
} from './caseViewLogic.js';

const marker = (role, n) => `[${role} №${n}]`;

describe('supervision token', () => {
  it('decodes to exactly the record it was built from, Cyrillic intact', async () => {
    const buildContext = vi.fn(async () => 'Кейс: Конфликт в 7Б\nУчастники дела: [Ученик №1]');
    const token = await buildSupervisionToken('case-1', 'Конфликт в 7Б', buildContext);
    // the context is built as for a commercial case, so no external signals go out
    expect(buildContext).toHaveBeenCalledWith('case-1', { commercial: true });
    expect(token).toMatch(/^[A-Za-z0-9+/]+=*$/);
    const record = parseSupervisionToken(`  ${token}\n`);
    expect(Object.keys(record)).toEqual(['format', 'version', 'exported_at', 'case_id', 'title', 'context_text']);
    expect(record).toMatchObject({
      format: 'kovrel_case_supervision',
      version: 1,
      case_id: 'case-1',
      title: 'Конфликт в 7Б',
      context_text: 'Кейс: Конфликт в 7Б\nУчастники дела: [Ученик №1]',
    });
    expect(record.exported_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it('names an untitled case and caps the context', async () => {
    const record = parseSupervisionToken(await buildSupervisionToken('c', '  ', async () => 'я'.repeat(12001)));
    expect(record.title).toBe('Анонимный случай');
    expect(record.context_text).toHaveLength(12000);
  });

  it.each([
    ['cut short', (t) => t.slice(0, t.length - 7), TOKEN_UNREADABLE],
    ['not base64', () => '%%%', TOKEN_UNREADABLE],
    ['not UTF-8', () => btoa('\xff\xfe{}'), TOKEN_UNREADABLE],
    ['another JSON object', () => encodeSupervisionToken({ title: 'x' }), TOKEN_WRONG_FORMAT],
    ['a JSON list', () => encodeSupervisionToken(['kovrel_case_supervision']), TOKEN_WRONG_FORMAT],
  ])('refuses a token %s', async (_, spoil, message) => {
    const token = await buildSupervisionToken('c', 'Т', async () => 'контекст');
    expect(() => parseSupervisionToken(spoil(token))).toThrow(message);
  });
});

describe('participant rows', () => {
  const participants = [
    { alias_id: 'a', role: 'student', role_no: 1, real_name: 'Аня' },
    { alias_id: 'b', role: 'parent', role_no: 1, real_name: '' },
  ];
  const artifacts = { expert_by_participant: { a: { fba: { text: 'ФАП' }, bip: { text: '  ' }, mdr: { text: 'ППк' } } } };

  it('offers plans only while the module is on', () => {
    for (const iprEnabled of [true, false]) {
      const rows = participantRows({ participants, artifacts, hasSessions: true, hasPlans: true, iprEnabled, markerFor: marker });
      expect(rows.map((r) => r.ipr)).toEqual([iprEnabled, iprEnabled]);
    }
  });

  it('lists the protocols with a text, in table order', () => {
    const rows = participantRows({ participants, artifacts, hasSessions: false, hasPlans: false, iprEnabled: true, markerFor: marker });
    expect(rows.map((r) => [r.marker, r.realName, r.protocols.map((p) => p.id)])).toEqual([
      ['[student №1]', 'Аня', ['fba', 'mdr']],
      ['[parent №1]', '', []],
    ]);
  });

  it.each([
    [{}, false, false, true],
    [{}, true, false, false],
    [{}, false, true, false],
    [{ expert: { audit: { text: 'x' } } }, false, false, false],
    [{ expert_by_participant: { a: { fba: { text: ' ' } } } }, false, false, true],
    [{ expert_by_participant: { a: { fba: { text: 'x' } } } }, false, false, false],
  ])('fresh case note for %j, sessions %s, plans %s', (a, hasSessions, hasPlans, fresh) => {
    expect(isFreshCase({ artifacts: a, hasSessions, hasPlans })).toBe(fresh);
  });
});

import { describe, expect, it } from 'vitest';
import { TOKEN_WINDOW_TEXT, copilotContext, isFreshCase, participantRows } from './caseViewLogic.js';

const marker = (role, n) => `[${role} №${n}]`;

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

describe('the copilot context', () => {
  it.each([
    ['контекст', '  ', 'контекст'],
    ['контекст', '[Ученик №1] плакала', 'контекст\n\nДоп. заметки: [Ученик №1] плакала'],
  ])('%j with notes %j', (context, notes, expected) => {
    expect(copilotContext(context, notes)).toBe(expected);
  });
});

describe('the token window', () => {
  it('calls the token readable, never encrypted', () => {
    for (const text of TOKEN_WINDOW_TEXT) {
      expect(text).not.toMatch(/зашифрован|encrypt/i);
      expect(text).toMatch(/Base64 JSON/);
    }
  });
});

import { describe, expect, it } from 'vitest';
import { REMOVE, mergeArtifacts, parseArtifactsText, situationNotesPatch } from './artifacts.js';

const NOW = '2025-01-31T10:00:00.000Z';

describe('artifacts text', () => {
  it.each([[undefined], [''], ['  '], ['{}'], ['not json'], ['[1,2]'], ['"text"'], ['null']])('reads %j as the empty object', (text) => {
    expect(parseArtifactsText(text)).toEqual({});
  });

  it('reads an object as stored', () => {
    expect(parseArtifactsText(' {"situation_title":"A"} ')).toEqual({ situation_title: 'A' });
  });
});

describe('mergeArtifacts', () => {
  const e1 = { id: '1', label: 'a', text: 't1', saved_at: NOW };
  const e2 = { id: '2', label: 'b', text: 't2', saved_at: NOW };

  it.each([
    ['keeps other keys and stamps the time', { situation_title: 'A', x: 1 }, { situation_title: 'B' }, { situation_title: 'B', x: 1, updated_at: NOW }],
    ['appends analyses', { ai_analyses: [e1] }, { ai_analyses: [e2] }, { ai_analyses: [e1, e2], updated_at: NOW }],
    ['starts the analyses list', { ai_analyses: 'junk' }, { ai_analyses: [e2] }, { ai_analyses: [e2], updated_at: NOW }],
    [
      'lays participant results over alias by alias',
      { expert_by_participant: { p1: { fba: { text: 'x' } }, p2: { bip: { text: 'old' } } } },
      { expert_by_participant: { p2: { fba: { text: 'new' } } } },
      { expert_by_participant: { p1: { fba: { text: 'x' } }, p2: { fba: { text: 'new' } } }, updated_at: NOW },
    ],
    [
      'replaces expert whole',
      { expert: { fba: { text: 'a' }, bip: { text: 'b' } } },
      { expert: { fba: { text: 'c' } } },
      { expert: { fba: { text: 'c' } }, updated_at: NOW },
    ],
    ['stores null as null', { situation_report: { text: 'x' } }, { situation_report: null }, { situation_report: null, updated_at: NOW }],
    ['removes a named key', { situation_notes_append: 'n', a: 1 }, { situation_notes_append: REMOVE }, { a: 1, updated_at: NOW }],
  ])('%s', (_, current, patch, expected) => {
    expect(mergeArtifacts(current, patch, NOW)).toEqual(expected);
  });

  it('changes neither input', () => {
    const current = { ai_analyses: [e1] };
    const patch = { ai_analyses: [e2] };
    mergeArtifacts(current, patch, NOW);
    expect(current).toEqual({ ai_analyses: [e1] });
    expect(patch).toEqual({ ai_analyses: [e2] });
  });

  it('removes notes that sanitise to nothing', () => {
    expect(situationNotesPatch('  ')).toEqual({ situation_notes_append: REMOVE });
    expect(situationNotesPatch(' n ')).toEqual({ situation_notes_append: 'n' });
  });
});

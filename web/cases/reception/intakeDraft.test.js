import { describe, expect, it } from 'vitest';
import {
  CONCERN_KINDS,
  CUSTOM_CHOICE,
  LEAD_CRISIS_RISK,
  LEAD_INITIATIVE,
  REQUESTER_KINDS,
  emptyIntakeDraft,
  hasIntakeContent,
  leadContact,
  leadSnapshot,
  leadToDraft,
  parseIntakeDraft,
  parseLeadIntake,
  presetChoiceState,
  presetChoiceValue,
  subjectGenderValue,
} from './intakeDraft.js';

describe('reading a reception record', () => {
  it.each([
    ['not JSON', 'oops'],
    ['JSON null', 'null'],
    ['an array', '[]'],
    ['empty', ''],
  ])('%s reads as the empty draft', (_, content) => {
    expect(parseIntakeDraft(content)).toEqual(emptyIntakeDraft());
  });

  it('fills absent keys, reads themes only when stored and normalises their lists', () => {
    const d = parseIntakeDraft('{"goals":"План","riskNotes":null,"problemThemes":{"catalog":"EDU_LRN","custom":["сон",3],"intake_theme_ids":[]}}');
    expect(d.goals).toBe('План');
    expect(d.riskNotes).toBe('');
    expect(d.problemThemes).toEqual({ catalog: [], custom: ['сон', '3'] });
    expect(parseIntakeDraft('{"goals":"x"}')).not.toHaveProperty('problemThemes');
  });

  it.each([
    ['nothing', {}, false],
    ['only the two notes', { primaryDescription_notes: 'n', riskNotes_notes: 'r' }, false],
    ['blanks', { goals: '   ' }, false],
    ['one theme', { problemThemes: { catalog: [], custom: [], intake_theme_ids: ['t1'] } }, true],
    ['a custom theme', { problemThemes: { catalog: [], custom: ['сон'] } }, true],
    ['an age', { concernSubjectAge: '12' }, true],
  ])('%s counts as filled: %s', (_, keys, filled) => {
    expect(hasIntakeContent({ ...emptyIntakeDraft(), ...keys })).toBe(filled);
  });
});

// Node has no page address, so these run in the international edition.
describe('preset choices store the label of the edition shown', () => {
  it.each([
    ['Client', REQUESTER_KINDS, { choice: 'client', customText: '' }],
    ['  Partner ', REQUESTER_KINDS, { choice: 'partner', customText: '' }],
    ['Клиент', REQUESTER_KINDS, { choice: CUSTOM_CHOICE, customText: 'Клиент' }],
    ['[Клиент №1]', REQUESTER_KINDS, { choice: CUSTOM_CHOICE, customText: '[Клиент №1]' }],
    ['Custom...', REQUESTER_KINDS, { choice: CUSTOM_CHOICE, customText: 'Custom...' }],
    ['  ', CONCERN_KINDS, { choice: '', customText: '' }],
  ])('%j', (value, options, state) => {
    expect(presetChoiceState(options, value)).toEqual(state);
  });

  it('writes the chosen label, the trimmed custom text, or nothing', () => {
    expect(presetChoiceValue(REQUESTER_KINDS, 'parent')).toBe('Parent / legal guardian');
    expect(presetChoiceValue(REQUESTER_KINDS, CUSTOM_CHOICE, '  ')).toBe('');
    expect(presetChoiceValue(REQUESTER_KINDS, '')).toBe('');
    expect(['male', 'unknown', 'other'].map(subjectGenderValue)).toEqual(['male', '', '']);
  });
});

describe('prefill from a website lead', () => {
  const lead = (intake, extra = {}) => ({ id: 'lead-1', name: 'Ирина Петрова', contact: '+7 900 111-22-33', intake_json: intake, ...extra });

  it.each(['', '{}', 'not json', '[1]', null])('intake %j counts as none', (text) => {
    expect(parseLeadIntake(text)).toBeNull();
  });

  it('builds the description, keeps allowed themes in order and never copies the contact', () => {
    const intake = JSON.stringify({
      disclaimer: 'Не диагноз.',
      summary_bullets: [' тревога ', '', 'сон'],
      clarify_on_first_session: ['возраст'],
      history: '  Пишет ночью ',
      taxonomy_codes: { problem_keys: ['NOPE', 'EDU_PATH', 'EDU_LRN'], crisis_flag: true },
    });
    const draft = leadToDraft(lead(intake), false);
    expect(draft).toEqual({
      contactedBy: '[Заявитель: Ирина Петрова]',
      initiative: LEAD_INITIATIVE,
      primaryDescription: 'Не диагноз.\n• тревога\n• сон\nУточнить: возраст\nИстория из виджета: Пишет ночью',
      concernFor: '',
      riskNotes: LEAD_CRISIS_RISK,
      problemThemes: { catalog: ['EDU_PATH', 'EDU_LRN'], custom: [] },
    });
    expect(JSON.stringify(draft)).not.toContain('900');
  });

  it('without an intake or a name still counts as filled through the fixed initiative', () => {
    const draft = leadToDraft(lead('{}', { name: '  ' }), true);
    expect(draft).toMatchObject({ contactedBy: '', primaryDescription: '', problemThemes: { catalog: [], custom: [] } });
    expect(draft).not.toHaveProperty('riskNotes');
    expect(hasIntakeContent({ ...emptyIntakeDraft(), ...draft })).toBe(true);
  });

  it('drops theme keys the edition does not offer', () => {
    const intake = JSON.stringify({ taxonomy_codes: { problem_keys: ['ORG_BURN', 'EDU_LRN'] } });
    expect(leadToDraft(lead(intake), false).problemThemes.catalog).toEqual(['EDU_LRN']);
    expect(leadToDraft(lead(intake), true).problemThemes.catalog).toEqual(['ORG_BURN', 'EDU_LRN']);
  });

  it('keeps the contact with the lead mark for the card to show, never in the draft', () => {
    const mark = leadSnapshot(lead('{}'));
    expect(leadContact(mark)).toBe('+7 900 111-22-33');
    expect(JSON.stringify(leadToDraft(lead('{}'), true))).not.toContain('111-22-33');
    expect(leadContact({ ...mark, contact: '  ' })).toBe('');
    expect(leadContact(null)).toBe('');
    expect(leadContact({ lead_id: 'x' })).toBe('');
  });

  it('snapshots the lead mark from the lead', () => {
    expect(leadSnapshot(lead('{"a":1}'))).toEqual({ lead_id: 'lead-1', name: 'Ирина Петрова', contact: '+7 900 111-22-33', intake_json: '{"a":1}' });
  });
});

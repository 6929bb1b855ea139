import { describe, expect, it } from 'vitest';
import { caseKindLabel, caseKinds, defaultCaseKind, seedParticipants } from './caseKinds.js';
import { ALL_RISK_MARKERS, buildTaxonomyPassport, initialPassportDraft, taxonomyPassportJson } from './passport.js';

const draft = (...markers) => ({ ...initialPassportDraft(), checked: Object.fromEntries(markers.map((m) => [m, true])) });

describe('taxonomy passport', () => {
  it('holds 22 markers and builds the empty passport with its keys in order', () => {
    expect(ALL_RISK_MARKERS).toHaveLength(22);
    expect(taxonomyPassportJson(initialPassportDraft())).toBe(
      '{"category_key":"generic_prevention","x_stage":"X2_Diag","y_level":"Y1_Normal","m_modality":[],"executor_role":"Психолог","org_scale":"Individual","topic_tags":[]}',
    );
  });

  it('orders axes and tags by table order, not by checking order', () => {
    const p = buildTaxonomyPassport(draft('cyberbullying', 'substance_abuse'));
    expect(p.m_modality).toEqual(['M1_Biology', 'M2_Psychophysiology', 'M5_Environment']);
    expect(p.topic_tags).toEqual(['substance_abuse', 'cyberbullying']);
    expect(p.y_level).toBe('Y2_Risk');
  });

  it.each([
    [['self_harm', 'bullying_victim', 'cyberbullying'], 'Y2_Risk'],
    [['self_harm', 'bullying_victim', 'cyberbullying', 'pharma_abuse'], 'Y3_Problem'],
  ])('levels %j as %s', (markers, level) => {
    expect(buildTaxonomyPassport(draft(...markers)).y_level).toBe(level);
  });

  it('counts a marker as checked only when its flag is exactly true', () => {
    const p = buildTaxonomyPassport({ ...initialPassportDraft('Соц_педагог', 'Group'), checked: { self_harm: 'true', suicidal_ideation: 1, nonsense: true } });
    expect(p).toMatchObject({ y_level: 'Y1_Normal', topic_tags: [], executor_role: 'Соц_педагог', org_scale: 'Group' });
  });
});

describe('case kinds', () => {
  it('labels kinds by the organisation list', () => {
    expect(caseKindLabel('conflict_bullying', false)).toBe('Конфликт / буллинг');
    expect(caseKindLabel('conflict_bullying', true)).toBe('conflict_bullying');
    expect(caseKindLabel('', false)).toBe('Кейс');
    expect(caseKinds(true).map((k) => k.id)).toEqual(['individual_therapy', 'couple_therapy', 'group_program', 'corporate_request']);
    expect([defaultCaseKind(true), defaultCaseKind(false)]).toEqual(['individual_therapy', 'student_support']);
  });

  it.each([
    ['student_support', false, ['student', 'parent']],
    ['conflict_bullying', false, ['student', 'student', 'student', 'parent']],
    ['corporate_request', true, ['client']],
    ['unknown_kind', true, ['client']],
    ['individual_therapy', false, ['student', 'parent']],
  ])('seeds %s (commercial %s)', (kind, commercial, roles) => {
    const seeded = seedParticipants(kind, commercial);
    expect(seeded.map((s) => s.role)).toEqual(roles);
    expect(seeded.every((s) => s.realName === '')).toBe(true);
    expect(new Set(seeded.map((s) => s.aliasId)).size).toBe(roles.length);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { intakeThemes } from './intakeThemes.js';
import {
  customThemesUploadBody,
  normalizeThemeSelection,
  themeMatches,
  themeSelectionText,
  themesForProblemKeys,
  toggleIntakeTheme,
} from './themeSelection.js';

// The labels below are the Russian edition's.
const inRussian = () => vi.stubGlobal('window', { location: { search: '?edition=ru' } });
afterEach(() => vi.unstubAllGlobals());

describe('theme catalogue', () => {
  it('holds 49 themes in catalogue order', () => {
    expect(
      intakeThemes()
        .map((t) => t.id)
        .join(' '),
    ).toBe(
      'teen_parenting child_problems family_issues divorce adult_children_parents family_patterns conflicts codependency emotional_dependency infidelity jealousy dating_difficulties loneliness social_adaptation surroundings low_self_esteem know_yourself assertiveness midlife_crisis emotional_poverty depression_apathy anxiety_panic fears_phobias stress neurosis obsessive sleep psychosomatic eating aggression addictions suicide violence_trauma bereavement life_crises psych_disorder_suspicion burnout business_difficulties money_problems career_orientation decision_goals goal_support learning sexuality fertility serious_illness dreams bullying cyber_risks',
    );
    expect(intakeThemes().filter((t) => t.aliases).length).toBe(33);
    expect(intakeThemes().every((t) => t.aliases === undefined || t.aliases.length <= 4)).toBe(true);
  });
});

describe('intake themes', () => {
  it.each([
    [
      ['REL_FAM', 'DEV_WILL'],
      ['family_issues', 'teen_parenting'],
    ],
    [['DEV_WILL', 'REL_FAM'], ['teen_parenting']],
    [['DEV_WILL'], []],
    [
      ['PREV_VICT', 'ORG_LAW'],
      ['suicide', 'money_problems'],
    ],
  ])('finds themes for %j', (keys, themes) => {
    expect(themesForProblemKeys(keys)).toEqual(themes);
  });

  it('derives the selection from stored keys and drops keys no chosen theme stands for', () => {
    const sel = normalizeThemeSelection({ catalog: ['REL_FAM', 'DEV_WILL'], custom: [] }, true);
    expect(sel.intake_theme_ids).toEqual(['family_issues', 'teen_parenting']);
    const after = toggleIntakeTheme(sel, 'teen_parenting', true);
    expect(after).toEqual({ intake_theme_ids: ['family_issues'], catalog: ['REL_FAM'], custom: [] });
    const onlyWill = normalizeThemeSelection({ catalog: ['DEV_WILL'], custom: [] }, true);
    expect(onlyWill).toEqual({ intake_theme_ids: [], catalog: ['DEV_WILL'], custom: [] });
  });

  it('shows an unknown stored theme by its id', () => {
    inRussian();
    const sel = normalizeThemeSelection({ catalog: [], custom: ['своё'], intake_theme_ids: ['ghost', 'divorce'] }, true);
    expect(sel.catalog).toEqual(['REL_FAM']);
    expect(themeSelectionText(sel)).toBe('ghost; Развод, расставание в семье; своё · коды: Конфликты в семье, «не слышит», дистанция');
  });

  it('matches a theme by label, id, key, key label or search word', () => {
    inRussian();
    const eating = intakeThemes().find((t) => t.id === 'eating');
    expect(['рпп', 'пищев', 'eat', 'dev_will', 'эмоции', ''].map((q) => themeMatches(eating, q))).toEqual([true, true, true, true, true, true]);
    expect(themeMatches(eating, 'развод')).toBe(false);
  });

  it('sends nothing without own wordings and at most 12 of them', () => {
    expect(customThemesUploadBody({ customThemes: [' '], catalogKeys: ['REL_FAM'] })).toBeNull();
    const body = customThemesUploadBody({ customThemes: Array.from({ length: 15 }, (_, i) => `t${i}`), commercial: true });
    expect(body).toMatchObject({ consumer_app: 'ruvo', source: 'primary_intake', lang: 'ru', catalog_keys: [], intake_theme_ids: [] });
    expect(body.custom_themes).toHaveLength(12);
  });
});

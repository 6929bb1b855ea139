import { afterEach, describe, expect, it } from 'vitest';
import { problemKeyGroups, problemKeyList, problemKeyLabel, problemKeysFor } from './catalogues.js';
import { intakeThemes } from './intakeThemes.js';
import {
  addCustomItem,
  normalizeTagList,
  normalizeSessionTags,
  parseSessionTags,
  serializeSessionTags,
  sessionTagsPromptText,
  tagListHasAny,
  tagListSummary,
  emptySessionTags,
} from './sessionTags.js';
import {
  customThemesUploadBody,
  normalizeThemeSelection,
  themeMatches,
  themeSelectionText,
  themesForProblemKeys,
  toggleIntakeTheme,
} from './themeSelection.js';
import { methodLabel } from './catalogues.js';
import { allProblemKeysAllowed, sessionFormatIds } from './catalogues.js';

const setEdition = (edition) => {
  globalThis.window = { location: { search: edition ? `?edition=${edition}` : '' } };
};
afterEach(() => {
  delete globalThis.window;
});

describe('catalogues', () => {
  it('holds 27 problem keys, 22 of them in the school edition, and 49 themes in catalogue order', () => {
    expect(problemKeyList()).toHaveLength(27);
    expect(problemKeysFor(false)).toHaveLength(22);
    expect(problemKeysFor(true).slice(22)).toEqual(['REL_DEP', 'ORG_LAW', 'ORG_BURN', 'ORG_CLIM', 'ORG_SUP']);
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

  it('drops the work group in the school edition', () => {
    const school = problemKeyGroups(false);
    expect(school.map((g) => g.id)).toEqual(['education', 'development', 'relationships', 'prevention', 'sexuality_edu']);
    expect(school.find((g) => g.id === 'relationships').keys).toEqual(['REL_FAM', 'REL_PEER', 'REL_LOVE']);
  });

  it('labels keys by edition', () => {
    setEdition('intl');
    expect(problemKeyLabel('REL_DEP')).toBe('Codependency, couple relationships');
    setEdition('ru');
    expect(problemKeyLabel('REL_DEP')).toBe('Созависимость, эмоциональная зависимость в паре');
    expect(problemKeyLabel('NOPE')).toBe('NOPE');
  });
});

describe('tag lists', () => {
  it('normalises themes with legacy ids, blanks and duplicates', () => {
    expect(normalizeTagList({ catalog: [' REL_FAM ', 'family_conflict', 'nope', 'REL_FAM'] }, allProblemKeysAllowed()).catalog).toEqual(['REL_FAM']);
    expect(normalizeTagList({ catalog: ['bullying_victim'] }, allProblemKeysAllowed()).catalog).toEqual(['PREV_BULL']);
    expect(normalizeTagList({ catalog: ['bullying_victim'] }, sessionFormatIds()).catalog).toEqual([]);
    expect(normalizeSessionTags({ themes: { catalog: ['ORG_BURN'] } }).themes.catalog).toEqual(['ORG_BURN']);
    expect(normalizeTagList({ custom: [' a ', 'a', ''] }, {}).custom).toEqual(['a', 'a']);
  });

  it('round-trips empty tags as "{}" and reads junk as empty', () => {
    expect(serializeSessionTags(emptySessionTags())).toBe('{}');
    expect(parseSessionTags('{}')).toEqual(emptySessionTags());
    expect(parseSessionTags('nope')).toEqual(emptySessionTags());
    expect(tagListHasAny({ catalog: [], custom: [], intake_theme_ids: ['x'] })).toBe(true);
  });

  it('adds an own wording once, ignoring case', () => {
    const list = { catalog: [], custom: ['Арт'] };
    expect(addCustomItem(list, ' арт ')).toBe(list);
    expect(addCustomItem(list, 'Карты').custom).toEqual(['Арт', 'Карты']);
  });

  it('summarises more than two labels with a count', () => {
    setEdition('ru');
    expect(tagListSummary({ catalog: ['cbt', 'act', 'dbt'], custom: [] }, methodLabel)).toBe('КПТ; ACT / принятие и ответственность и ещё 1');
    expect(sessionTagsPromptText({ ...emptySessionTags(), methods: { catalog: ['cbt'], custom: ['арт'] } })).toBe(
      'Терапевтические подходы (method_tag):\n• КПТ\n• арт',
    );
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
    setEdition('ru');
    const sel = normalizeThemeSelection({ catalog: [], custom: ['своё'], intake_theme_ids: ['ghost', 'divorce'] }, true);
    expect(sel.catalog).toEqual(['REL_FAM']);
    expect(themeSelectionText(sel)).toBe('ghost; Развод, расставание в семье; своё · коды: Конфликты в семье, «не слышит», дистанция');
  });

  it('matches a theme by label, id, key, key label or search word', () => {
    setEdition('ru');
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

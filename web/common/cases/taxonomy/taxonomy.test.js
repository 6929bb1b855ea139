import { afterEach, describe, expect, it } from 'vitest';
import { problemKeyGroups, problemKeyList, problemKeyLabel, problemKeysFor } from './catalogues.js';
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
import { methodLabel } from './catalogues.js';
import { allProblemKeysAllowed, sessionFormatIds } from './catalogues.js';

const setEdition = (edition) => {
  globalThis.window = { location: { search: edition ? `?edition=${edition}` : '' } };
};
afterEach(() => {
  delete globalThis.window;
});

describe('catalogues', () => {
  it('holds 27 problem keys, 22 of them in the school edition', () => {
    expect(problemKeyList()).toHaveLength(27);
    expect(problemKeysFor(false)).toHaveLength(22);
    expect(problemKeysFor(true).slice(22)).toEqual(['REL_DEP', 'ORG_LAW', 'ORG_BURN', 'ORG_CLIM', 'ORG_SUP']);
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

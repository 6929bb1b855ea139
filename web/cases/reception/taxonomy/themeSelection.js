// The intake-theme form of a themes list: chosen themes, the problem keys
// they stand for, and own wordings; and the upload body of own wordings.
import { addressEditionIsIntl } from '../../../common/cases/model/addressEdition.js';
import { problemKeyLabel, problemKeyMap } from '../../../common/cases/taxonomy/catalogues.js';
import { intakeThemeById, intakeThemeGroupTable, intakeThemes } from './intakeThemes.js';

const unique = (list) => [...new Set(list)];
const trimmedTexts = (list) => (Array.isArray(list) ? list : []).map((x) => String(x ?? '').trim()).filter((x) => x !== '');
const themeOf = (id) => (Object.hasOwn(intakeThemeById(), id) ? intakeThemeById()[id] : null);

export function intakeThemeLabel(theme) {
  const t = typeof theme === 'string' ? themeOf(theme) : theme;
  if (!t) return String(theme ?? '');
  return addressEditionIsIntl() && t.label_en ? t.label_en : t.label;
}

export function problemKeysOfThemes(themeIds, commercial) {
  const edition = problemKeyMap(commercial);
  const keys = [];
  for (const id of themeIds ?? []) {
    for (const k of themeOf(id)?.problemKeys ?? []) if (Object.hasOwn(edition, k) && !keys.includes(k)) keys.push(k);
  }
  return keys;
}

export function themesForProblemKeys(problemKeys) {
  const keys = unique(trimmedTexts(problemKeys));
  const covered = new Set();
  const out = [];
  const add = (t) => {
    if (!out.includes(t.id)) out.push(t.id);
    for (const k of t.problemKeys) covered.add(k);
  };
  for (const k of keys) {
    if (covered.has(k)) continue;
    const single = intakeThemes().find((t) => t.problemKeys.length === 1 && t.problemKeys[0] === k);
    if (single) {
      add(single);
      continue;
    }
    const within = intakeThemes().find((t) => t.problemKeys.includes(k) && t.problemKeys.every((p) => keys.includes(p)));
    if (within) add(within);
  }
  return out;
}

export function normalizeThemeSelection(stored, commercial) {
  const edition = problemKeyMap(commercial);
  const custom = unique(trimmedTexts(stored?.custom));
  const ids = trimmedTexts(stored?.intake_theme_ids);
  const catalog = trimmedTexts(stored?.catalog).filter((k) => Object.hasOwn(edition, k));
  if (ids.length > 0) {
    const themeIds = unique(ids);
    return { intake_theme_ids: themeIds, catalog: problemKeysOfThemes(themeIds, commercial), custom };
  }
  return { intake_theme_ids: themesForProblemKeys(catalog), catalog: unique(catalog), custom };
}

export function themeSelectionValue(selection) {
  const out = { catalog: [...selection.catalog], custom: [...selection.custom] };
  if (selection.intake_theme_ids.length > 0) out.intake_theme_ids = [...selection.intake_theme_ids];
  return out;
}

export function toggleIntakeTheme(selection, themeId, commercial) {
  if (!themeOf(themeId)) return selection;
  const ids = selection.intake_theme_ids.includes(themeId) ? selection.intake_theme_ids.filter((x) => x !== themeId) : [...selection.intake_theme_ids, themeId];
  return { intake_theme_ids: ids, catalog: problemKeysOfThemes(ids, commercial), custom: selection.custom };
}

export function intakeThemeGroups() {
  return intakeThemeGroupTable()
    .map((g) => ({ ...g, themes: intakeThemes().filter((t) => t.group === g.id) }))
    .filter((g) => g.themes.length > 0);
}

export function themeSelectionText(selection) {
  const names = [...(selection?.intake_theme_ids ?? []).map((id) => intakeThemeLabel(id)), ...(selection?.custom ?? [])];
  const keys = selection?.catalog ?? [];
  if (names.length === 0 && keys.length === 0) return '';
  const keyLabels = unique(keys.map((k) => problemKeyLabel(k)));
  if (names.length === 0) return keys.map((k) => problemKeyLabel(k)).join(', ');
  const codes = keys.length > 0 ? ` · ${addressEditionIsIntl() ? 'codes:' : 'коды:'} ${keyLabels.join(', ')}` : '';
  return names.join('; ') + codes;
}

export function themeMatches(theme, query) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (q === '') return true;
  const has = (s) =>
    String(s ?? '')
      .toLowerCase()
      .includes(q);
  return has(theme.label) || has(theme.id) || theme.problemKeys.some((k) => has(k) || has(problemKeyLabel(k))) || (theme.aliases ?? []).some((a) => has(a));
}

const first12 = (list) => list.slice(0, 12);

// The body of the own-wordings upload, or null when there is nothing to send.
export function customThemesUploadBody({ customThemes, catalogKeys, intakeThemeIds, commercial, source }) {
  const custom = unique(trimmedTexts(customThemes));
  if (custom.length === 0) return null;
  return {
    custom_themes: first12(custom),
    catalog_keys: first12(Array.isArray(catalogKeys) ? catalogKeys : []),
    intake_theme_ids: first12(Array.isArray(intakeThemeIds) ? intakeThemeIds : []),
    consumer_app: commercial ? 'ruvo' : 'mirtavo',
    source: source || 'primary_intake',
    lang: 'ru',
  };
}

export const CUSTOM_THEMES_PATH = '/api/terminal/taxonomy/intake-custom';

// SessionTags: the classification of a piece of work (themes, formats,
// methods, techniques), each a TagList {catalog, custom, intake_theme_ids?}.
import {
  allProblemKeysAllowed,
  LEGACY_THEME_ALIASES,
  sessionFormatIds,
  techniqueIds,
  therapyMethodIds,
  methodLabel,
  problemKeyLabel,
  sessionFormatLabel,
} from './catalogues.js';

export const emptyTagList = () => ({ catalog: [], custom: [] });

export const emptySessionTags = () => ({ themes: emptyTagList(), formats: emptyTagList(), methods: emptyTagList(), techniques: emptyTagList() });

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const allowed = (map, id) => map != null && Object.hasOwn(map, id);
const unique = (list) => [...new Set(list)];
const trimmedTexts = (list) => list.map((x) => String(x ?? '').trim()).filter((x) => x !== '');

export function normalizeTagList(value, allowedIds) {
  if (!isObject(value)) return emptyTagList();
  const catalog = Array.isArray(value.catalog)
    ? unique(
        value.catalog
          .map((x) => String(x ?? '').trim())
          .map((id) => {
            if (allowed(allowedIds, id)) return id;
            const legacy = Object.hasOwn(LEGACY_THEME_ALIASES, id) ? LEGACY_THEME_ALIASES[id] : null;
            return legacy && allowed(allowedIds, legacy) ? legacy : null;
          })
          .filter((id) => id !== null),
      )
    : [];
  const custom = Array.isArray(value.custom) ? trimmedTexts(value.custom) : [];
  const out = { catalog, custom };
  if (Array.isArray(value.intake_theme_ids)) {
    const ids = unique(trimmedTexts(value.intake_theme_ids));
    if (ids.length > 0) out.intake_theme_ids = ids;
  }
  return out;
}

export function normalizeSessionTags(value) {
  if (!isObject(value)) return emptySessionTags();
  return {
    themes: normalizeTagList(value.themes, allProblemKeysAllowed()),
    formats: normalizeTagList(value.formats, sessionFormatIds()),
    methods: normalizeTagList(value.methods, therapyMethodIds()),
    techniques: normalizeTagList(value.techniques, techniqueIds()),
  };
}

export function parseSessionTags(text) {
  const t = String(text ?? '').trim();
  if (t === '' || t === '{}') return emptySessionTags();
  try {
    return normalizeSessionTags(JSON.parse(t));
  } catch {
    return emptySessionTags();
  }
}

export function tagListHasAny(list) {
  return (list?.catalog?.length ?? 0) > 0 || (list?.custom?.length ?? 0) > 0 || (list?.intake_theme_ids?.length ?? 0) > 0;
}

export function sessionTagsHasAny(tags) {
  return ['themes', 'formats', 'methods', 'techniques'].some((k) => tagListHasAny(tags?.[k]));
}

export function serializeSessionTags(tags) {
  return sessionTagsHasAny(tags) ? JSON.stringify(tags) : '{}';
}

export function toggleCatalogItem(list, id, allowedIds) {
  if (!allowed(allowedIds, id)) return list;
  const catalog = list.catalog.includes(id) ? list.catalog.filter((x) => x !== id) : [...list.catalog, id];
  return { ...list, catalog };
}

export function addCustomItem(list, text) {
  const t = String(text ?? '').trim();
  if (t === '' || list.custom.some((c) => c.toLowerCase() === t.toLowerCase())) return list;
  return { ...list, custom: [...list.custom, t] };
}

export function removeCustomItem(list, index) {
  if (!Number.isInteger(index) || index < 0 || index >= list.custom.length) return list;
  return { ...list, custom: list.custom.filter((_, i) => i !== index) };
}

export function tagListLabels(list, labelFor) {
  return [...(list?.catalog ?? []).map((id) => labelFor(id)), ...(list?.custom ?? [])].filter((x) => String(x ?? '') !== '');
}

export function tagListSummary(list, labelFor) {
  const labels = tagListLabels(list, labelFor);
  if (labels.length === 0) return '';
  if (labels.length <= 2) return labels.join('; ');
  return `${labels.slice(0, 2).join('; ')} и ещё ${labels.length - 2}`;
}

export function sessionTagsPromptText(tags) {
  const lines = [];
  const section = (heading, list, labelFor) => {
    const labels = tagListLabels(list, labelFor);
    if (labels.length === 0) return;
    lines.push(heading, ...labels.map((l) => `• ${l}`));
  };
  section('Тематика работы (problem_key):', tags?.themes, problemKeyLabel);
  section('Формат сессии:', tags?.formats, sessionFormatLabel);
  section('Терапевтические подходы (method_tag):', tags?.methods, methodLabel);
  return lines.join('\n');
}

export function filterOptions(options, query) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (q === '') return [...(options ?? [])];
  return (options ?? []).filter((o) =>
    String(o.label ?? '')
      .toLowerCase()
      .includes(q),
  );
}

// The audience of a plan: three target groups with their reach, or a
// description in words. Stored as compact JSON with a fixed key order:
// {"mode","freeText","groups":[{"group","enabled","count"[,"ageBand"]}…]}.
import { storedObject } from './records.js';

export const AUDIENCE_GROUPS = Object.freeze(['students', 'parents', 'educators']);

export const AUDIENCE_GROUP_LABELS = Object.freeze({
  students: 'Учащиеся / воспитанники',
  parents: 'Родители',
  educators: 'Педагоги',
});

export const AGE_BAND_LABELS = Object.freeze({
  '6_10': '6–10 лет',
  '11_14': '11–14 лет',
  '15_18': '15–18 лет',
  mixed: 'Смешанный возраст',
});

const DEFAULT_AGE_BAND = 'mixed';

function defaultGroup(group) {
  const g = { group, enabled: false, count: null };
  if (group === 'students') g.ageBand = DEFAULT_AGE_BAND;
  return g;
}

export function defaultAudience() {
  return { mode: 'structured', freeText: '', groups: AUDIENCE_GROUPS.map(defaultGroup) };
}

function readCount(value) {
  if (value === undefined || value === null || value === '') return null;
  const n = Number(value);
  return Number.isFinite(n) && n >= 0 ? Math.floor(n) : null;
}

const ageBandOf = (value) => (Object.hasOwn(AGE_BAND_LABELS, value) ? value : DEFAULT_AGE_BAND);

function readGroup(stored) {
  const g = { group: stored.group, enabled: Boolean(stored.enabled), count: readCount(stored.count) };
  if (stored.group === 'students') g.ageBand = ageBandOf(stored.ageBand);
  return g;
}

export function parseAudience(text) {
  const value = storedObject(text);
  if (value === null) return defaultAudience();
  const byGroup = new Map(AUDIENCE_GROUPS.map((g) => [g, defaultGroup(g)]));
  if (Array.isArray(value.groups)) {
    for (const stored of value.groups) {
      if (stored !== null && typeof stored === 'object' && AUDIENCE_GROUPS.includes(stored.group)) byGroup.set(stored.group, readGroup(stored));
    }
  }
  return {
    mode: value.mode === 'free_text' ? 'free_text' : 'structured',
    freeText: value.freeText === undefined || value.freeText === null ? '' : String(value.freeText),
    groups: AUDIENCE_GROUPS.map((g) => byGroup.get(g)),
  };
}

export function serializeAudience(record) {
  const byGroup = new Map((record?.groups ?? []).map((g) => [g?.group, g]));
  const groups = AUDIENCE_GROUPS.map((key) => {
    const g = byGroup.get(key) ?? defaultGroup(key);
    const out = { group: key, enabled: g.enabled === true, count: readCount(g.count) };
    if (key === 'students') out.ageBand = ageBandOf(g.ageBand);
    return out;
  });
  return JSON.stringify({ mode: record?.mode === 'free_text' ? 'free_text' : 'structured', freeText: String(record?.freeText ?? '').trim(), groups });
}

export function audienceContextText(record) {
  if (record?.mode === 'free_text') {
    const t = String(record.freeText ?? '').trim();
    return t === '' ? '' : `Целевая группа (свободный ввод): ${t}`;
  }
  const enabled = AUDIENCE_GROUPS.map((key) => (record?.groups ?? []).find((g) => g?.group === key)).filter((g) => g?.enabled === true);
  if (enabled.length === 0) return '';
  const lines = enabled.map((g) => {
    let line = `- ${AUDIENCE_GROUP_LABELS[g.group]}`;
    if (g.group === 'students') line += `, возраст: ${AGE_BAND_LABELS[ageBandOf(g.ageBand)]}`;
    if (g.count > 0) line += `, охват: ${g.count} чел.`;
    return line;
  });
  return ['Целевые группы и охват:', ...lines].join('\n');
}

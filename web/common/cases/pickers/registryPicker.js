// The rules of the registry person picker apart from drawing: who it offers,
// the muted line under a suggestion, and the exact match taken when the field
// is left with a typed name.
import { uiText } from '../../edition.js';
import { emptyRegistryProfile, normalizeRegistryProfile, searchRegistryByName } from '../model/registry.js';
import { personNameKey } from '../model/registryDuplicates.js';

export const PICKER_MIN_CHARS = 2;
export const PICKER_BLUR_MS = 150;

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));

// The subjects the picker offers from the consultation client list: its
// registry entries; an entry without a profile is named by its title.
export function pickerSubjects(cards) {
  return (cards ?? [])
    .filter((c) => c?.kind === 'registry')
    .map((c) => ({
      case_id: c.case_id,
      profile: c.profile ? normalizeRegistryProfile(c.profile) : { ...emptyRegistryProfile(), full_name: text(c.title) },
    }));
}

export const subjectName = (subject) => text(subject?.profile?.full_name);

export function pickerSuggestions(subjects, typed, selectedCaseId) {
  return searchRegistryByName(subjects, typed, selectedCaseId ?? undefined);
}

// "7А · 13 лет"; the empty text when neither is known (or grade hidden).
export function suggestionDetail(profile, showGradeClass = true) {
  const p = normalizeRegistryProfile(profile);
  const parts = [];
  if (showGradeClass && p.grade_class !== '') parts.push(p.grade_class);
  if (p.age_years !== null) parts.push(`${p.age_years} ${uiText('лет', 'y.o.')}`);
  return parts.join(' · ');
}

// Namesakes told apart: where two or more entries of a list share a full
// name, each of them by id -> its suggestion line (class and age), which its
// row shows beside the name. Entries with a name of their own, and namesakes
// with nothing to show, are not in the map.
export function namesakeDetails(entries, { idOf, nameOf, profileOf, showGradeClass = true }) {
  const byName = new Map();
  for (const entry of entries ?? []) {
    const key = personNameKey(nameOf(entry));
    if (key === '') continue;
    const same = byName.get(key);
    if (same) same.push(entry);
    else byName.set(key, [entry]);
  }
  const details = new Map();
  for (const same of byName.values()) {
    if (same.length < 2) continue;
    for (const entry of same) {
      const detail = suggestionDetail(profileOf(entry), showGradeClass);
      if (detail !== '') details.set(idOf(entry), detail);
    }
  }
  return details;
}

// The subject whose full name equals the typed text, ignoring case and the
// blanks around it; null when there is none.
export function exactSubject(subjects, typed) {
  const t = text(typed).trim().toLowerCase();
  if (t === '') return null;
  return (subjects ?? []).find((s) => subjectName(s).trim().toLowerCase() === t) ?? null;
}

// Whether the "not in the registry" line shows.
export function showsNotFound(typed, suggestions, selectedCaseId) {
  return text(typed).trim().length >= PICKER_MIN_CHARS && !selectedCaseId && (suggestions ?? []).length === 0;
}

// The registry profile of a person and the pure functions around it.
import { addressEditionIsIntl } from './addressEdition.js';

export const GENDERS = Object.freeze(['male', 'female', 'other', 'unknown']);

export const GENDER_LABELS = Object.freeze({
  male: Object.freeze({ ru: 'Мужской', en: 'Male' }),
  female: Object.freeze({ ru: 'Женский', en: 'Female' }),
  other: Object.freeze({ ru: 'Другое', en: 'Other' }),
  unknown: Object.freeze({ ru: 'Не указан', en: 'Unspecified' }),
});

const TEXT_FIELDS = ['full_name', 'grade_class', 'birth_date', 'phone', 'email', 'address', 'contact_person', 'notes'];

export function emptyRegistryProfile() {
  return {
    full_name: '',
    gender: 'unknown',
    age_years: null,
    grade_class: '',
    birth_date: '',
    phone: '',
    email: '',
    address: '',
    contact_person: '',
    notes: '',
  };
}

function profileText(value) {
  if (value === undefined || value === null || value === '' || value === 0 || value === false) return '';
  return String(value).trim();
}

function profileAge(value) {
  if (value === undefined || value === null || value === '') return null;
  const n = Number(value);
  if (!Number.isFinite(n) || n < 0) return null;
  return Math.floor(n);
}

const isRu = (lang) => String(lang ?? '').startsWith('ru');

export function normalizeGender(value, lang) {
  const g = GENDERS.includes(value) ? value : 'unknown';
  if (g === 'other' && isRu(lang)) return 'unknown';
  return g;
}

export function normalizeRegistryProfile(value) {
  const out = emptyRegistryProfile();
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return out;
  for (const f of TEXT_FIELDS) out[f] = profileText(value[f]);
  out.gender = GENDERS.includes(value.gender) ? value.gender : 'unknown';
  out.age_years = profileAge(value.age_years);
  return out;
}

export function genderOptions(lang) {
  return isRu(lang) ? ['unknown', 'male', 'female'] : ['unknown', 'male', 'female', 'other'];
}

export function genderLabel(value, lang) {
  const g = normalizeGender(value, lang);
  const english = String(lang ?? '').startsWith('en') || addressEditionIsIntl();
  return english ? GENDER_LABELS[g].en : GENDER_LABELS[g].ru;
}

// The title of a profile already read by normalizeRegistryProfile.
export function registrySubjectTitle(p) {
  const parts = [p.full_name, p.grade_class, p.age_years === null ? '' : `${p.age_years} лет`];
  return parts.filter((s) => s !== '').join(' · ');
}

export function registryCardTitle(profile) {
  return registrySubjectTitle(normalizeRegistryProfile(profile));
}

export function isRegistrySubject(artifacts) {
  return artifacts?.record_kind === 'registry_subject';
}

export function isRegistryEnabled(config) {
  return config?.registry_enabled === true;
}

export function searchRegistryByName(rows, query, excludeCaseId) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (q.length < 2) return [];
  return (rows ?? []).filter(
    (r) =>
      r.case_id !== excludeCaseId &&
      String(r?.profile?.full_name ?? '')
        .toLowerCase()
        .includes(q),
  );
}

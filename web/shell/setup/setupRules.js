// Setup drafts and their defaults, the setup steps, the completeness checks,
// validations (Russian texts in both editions), location normalisation and
// invite codes.

export const defaultInstallationDraft = Object.freeze({
  country: 'RU',
  region: '',
  municipality: '',
  settlement: '',
  lat: null,
  lng: null,
  organization_type: 'school',
  organization_label: '',
  telemetry_consent: false,
});

export const defaultOrgDraft = Object.freeze({
  display_name: '',
  isced_level: 2,
  org_kind: 'combined_school',
  normative_overrides: '{}',
  approx_learner_count: null,
  org_sphere: 'education_system',
  org_sphere_other: '',
  education_org_type: 'lower_secondary',
  approx_learner_ovz_count: null,
});

export const defaultSpecialistDraft = Object.freeze({
  display_name: '',
  role_text: 'Педагог-психолог',
  weekly_contract_minutes: 2160,
  rate_type: 'fixed',
  rate_value: 0,
});

export const ORG_KINDS = ['combined_school', 'special_education', 'out_of_school', 'psych_support_center', 'private_practice', 'other'];
export const ORG_SPHERES = ['education_system', 'youth_policy', 'social_work', 'law_enforcement', 'other'];
export const EDUCATION_ORG_TYPES = [
  'pre_primary',
  'primary',
  'lower_secondary',
  'upper_secondary',
  'supplementary',
  'correctional',
  'ppms_center',
  'bachelor',
  'master',
  'doctoral',
];

const STEP_TITLES = {
  org: 'Тип организации',
  profile: 'Профиль',
  federation: 'Сеть',
  organization: 'Организация',
  modules: 'Модули',
  site_widgets: 'Сайт',
};

export function stepTitle(id) {
  return Object.hasOwn(STEP_TITLES, id) ? STEP_TITLES[id] : null;
}

export function onboardingSteps(preset, options = {}) {
  const { skipOrgStep = false, includeAdvancedOrganization = false, territorialManager = false } = options;
  const steps = [];
  if (!skipOrgStep) steps.push('org');
  if (preset === 'educator_lite') {
    steps.push('federation');
    return steps;
  }
  steps.push('profile', 'federation');
  if (includeAdvancedOrganization) steps.push('organization');
  if (preset === 'specialist') steps.push('modules');
  else if (preset === 'manager' && !territorialManager) steps.push('site_widgets');
  return steps;
}

export function sphereForSegment(segment) {
  return segment === 'commercial' ? 'other' : 'education_system';
}

const blank = (v) => typeof v !== 'string' || v.trim() === '';
const trimmed = (v) => (typeof v === 'string' ? v.trim() : '');
const present = (v) => v !== null && v !== undefined && v !== '';

export function educationOrgTypeFromProfile(iscedLevel, orgKind) {
  if (orgKind === 'out_of_school') return 'supplementary';
  if (orgKind === 'special_education') return 'correctional';
  if (orgKind === 'psych_support_center') return 'ppms_center';
  switch (Number(iscedLevel)) {
    case 6:
      return 'bachelor';
    case 7:
      return 'master';
    case 8:
      return 'doctoral';
    case 0:
      return 'pre_primary';
    case 1:
      return 'primary';
    case 3:
      return 'upper_secondary';
    default:
      return 'lower_secondary';
  }
}

export function isOrgProfileComplete(profile) {
  return Boolean(profile) && !blank(profile.display_name) && ORG_KINDS.includes(profile.org_kind);
}

export function isSpecialistProfileComplete(profile) {
  return Boolean(profile) && !blank(profile.display_name) && !blank(profile.role_text) && Number(profile.weekly_contract_minutes) >= 0;
}

export function validateOrgProfile(draft, options = {}) {
  const { requireEducationOrgType = false, requireOrgSphereOther = false, requireLearnerCount = false } = options;
  const sphere = draft.org_sphere ?? 'education_system';
  if (blank(draft.display_name)) return 'Укажите название организации.';
  if (!ORG_SPHERES.includes(sphere)) return 'Выберите сферу.';
  if (requireOrgSphereOther && sphere === 'other' && blank(draft.org_sphere_other)) {
    return 'Укажите название иной сферы.';
  }
  if (requireEducationOrgType && sphere === 'education_system' && !EDUCATION_ORG_TYPES.includes(draft.education_org_type)) {
    return 'Выберите тип организации.';
  }
  if (!ORG_KINDS.includes(draft.org_kind)) return 'Выберите тип организации.';
  const learners = draft.approx_learner_count;
  const ovz = draft.approx_learner_ovz_count;
  if (requireLearnerCount && (!present(learners) || learners < 1)) {
    return 'Укажите примерное число обучающихся или воспитанников.';
  }
  if (present(learners) && learners < 0) return 'Число обучающихся не может быть отрицательным.';
  if (present(ovz) && ovz < 0) return 'Число обучающихся с ОВЗ не может быть отрицательным.';
  if (present(learners) && present(ovz) && ovz > learners) {
    return 'Число обучающихся с ОВЗ не может превышать общее число.';
  }
  const overrides = draft.normative_overrides === '' || draft.normative_overrides == null ? '{}' : draft.normative_overrides;
  try {
    JSON.parse(overrides);
  } catch {
    return 'Нормативы времени должны быть валидным JSON.';
  }
  return null;
}

export function validateSpecialistProfile(payload) {
  if (blank(payload.display_name)) return 'Укажите имя специалиста.';
  if (blank(payload.role_text)) return 'Укажите роль специалиста.';
  const minutes = Number(payload.weekly_contract_minutes);
  if (!(minutes >= 0 && minutes <= 10080)) return 'Недельная нагрузка должна быть от 0 до 168 часов.';
  return null;
}

export function normalizeLocation(draft) {
  const settlement = trimmed(draft.settlement);
  const country = trimmed(draft.country) || 'RU';
  if (settlement === '') return { ...draft, country };
  const region = trimmed(draft.region) || settlement;
  const municipality = trimmed(draft.municipality) || region;
  return { ...draft, settlement, region, municipality, country };
}

export function validateInstallation(draft, options = {}) {
  const { requireOrgLabel = true, requireOrgType = true, requireSettlement = true } = options;
  if (requireSettlement && trimmed(normalizeLocation(draft).settlement) === '') return 'Укажите населённый пункт на карте.';
  if (requireOrgType && blank(draft.organization_type)) return 'Выберите тип организации.';
  if (requireOrgLabel && blank(draft.organization_label)) return 'Укажите название организации.';
  return null;
}

export function normalizeInviteCode(code) {
  return String(code ?? '')
    .trim()
    .toUpperCase();
}

export function isValidInviteCode(code) {
  return /^(CHILD|PARENT)-[A-Z0-9]{4,12}$/.test(normalizeInviteCode(code));
}

export function inviteCodeKind(code) {
  const c = normalizeInviteCode(code);
  if (c.startsWith('PARENT-')) return 'parent';
  if (c.startsWith('CHILD-')) return 'child';
  return null;
}

export function checkParentInviteIn(code) {
  if (normalizeInviteCode(code) === '') return null;
  if (!isValidInviteCode(code)) return 'Неверный формат ссылки. Ожидается PARENT-… (например, PARENT-ABC123).';
  if (inviteCodeKind(code) !== 'parent') {
    return 'Специалисту нужна ссылка непосредственного руководителя (PARENT-…), а не дочерняя ссылка специалиста (CHILD-…).';
  }
  return null;
}

export function checkChildInviteIn(code, { territorial = false } = {}) {
  if (normalizeInviteCode(code) === '') return null;
  if (!isValidInviteCode(code)) return 'Неверный формат ссылки. Ожидается CHILD-… (например, CHILD-ABC123).';
  if (inviteCodeKind(code) !== 'child') {
    return territorial
      ? 'Подключайте организации по дочерней ссылке директора (CHILD-…), а не по родительской ссылке руководителя (PARENT-…).'
      : 'Подключайте специалистов по дочерней ссылке (CHILD-…), а не по родительской (PARENT-…).';
  }
  return null;
}

export function checkInviteInputs({ workspacePreset, isManagerPreset, territorialManager, parentIn, childIn }) {
  if (workspacePreset === 'specialist' || workspacePreset === 'educator_lite') return checkParentInviteIn(parentIn);
  if (isManagerPreset) return checkChildInviteIn(childIn, { territorial: territorialManager });
  return null;
}

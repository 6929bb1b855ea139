// The state behind the setup of an installation, as pure transitions that
// the setup hook applies: loading the stored records, role and
// organisation-type choices with their presets, the derived values, the
// checks and the ordered save of the four records.
import {
  defaultModuleSet,
  deriveManagerScope,
  effectivePreset,
  hoursToMinutes,
  installationOrgType,
  isSchoolLike,
  makeInviteCode,
  minutesToHours,
  normalizeOrgType,
  orgTypeCards,
  presetFor,
  roleDefaultsFor,
  roleManagerScope,
  rolesForOrgType,
} from '../../common/catalogue/modules.js';
import {
  checkInviteInputs,
  defaultInstallationDraft,
  defaultOrgDraft,
  defaultSpecialistDraft,
  educationOrgTypeFromProfile,
  normalizeLocation,
  sphereForSegment,
  validateInstallation,
  validateOrgProfile,
  validateSpecialistProfile,
} from './setupRules.js';
import { checkLength } from '../textLimits.js';
import { errorText } from '../../common/invoke.js';

export const LOAD_FAILED_PREFIX = 'Не удалось загрузить настройки: ';
export const SAVE_FAILED_PREFIX = 'Не удалось сохранить настройки: ';
export const SAVE_BLOCKED_MESSAGE = 'Настройки не загружены, поэтому сохранение недоступно: загрузите их снова, чтобы не затереть сохранённые данные.';
export const PROFILES_NOT_SAVED = 'profiles were not saved';

const blank = (v) => typeof v !== 'string' || v.trim() === '';
const orNull = (v) => (blank(v) ? null : v);

export function initialSetupState(newCode = makeInviteCode) {
  return {
    mode: 'specialist',
    orgType: '',
    profileRole: 'psychologist',
    lockedPreset: null,
    registryEnabled: false,
    jobTitle: '',
    childCode: newCode('CHILD'),
    parentCode: newCode('PARENT'),
    parentIn: '',
    childIn: '',
    modules: defaultModuleSet('specialist', 'education', 'specialist'),
    installationDraft: { ...defaultInstallationDraft },
    orgDraft: { ...defaultOrgDraft },
    specialistDraft: { ...defaultSpecialistDraft },
    weeklyHours: minutesToHours(2160),
    weeklyHoursEdited: false,
    displayName: '',
  };
}

export function orgDraftFromStored(org) {
  let sphere = blank(org.org_sphere) ? 'education_system' : org.org_sphere;
  if (sphere === 'education') sphere = 'education_system';
  const kind = org.org_kind === 'school' ? 'combined_school' : org.org_kind;
  let type = org.education_org_type ?? null;
  if (!type) type = sphere === 'education_system' ? educationOrgTypeFromProfile(org.isced_level, kind) : null;
  return {
    display_name: org.display_name,
    isced_level: org.isced_level,
    org_kind: kind,
    normative_overrides: blank(org.normative_overrides) ? '{}' : org.normative_overrides,
    approx_learner_count: org.approx_learner_count ?? null,
    org_sphere: sphere,
    org_sphere_other: org.org_sphere_other ?? '',
    education_org_type: type,
    approx_learner_ovz_count: org.approx_learner_ovz_count ?? null,
  };
}

// Applies the four stored records (each may be null) to the state.
export function applyLoaded(state, { meta, config, org, specialist }) {
  const s = { ...state };
  if (meta) {
    s.installationDraft = {
      ...s.installationDraft,
      country: blank(meta.country) ? 'RU' : meta.country,
      region: meta.region,
      municipality: meta.municipality,
      settlement: meta.settlement,
      lat: meta.lat ?? null,
      lng: meta.lng ?? null,
      organization_type: meta.organization_type,
      organization_label: meta.organization_label,
      telemetry_consent: meta.telemetry_consent === true,
    };
  }
  if (config) {
    s.mode = config.mode;
    s.orgType = normalizeOrgType(config.org_type);
    if (effectivePreset(config) === 'educator_lite') {
      s.lockedPreset = 'educator_lite';
      s.profileRole = 'psychologist';
    } else if (config.mode === 'specialist') {
      s.profileRole = 'psychologist';
    } else {
      s.profileRole = config.manager_scope === 'territorial' ? 'territorial_admin' : 'director';
    }
    s.registryEnabled = config.registry_enabled === true;
    s.jobTitle = config.job_title ?? '';
    s.childCode = config.child_invite_code;
    if (!blank(config.parent_invite_code)) s.parentCode = config.parent_invite_code;
    s.parentIn = config.parent_invite_in ?? '';
    s.childIn = config.child_invite_in ?? '';
    s.modules = { ...(config.enabled_modules ?? {}) };
  }
  if (org) s.orgDraft = orgDraftFromStored(org);
  if (specialist) {
    s.displayName = specialist.display_name;
    s.weeklyHours = minutesToHours(specialist.weekly_contract_minutes);
    s.weeklyHoursEdited = false;
    s.specialistDraft = {
      display_name: specialist.display_name,
      role_text: specialist.role_text,
      weekly_contract_minutes: specialist.weekly_contract_minutes,
      rate_type: specialist.rate_type,
      rate_value: specialist.rate_value,
    };
    s.jobTitle = config && !blank(config.job_title) ? config.job_title : specialist.role_text;
  }
  return s;
}

// The default place fills the location only while no settlement is set.
export function applyDefaultLocation(state, location) {
  const d = state.installationDraft;
  if (!blank(d.settlement)) return state;
  const pick = (key) => (blank(location[key]) ? d[key] : location[key]);
  const coord = (key) => (typeof location[key] === 'number' ? location[key] : (d[key] ?? null));
  return {
    ...state,
    installationDraft: normalizeLocation({
      ...d,
      country: pick('country'),
      region: pick('region'),
      municipality: pick('municipality'),
      settlement: pick('settlement'),
      lat: coord('lat'),
      lng: coord('lng'),
    }),
  };
}

export function deriveSetup(state) {
  const orgType = state.orgType || null;
  const workspacePreset = state.lockedPreset ?? presetFor(state.mode, orgType, state.profileRole === 'psychologist' ? 'specialist' : undefined);
  const managerScopeChoice = roleManagerScope(state.profileRole);
  const isManagerPreset = workspacePreset === 'manager';
  const rolePreset = state.orgType === 'education' || state.orgType === 'commercial' ? roleDefaultsFor(state.profileRole, state.orgType) : null;
  const d = state.specialistDraft;
  const rate = { rate_type: blank(d.rate_type) ? 'fixed' : d.rate_type, rate_value: d.rate_value ?? 0 };
  let specialistPayload;
  if (isManagerPreset) {
    specialistPayload = { display_name: state.displayName, role_text: state.jobTitle, weekly_contract_minutes: 0, ...rate };
  } else {
    // Stored minutes stay exact unless the hours field itself was edited.
    const minutes = state.weeklyHoursEdited ? hoursToMinutes(state.weeklyHours) : d.weekly_contract_minutes;
    specialistPayload = {
      display_name: state.displayName,
      role_text: blank(state.jobTitle) ? d.role_text : state.jobTitle,
      weekly_contract_minutes: workspacePreset === 'educator_lite' ? 0 : minutes,
      ...rate,
    };
  }
  return {
    workspacePreset,
    managerScopeChoice,
    isManagerPreset,
    territorialManager: isManagerPreset && managerScopeChoice === 'territorial',
    schoolLike: isSchoolLike(state.orgType),
    isEducatorLite: workspacePreset === 'educator_lite',
    rolePreset,
    specialistPayload,
  };
}

export function applyProfileRole(state, role, newCode = makeInviteCode) {
  if (state.lockedPreset === 'educator_lite') return state;
  const s = { ...state, profileRole: role };
  const preset = roleDefaultsFor(role, state.orgType === 'commercial' ? 'commercial' : 'education');
  const orgType = state.orgType || null;
  if (role === 'psychologist') {
    s.mode = 'specialist';
    s.modules = defaultModuleSet('specialist', orgType, 'specialist');
  } else {
    s.mode = 'manager';
    if (blank(s.parentCode)) s.parentCode = newCode('PARENT');
    s.modules = defaultModuleSet('manager', orgType, 'manager');
  }
  s.jobTitle = preset.jobTitle;
  s.weeklyHours = preset.weeklyHours;
  s.weeklyHoursEdited = false;
  s.specialistDraft = {
    ...s.specialistDraft,
    role_text: preset.jobTitle,
    weekly_contract_minutes: hoursToMinutes(preset.weeklyHours),
  };
  s.orgDraft = { ...s.orgDraft, org_kind: preset.orgKind };
  if (blank(s.installationDraft.organization_label)) {
    s.installationDraft = { ...s.installationDraft, organization_label: preset.organizationLabelIfEmpty };
  }
  return s;
}

// In the wizard a type choice brings its role presets; on the settings screen
// (where the role is fixed) it changes the type and the sphere only.
export function applyOrgType(state, type, { reapplyRole = true, newCode = makeInviteCode } = {}) {
  if (state.lockedPreset === 'educator_lite') return state;
  const segment = type === 'preventive_public' ? 'education' : type;
  const sphere = sphereForSegment(segment);
  const o = state.orgDraft;
  const s = {
    ...state,
    orgType: type,
    installationDraft: { ...state.installationDraft, organization_type: installationOrgType(type) },
    orgDraft: {
      ...o,
      org_sphere: sphere,
      org_sphere_other: sphere === 'other' ? sphereTextFor(type, o.org_sphere_other) : '',
      education_org_type: sphere === 'education_system' ? o.education_org_type || 'lower_secondary' : null,
    },
  };
  if (!reapplyRole) return s;
  const role = rolesForOrgType(segment).includes(state.profileRole) ? state.profileRole : 'psychologist';
  return applyProfileRole(s, role, newCode);
}

// The sphere "other" needs its text, which the back end requires; a
// commercial centre, whose screens ask for no sphere, is described by its
// organisation type.
function sphereTextFor(orgType, text) {
  if (!blank(text) || orgType !== 'commercial') return text ?? '';
  return orgTypeCards.commercial.title;
}

// The organisation's own name falls back to the name the network shows.
export function orgDraftForSave(state) {
  let o = state.orgDraft;
  if (o.org_sphere === 'other') o = { ...o, org_sphere_other: sphereTextFor(state.orgType, o.org_sphere_other) };
  if (!blank(o.display_name)) return o;
  return { ...o, display_name: String(state.installationDraft.organization_label ?? '').trim() };
}

// The roles a screen offers for the organisation type; on the settings
// screen the profile's role is fixed, so it stays on offer whatever the type.
export function rolesOnOffer(state, { roleFixed = false } = {}) {
  const roles = rolesForOrgType(state.orgType);
  return roleFixed && !roles.includes(state.profileRole) ? [...roles, state.profileRole] : roles;
}

const typedOrg = (t) => t === 'education' || t === 'commercial';

// Every check of the setup, in the order the whole setup is checked, each
// with the step that holds its field, so a step checks what it shows and a
// failed finish can lead to the field. roleFixed: the settings screen, where
// the role cannot be chosen.
function setupChecks(state, options = {}) {
  const derived = deriveSetup(state);
  const lite = derived.workspacePreset === 'educator_lite';
  const place = normalizeLocation(state.installationDraft);
  const label = state.installationDraft.organization_label;
  const payload = derived.specialistPayload;
  const lengths =
    (...pairs) =>
    () =>
      pairs.map(([key, text]) => checkLength(key, text)).find(Boolean) ?? null;
  return [
    ['org', () => (!lite && !typedOrg(state.orgType) ? 'Выберите тип организации.' : null)],
    ['profile', () => (!lite && !rolesOnOffer(state, options).includes(state.profileRole) ? 'Выберите вашу роль.' : null)],
    ['federation', () => (blank(state.displayName) ? 'Укажите имя пользователя.' : null)],
    ['federation', lengths(['display_name', state.displayName])],
    ['federation', () => (blank(label) ? 'Укажите название организации.' : null)],
    ['federation', lengths(['organization_label', label], ['org_display_name', orgDraftForSave(state).display_name])],
    ['organization', () => validateInstallation(state.installationDraft, { requireSettlement: true })],
    ['organization', lengths(['settlement', place.settlement], ['region', place.region], ['municipality', place.municipality])],
    ['organization', () => validateOrgProfile(orgDraftForSave(state), { requireOrgSphereOther: true })],
    [
      'organization',
      () => {
        if (derived.workspacePreset === 'specialist') return validateSpecialistProfile(payload);
        return derived.isManagerPreset && blank(state.jobTitle) ? 'Укажите должность.' : null;
      },
    ],
    ['organization', lengths(['job_title', state.jobTitle], ['role_text', payload.role_text])],
    [
      'federation',
      () =>
        checkInviteInputs({
          workspacePreset: derived.workspacePreset,
          isManagerPreset: derived.isManagerPreset,
          territorialManager: derived.territorialManager,
          parentIn: state.parentIn,
          childIn: state.childIn,
        }),
    ],
  ];
}

// The first failing check of the whole setup as { step, message }, or null.
export function setupProblem(state, options) {
  for (const [step, check] of setupChecks(state, options)) {
    const message = check();
    if (message) return { step, message };
  }
  return null;
}

export function validateSetup(state, options) {
  return setupProblem(state, options)?.message ?? null;
}

// The first failing check of the fields that one step holds, or null.
export function stepProblem(step, state, options) {
  for (const [owner, check] of setupChecks(state, options)) {
    if (owner !== step) continue;
    const message = check();
    if (message) return message;
  }
  return null;
}

export function saveArgs(state, edition, derived = deriveSetup(state)) {
  return {
    installationInput: state.installationDraft,
    orgDraft: orgDraftForSave(state),
    specialistPayload: derived.specialistPayload,
    edition,
    mode: state.mode,
    workspacePreset: derived.workspacePreset,
    orgType: state.orgType,
    managerScopeChoice: derived.managerScopeChoice,
    jobTitle: state.jobTitle,
    childCode: state.childCode,
    parentCode: state.parentCode,
    parentIn: state.parentIn,
    childIn: state.childIn,
    modules: state.modules,
    registryEnabled: state.registryEnabled,
    isManagerPreset: derived.isManagerPreset,
  };
}

// The parts of a save, in the order they are written, as the user knows them.
export const SAVE_PARTS = Object.freeze([
  ['installation_save_meta', 'данные установки (название организации и населённый пункт)'],
  ['db_save_org_profile', 'профиль организации'],
  ['db_save_specialist_profile', 'профиль специалиста'],
  ['terminal_save_config', 'настройки рабочего места'],
]);

// A save that stopped inside a command: which command, and what was written
// before it.
export class SaveStepError extends Error {
  constructor(cause, command, saved) {
    super(errorText(cause));
    this.command = command;
    this.saved = saved;
  }
}

// The user's text for a failed save: the cause in the user's words, then what
// was written and what was not, so the user knows a repeat finishes the job.
export function saveFailureText(error, describe = (text) => text) {
  let cause = describe(errorText(error), error?.command);
  const saved = error instanceof SaveStepError ? error.saved : [];
  if (saved.length === 0) return SAVE_FAILED_PREFIX + cause;
  if (!/[.!?)]$/.test(cause)) cause += '.';
  const label = (cmd) => SAVE_PARTS.find(([c]) => c === cmd)?.[1] ?? cmd;
  const missing = SAVE_PARTS.map(([c]) => c).filter((c) => !saved.includes(c));
  return (
    SAVE_FAILED_PREFIX +
    cause +
    ` Сохранено: ${saved.map(label).join(', ')}.` +
    (missing.length ? ` Не сохранено: ${missing.map(label).join(', ')}.` : '') +
    ' Повторите сохранение, чтобы завершить настройку.'
  );
}

// Writes the installation record, the organisation profile, the specialist
// profile and the terminal configuration in that order, reads both profiles
// back and registers the terminal; the registration never fails the save (its
// failure text, or null, is returned as registrationError). A failing command
// rejects with a SaveStepError naming what was written.
export async function saveSetup(a, { invoke, registerNode }) {
  const saved = [];
  const write = async (cmd, args) => {
    try {
      const result = await invoke(cmd, args);
      saved.push(cmd);
      return result;
    } catch (e) {
      throw new SaveStepError(e, cmd, [...saved]);
    }
  };
  const modules = { ...a.modules, consumer_app_link: false };
  if (a.registryEnabled) modules.reception_journal = true;
  const location = normalizeLocation(a.installationInput);
  const managerScope = deriveManagerScope(a.orgType || null, a.workspacePreset, a.managerScopeChoice);
  const meta = await write('installation_save_meta', {
    input: { ...location, organization_type: installationOrgType(a.orgType || null) },
  });
  await write('db_save_org_profile', { payload: a.orgDraft });
  await write('db_save_specialist_profile', { payload: a.specialistPayload });
  const terminalConfig = await write('terminal_save_config', {
    input: {
      edition: a.edition,
      mode: a.mode,
      workspace_preset: a.workspacePreset,
      org_type: a.orgType || null,
      manager_scope: managerScope,
      job_title: a.jobTitle,
      child_invite_code: a.childCode,
      parent_invite_code: a.isManagerPreset ? a.parentCode : null,
      parent_invite_in: orNull(a.parentIn),
      child_invite_in: orNull(a.childIn),
      consumer_app: null,
      enabled_modules: modules,
      registry_enabled: a.registryEnabled,
    },
  });
  let profiles;
  try {
    profiles = await Promise.all([invoke('db_get_org_profile'), invoke('db_get_specialist_profile')]);
  } catch (e) {
    throw new SaveStepError(e, 'db_get_org_profile', [...saved]);
  }
  const [orgProfile, specialistProfile] = profiles;
  if (!orgProfile || !specialistProfile) throw new SaveStepError(new Error(PROFILES_NOT_SAVED), null, [...saved]);
  // The registration never fails the save, but what it came to is kept, so
  // the screen can say whether a pasted code really connected.
  let registrationError = null;
  try {
    const outcome = await registerNode({
      terminalConfig,
      installId: meta.install_id,
      meta,
      orgProfile,
      country: location.country,
      settlement: location.settlement,
      organizationName: location.organization_label,
    });
    if (typeof outcome === 'string' && outcome !== '') registrationError = outcome;
  } catch (e) {
    registrationError = errorText(e);
  }
  return { meta, orgProfile, specialistProfile, terminalConfig, registrationError };
}

// Automatic set-up of an educator's workplace. The installation record and
// the terminal configuration are shared by every profile on this computer,
// so only what is missing or incomplete is written, and a stored
// configuration keeps its invite codes, mode and modules.
import { currentEdition } from '../../common/edition.js';
import { invoke } from '../../common/invoke.js';
import { registerAndAttach } from '../../registry/rollup/network.js';
import { defaultModuleSet, deriveManagerScope, installationOrgType, isConfigComplete, makeInviteCode } from '../../common/catalogue/modules.js';
import { defaultLocation } from './geocoders.js';
import { isOrgProfileComplete, isSpecialistProfileComplete, normalizeLocation } from './setupRules.js';

const educatorInstallationDefaults = Object.freeze({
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

export const EDUCATOR_ORG_LABEL = 'Образовательная организация';

const educatorOrgPayload = Object.freeze({
  display_name: EDUCATOR_ORG_LABEL,
  isced_level: 2,
  org_kind: 'combined_school',
  normative_overrides: '{}',
  approx_learner_count: null,
  org_sphere: 'education_system',
  org_sphere_other: '',
  education_org_type: 'lower_secondary',
  approx_learner_ovz_count: null,
});

const educatorSpecialistPayload = Object.freeze({
  display_name: 'Педагог',
  role_text: 'Педагог',
  weekly_contract_minutes: 0,
  rate_type: 'fixed',
  rate_value: 0,
});

const filled = (v) => typeof v === 'string' && v.trim() !== '';
const orNull = (v) => (filled(v) ? v : null);

// The configuration to store: educator defaults for a new installation; for a
// stored but incomplete one, its own codes, mode and modules win.
export function educatorConfigInput(stored, edition, newCode = () => makeInviteCode('CHILD')) {
  const modules = { ...defaultModuleSet('specialist', 'education', 'educator_lite'), consumer_app_link: false };
  const base = {
    edition,
    mode: 'specialist',
    workspace_preset: 'educator_lite',
    org_type: 'education',
    manager_scope: deriveManagerScope('education', 'educator_lite', null),
    job_title: 'Педагог',
    child_invite_code: null,
    parent_invite_code: null,
    parent_invite_in: null,
    child_invite_in: null,
    consumer_app: null,
    enabled_modules: modules,
    registry_enabled: false,
  };
  if (!stored) return { ...base, child_invite_code: newCode() };
  const mode = stored.mode === 'manager' ? 'manager' : 'specialist';
  const storedModules = stored.enabled_modules && typeof stored.enabled_modules === 'object' ? stored.enabled_modules : {};
  return {
    ...base,
    mode,
    workspace_preset: mode === 'manager' ? (stored.workspace_preset ?? null) : 'educator_lite',
    org_type: stored.org_type ?? base.org_type,
    manager_scope: mode === 'manager' ? (stored.manager_scope ?? null) : null,
    job_title: filled(stored.job_title) ? stored.job_title : base.job_title,
    child_invite_code: filled(stored.child_invite_code) ? stored.child_invite_code : newCode(),
    parent_invite_code: orNull(stored.parent_invite_code),
    parent_invite_in: orNull(stored.parent_invite_in),
    child_invite_in: orNull(stored.child_invite_in),
    consumer_app: stored.consumer_app ?? null,
    enabled_modules: Object.keys(storedModules).length > 0 ? storedModules : modules,
    registry_enabled: stored.registry_enabled === true,
  };
}

export async function educatorBootstrap(stored = {}, deps = {}) {
  const call = deps.invoke ?? invoke;
  const register = deps.registerNode ?? registerAndAttach;
  const edition = currentEdition();

  let meta = stored.meta ?? null;
  if (!meta) {
    const place = await (deps.defaultLocation ?? defaultLocation)();
    const record = normalizeLocation({
      ...educatorInstallationDefaults,
      country: place.country || 'RU',
      region: place.region,
      municipality: place.municipality,
      settlement: place.settlement,
      lat: place.lat ?? null,
      lng: place.lng ?? null,
      organization_type: installationOrgType('education'),
      organization_label: EDUCATOR_ORG_LABEL,
      telemetry_consent: false,
    });
    meta = await call('installation_save_meta', { input: record });
  }
  if (!isOrgProfileComplete(stored.orgProfile)) {
    await call('db_save_org_profile', { payload: { ...educatorOrgPayload } });
  }
  if (!isSpecialistProfileComplete(stored.specialistProfile)) {
    await call('db_save_specialist_profile', { payload: { ...educatorSpecialistPayload } });
  }
  let terminalConfig = stored.terminalConfig ?? null;
  if (!isConfigComplete(terminalConfig)) {
    terminalConfig = await call('terminal_save_config', { input: educatorConfigInput(terminalConfig, edition) });
  }
  const [orgProfile, specialistProfile] = await Promise.all([call('db_get_org_profile'), call('db_get_specialist_profile')]);
  if (!orgProfile || !specialistProfile) throw new Error('educator_bootstrap_profiles_missing');
  await register({
    terminalConfig,
    installId: meta.install_id,
    meta,
    orgProfile,
    country: meta.country,
    settlement: meta.settlement,
    organizationName: meta.organization_label,
  });
  return { meta, orgProfile, specialistProfile, terminalConfig };
}

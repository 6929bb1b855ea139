import { describe, expect, it } from 'vitest';
import { educatorBootstrap, educatorConfigInput } from './educatorBootstrap.js';
import { entryPreset, presetFromEntry, readEntryParam } from './entryPreset.js';

const org = { display_name: 'Школа', org_kind: 'combined_school' };
const specialist = { display_name: 'Анна', role_text: 'Психолог', weekly_contract_minutes: 1800 };
const completeConfig = {
  onboarding_complete: true,
  mode: 'specialist',
  child_invite_code: 'CHILD-KEEP123456',
  enabled_modules: { ipr: true },
  terminal_user_id: 'term_1',
};

function backend() {
  const calls = [];
  const invoke = async (cmd, args) => {
    calls.push([cmd, args]);
    if (cmd === 'installation_save_meta') return { install_id: 'install_new', ...args.input };
    if (cmd === 'terminal_save_config') return { terminal_user_id: 'term_new', ...args.input };
    if (cmd === 'db_get_org_profile') return org;
    if (cmd === 'db_get_specialist_profile') return specialist;
    return null;
  };
  return { calls, invoke };
}

const deps = (b) => ({
  invoke: b.invoke,
  registerNode: async () => null,
  defaultLocation: async () => ({ settlement: 'Москва', region: 'Москва', municipality: 'Москва', country: 'RU', lat: 1, lng: 2 }),
});

describe('educator set-up', () => {
  it('sets up a new installation completely', async () => {
    const b = backend();
    const data = await educatorBootstrap({ meta: null, terminalConfig: null, orgProfile: null, specialistProfile: null }, deps(b));
    expect(b.calls.map(([c]) => c)).toEqual([
      'installation_save_meta',
      'db_save_org_profile',
      'db_save_specialist_profile',
      'terminal_save_config',
      'db_get_org_profile',
      'db_get_specialist_profile',
    ]);
    expect(b.calls[0][1].input).toMatchObject({ organization_type: 'school', organization_label: 'Образовательная организация', settlement: 'Москва' });
    const input = b.calls[3][1].input;
    expect(input).toMatchObject({ mode: 'specialist', workspace_preset: 'educator_lite', job_title: 'Педагог', registry_enabled: false });
    expect(input.child_invite_code).toMatch(/^CHILD-[A-Z0-9]{10}$/);
    expect(input.enabled_modules).toMatchObject({ ai_consultant_lite: true, consumer_app_link: false });
    expect(data.terminalConfig.terminal_user_id).toBe('term_new');
  });

  it('leaves complete shared records of another profile alone', async () => {
    const b = backend();
    const meta = { install_id: 'install_old', country: 'RU', settlement: 'Казань', organization_label: 'Школа' };
    const data = await educatorBootstrap(
      { meta, terminalConfig: completeConfig, orgProfile: { display_name: '', org_kind: 'other' }, specialistProfile: specialist },
      deps(b),
    );
    expect(b.calls.map(([c]) => c)).toEqual(['db_save_org_profile', 'db_get_org_profile', 'db_get_specialist_profile']);
    expect(data.meta).toBe(meta);
    expect(data.terminalConfig).toBe(completeConfig);
  });

  it('keeps the codes, mode and modules of an incomplete configuration', () => {
    const stored = { ...completeConfig, onboarding_complete: false, parent_invite_in: 'PARENT-ABCD', job_title: '' };
    const input = educatorConfigInput(stored, 'intl');
    expect(input).toMatchObject({
      child_invite_code: 'CHILD-KEEP123456',
      parent_invite_in: 'PARENT-ABCD',
      mode: 'specialist',
      enabled_modules: { ipr: true },
      job_title: 'Педагог',
    });
    expect(educatorConfigInput({ ...stored, mode: 'manager', workspace_preset: 'manager' }, 'intl')).toMatchObject({
      mode: 'manager',
      workspace_preset: 'manager',
    });
  });

  it('fails when a profile does not read back', async () => {
    const b = backend();
    const invoke = async (cmd, args) => (cmd === 'db_get_specialist_profile' ? null : b.invoke(cmd, args));
    await expect(educatorBootstrap({ meta: null, terminalConfig: null, orgProfile: null, specialistProfile: null }, { ...deps(b), invoke })).rejects.toThrow(
      'educator_bootstrap_profiles_missing',
    );
  });
});

describe('entry preset', () => {
  it.each([
    ['?entry=%20&org=school', ''],
    ['?org=School', 'school'],
    ['?preset=%20Center%20', 'center'],
    ['', ''],
  ])('entry value of %s is %j', (search, value) => expect(readEntryParam(search)).toBe(value));

  it.each([
    ['center', { kind: 'commercial', orgType: 'commercial', skipOrgStep: true, presetSource: 'url' }],
    ['teacher', { kind: 'educator', orgType: 'education', skipOrgStep: true, presetSource: 'url' }],
    ['schools', { kind: 'education', orgType: 'education', skipOrgStep: true, presetSource: 'url' }],
    ['', { kind: 'default', orgType: null, skipOrgStep: false, presetSource: 'none' }],
    ['unknown', { kind: 'default', orgType: null, skipOrgStep: false, presetSource: 'none' }],
  ])('%j', (entry, preset) => expect(presetFromEntry(entry)).toEqual(preset));

  it('lets a product with a segment ignore the address', () => {
    expect(entryPreset('teacher', 'ruvo')).toEqual({ kind: 'commercial', orgType: 'commercial', skipOrgStep: true, presetSource: 'product' });
    expect(entryPreset('teacher', 'platform').kind).toBe('educator');
  });
});

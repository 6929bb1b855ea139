import { describe, expect, it } from 'vitest';
import { networkOutcome } from './sectionsLogic.js';
import {
  applyDefaultLocation,
  applyLoaded,
  applyOrgType,
  applyProfileRole,
  deriveSetup,
  initialSetupState,
  orgDraftFromStored,
  rolesOnOffer,
  saveArgs,
  saveFailureText,
  saveSetup,
  setupProblem,
  stepProblem,
  validateSetup,
} from './setupModel.js';

let n = 0;
const code = (prefix) => `${prefix}-TEST${String((n += 1)).padStart(6, '0')}`;
const fresh = () => initialSetupState(code);

const storedSpec = { display_name: 'Анна', role_text: 'Педагог-психолог', weekly_contract_minutes: 100, rate_type: 'percent', rate_value: 40 };
const storedConfig = {
  mode: 'specialist',
  org_type: 'education',
  job_title: 'Педагог-психолог',
  child_invite_code: 'CHILD-STORED1234',
  parent_invite_code: null,
  enabled_modules: { ipr: true },
  registry_enabled: false,
};

// A state that passes every check: a school psychologist with a place.
function readyState() {
  let s = applyOrgType(fresh(), 'education');
  s = { ...s, displayName: 'Анна Иванова' };
  s.installationDraft = { ...s.installationDraft, organization_label: 'Школа №1', settlement: 'Казань' };
  return s;
}

describe('choices and their presets', () => {
  it.each([
    ['commercial', 'Психолог', 30, 'psych_support_center', 'other'],
    ['education', 'Педагог-психолог', 36, 'combined_school', 'education_system'],
  ])('org type %s brings the psychologist preset', (type, job, hours, kind, sphere) => {
    const s = applyOrgType(fresh(), type);
    expect([s.jobTitle, s.weeklyHours, s.orgDraft.org_kind, s.orgDraft.org_sphere]).toEqual([job, hours, kind, sphere]);
    expect(s.specialistDraft.weekly_contract_minutes).toBe(hours * 60);
  });

  it('a director gets the manager preset and a parent code', () => {
    const s = applyProfileRole(applyOrgType(fresh(), 'education'), 'director');
    const d = deriveSetup(s);
    expect([s.mode, d.workspacePreset, d.managerScopeChoice, s.jobTitle]).toEqual(['manager', 'manager', 'institution', 'Директор']);
    expect(s.parentCode).toMatch(/^PARENT-/);
  });

  it('a territorial administrator names an empty organisation', () => {
    const s = applyProfileRole(applyOrgType(fresh(), 'education'), 'territorial_admin');
    expect(s.installationDraft.organization_label).toBe('Управление образования');
    expect(deriveSetup(s).territorialManager).toBe(true);
  });

  it('on the settings screen a type choice keeps role, mode, modules and job title', () => {
    let s = applyLoaded(fresh(), { config: storedConfig, specialist: storedSpec });
    const before = { ...s };
    s = applyOrgType(s, 'commercial', { reapplyRole: false });
    expect([s.orgType, s.installationDraft.organization_type, s.orgDraft.org_sphere]).toEqual(['commercial', 'psychological_center', 'other']);
    expect(s.orgDraft.education_org_type).toBeNull();
    expect([s.profileRole, s.mode, s.modules, s.jobTitle]).toEqual([before.profileRole, before.mode, before.modules, before.jobTitle]);
  });

  it.each([
    ['in the wizard', {}],
    ['on the settings screen', { reapplyRole: false }],
  ])('a commercial centre is saved with a sphere the back end accepts, %s', (_, options) => {
    const s = applyOrgType(readyState(), 'commercial', options);
    expect(s.orgDraft).toMatchObject({ org_sphere: 'other', org_sphere_other: 'Коммерческий психологический центр' });
    expect(saveArgs(s, 'intl').orgDraft.org_sphere_other).toBe('Коммерческий психологический центр');
    // A text the user gave stays; going back to education empties it.
    const own = applyOrgType({ ...s, orgDraft: { ...s.orgDraft, org_sphere_other: 'НКО' } }, 'commercial', options);
    expect(own.orgDraft.org_sphere_other).toBe('НКО');
    expect(applyOrgType(s, 'education', options).orgDraft.org_sphere_other).toBe('');
  });

  it('a commercial draft stored before the sphere text was set still saves it', () => {
    const s = { ...applyOrgType(readyState(), 'commercial'), orgDraft: { ...readyState().orgDraft, org_sphere: 'other', org_sphere_other: ' ' } };
    expect(saveArgs(s, 'intl').orgDraft.org_sphere_other).toBe('Коммерческий психологический центр');
  });

  it('a locked educator preset ignores choices', () => {
    const s = applyLoaded(fresh(), { config: { ...storedConfig, workspace_preset: 'educator_lite' } });
    expect(applyOrgType(s, 'commercial')).toBe(s);
    expect(applyProfileRole(s, 'director')).toBe(s);
    expect(deriveSetup(s).workspacePreset).toBe('educator_lite');
  });
});

describe('loading stored records', () => {
  it('maps older organisation values', () => {
    expect(orgDraftFromStored({ display_name: 'Ш', isced_level: 3, org_kind: 'school', org_sphere: 'education', normative_overrides: '' })).toMatchObject({
      org_sphere: 'education_system',
      org_kind: 'combined_school',
      education_org_type: 'upper_secondary',
      normative_overrides: '{}',
      approx_learner_count: null,
      org_sphere_other: '',
    });
    expect(orgDraftFromStored({ isced_level: 2, org_kind: 'psych_support_center', org_sphere: '' }).education_org_type).toBe('ppms_center');
  });

  it.each([
    [{ ...storedConfig, mode: 'manager', manager_scope: 'territorial' }, 'territorial_admin'],
    [{ ...storedConfig, mode: 'manager', manager_scope: 'institution' }, 'director'],
    [storedConfig, 'psychologist'],
  ])('role from %j', (config, role) => {
    expect(applyLoaded(fresh(), { config }).profileRole).toBe(role);
  });

  it('keeps stored codes, rate and the job title of the configuration', () => {
    const s = applyLoaded(fresh(), { config: { ...storedConfig, job_title: 'Психолог' }, specialist: storedSpec });
    expect(s.childCode).toBe('CHILD-STORED1234');
    expect(s.parentCode).toMatch(/^PARENT-TEST/);
    expect(s.jobTitle).toBe('Психолог');
    expect(deriveSetup(s).specialistPayload).toMatchObject({ rate_type: 'percent', rate_value: 40 });
  });

  it('fills the default place only while no settlement is set', () => {
    const place = { settlement: 'Москва', region: 'Москва', municipality: '', country: 'RU', lat: 55.7, lng: 37.6 };
    expect(applyDefaultLocation(fresh(), place).installationDraft).toMatchObject({ settlement: 'Москва', municipality: 'Москва', lat: 55.7 });
    const kept = applyLoaded(fresh(), { meta: { country: 'GE', region: 'R', municipality: 'M', settlement: 'Батуми' } });
    expect(applyDefaultLocation(kept, place)).toBe(kept);
  });
});

describe('weekly workload', () => {
  it('stores the loaded minutes unchanged unless the hours were edited', () => {
    const s = applyLoaded(fresh(), { config: storedConfig, specialist: storedSpec });
    expect(s.weeklyHours).toBe(1.7);
    expect(deriveSetup(s).specialistPayload.weekly_contract_minutes).toBe(100);
    const edited = { ...s, weeklyHours: 1.7, weeklyHoursEdited: true };
    expect(deriveSetup(edited).specialistPayload.weekly_contract_minutes).toBe(102);
  });

  it('is zero for managers and educators', () => {
    const manager = applyProfileRole(applyOrgType(fresh(), 'education'), 'director');
    expect(deriveSetup(manager).specialistPayload.weekly_contract_minutes).toBe(0);
  });
});

describe('validateSetup', () => {
  it.each([
    [(s) => ({ ...s, orgType: '' }), 'Выберите тип организации.'],
    [(s) => ({ ...s, orgType: 'preventive_public' }), 'Выберите тип организации.'],
    [(s) => applyOrgType(applyProfileRole(s, 'territorial_admin'), 'commercial', { reapplyRole: false }), 'Выберите вашу роль.'],
    [(s) => ({ ...s, displayName: ' ' }), 'Укажите имя пользователя.'],
    [(s) => ({ ...s, installationDraft: { ...s.installationDraft, organization_label: '' } }), 'Укажите название организации.'],
    [(s) => ({ ...s, installationDraft: { ...s.installationDraft, settlement: ' ' } }), 'Укажите населённый пункт на карте.'],
    [(s) => ({ ...s, weeklyHours: 170, weeklyHoursEdited: true }), 'Недельная нагрузка должна быть от 0 до 168 часов.'],
    [(s) => ({ ...s, parentIn: 'CHILD-ABC123' }), expect.stringContaining('Специалисту нужна ссылка')],
    [(s) => ({ ...applyProfileRole(s, 'director'), jobTitle: ' ' }), 'Укажите должность.'],
    [(s) => s, null],
  ])('%#', (change, message) => {
    expect(validateSetup(change(readyState()))).toEqual(message);
  });

  it('on the settings screen a territorial administrator may switch to commercial', () => {
    const admin = applyProfileRole(applyOrgType(readyState(), 'education'), 'territorial_admin');
    const s = applyOrgType(admin, 'commercial', { reapplyRole: false });
    // The wizard lets the role be chosen again; the settings screen cannot.
    expect(validateSetup(s)).toBe('Выберите вашу роль.');
    expect(validateSetup(s, { roleFixed: true })).toBeNull();
    expect(rolesOnOffer(s, { roleFixed: true })).toEqual(['psychologist', 'director', 'territorial_admin']);
    expect(deriveSetup(s).territorialManager).toBe(true);
  });

  it('a step checks only the fields it holds', () => {
    // The default place has not arrived yet: the network step passes, the map's step does not.
    const s = { ...readyState(), installationDraft: { ...readyState().installationDraft, settlement: '' } };
    expect(stepProblem('federation', s)).toBeNull();
    expect(stepProblem('organization', s)).toBe('Укажите населённый пункт на карте.');
    expect(setupProblem(s)).toEqual({ step: 'organization', message: 'Укажите населённый пункт на карте.' });
    expect(stepProblem('federation', { ...s, parentIn: 'CHILD-ABC123' })).toMatch(/^Специалисту нужна ссылка/);
  });

  const school = 'МБОУ «Средняя общеобразовательная школа № 5 с углублённым изучением отдельных предметов»';
  it.each([
    ['federation', (s) => ({ ...s, installationDraft: { ...s.installationDraft, organization_label: school } }), 'Название организации', 160],
    ['federation', (s) => ({ ...s, displayName: 'Ж'.repeat(61) }), 'Имя пользователя', 120],
    ['organization', (s) => ({ ...s, jobTitle: 'Д'.repeat(61) }), 'Должность', 120],
    ['organization', (s) => ({ ...s, installationDraft: { ...s.installationDraft, settlement: 'Г'.repeat(61) } }), 'Населённый пункт', 120],
  ])('the back end byte limit is checked on %s: %#', (step, change, label, bytes) => {
    const s = change(readyState());
    expect(new TextEncoder().encode(school).length).toBe(166);
    expect(stepProblem(step, s)).toBe(`Поле «${label}» слишком длинное: не более ${bytes} байт (около ${bytes / 2} русских букв или ${bytes} латинских).`);
    expect(setupProblem(s).step).toBe(step);
  });

  it('a sphere "other" asks for its text on the organisation step', () => {
    const s = readyState();
    const other = { ...s, orgDraft: { ...s.orgDraft, org_sphere: 'other', org_sphere_other: '', education_org_type: null } };
    expect(stepProblem('organization', other)).toBe('Укажите название иной сферы.');
  });

  it('does not need the organisation name twice', () => {
    const s = readyState();
    expect(s.orgDraft.display_name).toBe('');
    expect(validateSetup(s)).toBeNull();
    expect(saveArgs(s, 'intl').orgDraft.display_name).toBe('Школа №1');
  });
});

describe('saveSetup', () => {
  const saved = {
    installation_save_meta: { install_id: 'install_1', country: 'RU' },
    terminal_save_config: { terminal_user_id: 'term_1' },
    db_get_org_profile: { display_name: 'Школа №1' },
    db_get_specialist_profile: { display_name: 'Анна' },
  };

  function backend(fail) {
    const calls = [];
    const invoke = async (cmd, args) => {
      calls.push([cmd, args]);
      if (cmd === fail) throw new Error(`${cmd} failed`);
      return saved[cmd] ?? null;
    };
    return { calls, invoke };
  }

  it('writes the four records in order, reads back and registers', async () => {
    const b = backend();
    const registered = [];
    const s = { ...readyState(), registryEnabled: true, modules: { reception_journal: false, consumer_app_link: true } };
    const data = await saveSetup(saveArgs(s, 'ru'), { invoke: b.invoke, registerNode: async (a) => registered.push(a) });
    expect(b.calls.map(([c]) => c)).toEqual([
      'installation_save_meta',
      'db_save_org_profile',
      'db_save_specialist_profile',
      'terminal_save_config',
      'db_get_org_profile',
      'db_get_specialist_profile',
    ]);
    expect(b.calls[0][1].input).toMatchObject({ organization_type: 'school', settlement: 'Казань', region: 'Казань' });
    const input = b.calls[3][1].input;
    expect(Object.keys(input)).toHaveLength(13);
    expect(input).toMatchObject({
      edition: 'ru',
      mode: 'specialist',
      workspace_preset: 'specialist',
      manager_scope: null,
      parent_invite_code: null,
      parent_invite_in: null,
      consumer_app: null,
      enabled_modules: { reception_journal: true, consumer_app_link: false },
      registry_enabled: true,
    });
    expect(registered[0]).toMatchObject({ installId: 'install_1', organizationName: 'Школа №1', settlement: 'Казань' });
    expect(data).toEqual({
      meta: saved.installation_save_meta,
      orgProfile: saved.db_get_org_profile,
      specialistProfile: saved.db_get_specialist_profile,
      terminalConfig: saved.terminal_save_config,
      registrationError: null,
    });
  });

  it('stops at the failing step and ignores a failing registration', async () => {
    const b = backend('db_save_specialist_profile');
    await expect(saveSetup(saveArgs(readyState(), 'intl'), { invoke: b.invoke, registerNode: async () => null })).rejects.toThrow(
      'db_save_specialist_profile failed',
    );
    expect(b.calls).toHaveLength(3);
    const ok = backend();
    const data = await saveSetup(saveArgs(readyState(), 'intl'), {
      invoke: ok.invoke,
      registerNode: async () => {
        throw new Error('offline');
      },
    });
    expect(data.meta.install_id).toBe('install_1');
  });

  it('keeps what the registration came to without failing the save', async () => {
    const outcomes = [
      [async () => null, null],
      [async () => 'Error: Failed to fetch', 'Error: Failed to fetch'],
      [
        async () => {
          throw new Error('offline');
        },
        'offline',
      ],
    ];
    for (const [registerNode, expected] of outcomes) {
      const data = await saveSetup(saveArgs(readyState(), 'ru'), { invoke: backend().invoke, registerNode });
      expect([data.meta.install_id, data.registrationError]).toEqual(['install_1', expected]);
    }
  });

  it('a failing command says what was written and what was not', async () => {
    const b = backend('db_save_specialist_profile');
    const error = await saveSetup(saveArgs(readyState(), 'intl'), { invoke: b.invoke, registerNode: async () => null }).catch((e) => e);
    expect([error.command, error.saved]).toEqual(['db_save_specialist_profile', ['installation_save_meta', 'db_save_org_profile']]);
    expect(saveFailureText(error)).toBe(
      'Не удалось сохранить настройки: db_save_specialist_profile failed. Сохранено: данные установки (название организации и населённый пункт), профиль организации. ' +
        'Не сохранено: профиль специалиста, настройки рабочего места. Повторите сохранение, чтобы завершить настройку.',
    );
    const first = await saveSetup(saveArgs(readyState(), 'intl'), { invoke: backend('installation_save_meta').invoke, registerNode: async () => null }).catch(
      (e) => e,
    );
    expect(saveFailureText(first)).toBe('Не удалось сохранить настройки: installation_save_meta failed');
  });

  it('sends a manager its parent code', async () => {
    const b = backend();
    const s = applyProfileRole(readyState(), 'director');
    await saveSetup(saveArgs(s, 'intl'), { invoke: b.invoke, registerNode: async () => null });
    const input = b.calls[3][1].input;
    expect(input.parent_invite_code).toBe(s.parentCode);
    expect(input.manager_scope).toBe('institution');
  });

  it('refuses when a profile does not read back', async () => {
    const invoke = async (cmd) => (cmd === 'db_get_org_profile' ? null : (saved[cmd] ?? null));
    await expect(saveSetup(saveArgs(readyState(), 'intl'), { invoke, registerNode: async () => null })).rejects.toThrow('profiles were not saved');
  });
});

describe('what a save did with a pasted code', () => {
  const specialist = () => ({ ...readyState(), ...deriveSetup(readyState()) });
  const manager = (scope) => {
    const s = applyProfileRole(readyState(), scope === 'territorial' ? 'territorial_admin' : 'director');
    return { ...s, ...deriveSetup(s) };
  };

  it.each([
    ['specialist without a code', () => specialist(), null, null],
    ['specialist, connected', () => ({ ...specialist(), parentIn: 'PARENT-AB12CD' }), null, ['connected', 'Подключён к руководителю.']],
    ['director, connected', () => ({ ...manager('institution'), childIn: 'CHILD-AB12CD34EF' }), null, ['connected', 'Специалист подключён.']],
    ['territorial, connected', () => ({ ...manager('territorial'), childIn: 'CHILD-AB12CD34EF' }), null, ['connected', 'Организация подключена.']],
    ['territorial, blank code, offline', () => ({ ...manager('territorial'), childIn: '  ' }), 'Error: Failed to fetch', null],
  ])('%s', (_, make, error, expected) => {
    const outcome = networkOutcome(make(), error);
    expect(outcome && [outcome.state, outcome.text]).toEqual(expected);
  });

  it('offline: saved and waiting, with the error, never "connected"', () => {
    const s = { ...manager('territorial'), childIn: 'CHILD-AB12CD34EF' };
    const outcome = networkOutcome(s, 'Error: Failed to fetch');
    expect(outcome.state).toBe('waiting');
    expect(outcome.text).toContain('Настройки сохранены');
    expect(outcome.text).toContain('подключение не выполнено');
    expect(outcome.text).toContain('(Error: Failed to fetch)');
    expect(outcome.text).not.toContain('подключена');
  });
});

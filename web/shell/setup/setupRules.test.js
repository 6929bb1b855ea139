import { describe, expect, it } from 'vitest';
import {
  checkInviteInputs,
  defaultOrgDraft,
  educationOrgTypeFromProfile,
  inviteCodeKind,
  isOrgProfileComplete,
  isSpecialistProfileComplete,
  isValidInviteCode,
  normalizeInviteCode,
  normalizeLocation,
  onboardingSteps,
  validateInstallation,
  validateOrgProfile,
  validateSpecialistProfile,
} from './setupRules.js';

describe('onboardingSteps', () => {
  it.each([
    ['educator_lite', {}, ['org', 'federation']],
    ['educator_lite', { skipOrgStep: true }, ['federation']],
    ['specialist', { includeAdvancedOrganization: true }, ['org', 'profile', 'federation', 'organization', 'modules']],
    ['specialist', {}, ['org', 'profile', 'federation', 'modules']],
    ['manager', { includeAdvancedOrganization: true }, ['org', 'profile', 'federation', 'organization', 'site_widgets']],
    ['manager', { includeAdvancedOrganization: true, territorialManager: true }, ['org', 'profile', 'federation', 'organization']],
    ['manager', { territorialManager: true }, ['org', 'profile', 'federation']],
  ])('%s %j', (preset, options, steps) => {
    expect(onboardingSteps(preset, options)).toEqual(steps);
  });
});

describe('invite codes', () => {
  it.each([
    [' parent-abc123 ', 'PARENT-ABC123', true, 'parent'],
    ['CHILD-ABCD', 'CHILD-ABCD', true, 'child'],
    ['CHILD-ABCDEFGHIJKL', 'CHILD-ABCDEFGHIJKL', true, 'child'],
    ['CHILD-ABCDEFGHIJKLM', 'CHILD-ABCDEFGHIJKLM', false, 'child'],
    ['PARENT-ABC', 'PARENT-ABC', false, 'parent'],
    ['PARENT-AB_12', 'PARENT-AB_12', false, 'parent'],
    ['FRIEND-ABCDE', 'FRIEND-ABCDE', false, null],
  ])('%j', (code, normal, valid, kind) => {
    expect(normalizeInviteCode(code)).toBe(normal);
    expect(isValidInviteCode(code)).toBe(valid);
    expect(inviteCodeKind(code)).toBe(kind);
  });

  const specialist = { workspacePreset: 'specialist', isManagerPreset: false, territorialManager: false };
  const manager = { workspacePreset: 'manager', isManagerPreset: true, territorialManager: false };
  it.each([
    [specialist, { parentIn: '' }, null],
    [specialist, { parentIn: '  parent-abc123 ' }, null],
    [specialist, { parentIn: 'PARENT-ABC' }, 'Неверный формат ссылки. Ожидается PARENT-… (например, PARENT-ABC123).'],
    [
      specialist,
      { parentIn: 'CHILD-ABC123' },
      'Специалисту нужна ссылка непосредственного руководителя (PARENT-…), а не дочерняя ссылка специалиста (CHILD-…).',
    ],
    [manager, { childIn: 'PARENT-ABC123' }, 'Подключайте специалистов по дочерней ссылке (CHILD-…), а не по родительской (PARENT-…).'],
    [
      { ...manager, territorialManager: true },
      { childIn: 'PARENT-ABC123' },
      'Подключайте организации по дочерней ссылке директора (CHILD-…), а не по родительской ссылке руководителя (PARENT-…).',
    ],
    [manager, { childIn: 'CHILD-1' }, 'Неверный формат ссылки. Ожидается CHILD-… (например, CHILD-ABC123).'],
    [{ workspacePreset: 'educator_lite' }, { parentIn: 'CHILD-ABC123' }, expect.stringContaining('Специалисту')],
  ])('checkInviteInputs %#', (who, codes, message) => {
    expect(checkInviteInputs({ parentIn: '', childIn: '', ...who, ...codes })).toEqual(message);
  });
});

describe('organisation validation runs its rules in order', () => {
  const ok = { ...defaultOrgDraft, display_name: 'Школа' };
  it.each([
    [{ display_name: ' ', org_kind: 'nope' }, {}, 'Укажите название организации.'],
    [{ org_sphere: 'space' }, {}, 'Выберите сферу.'],
    [{ org_sphere: 'other', org_sphere_other: ' ' }, { requireOrgSphereOther: true }, 'Укажите название иной сферы.'],
    [{ org_sphere: 'other', org_sphere_other: ' ' }, {}, null],
    [{ education_org_type: 'x' }, { requireEducationOrgType: true }, 'Выберите тип организации.'],
    [{ org_kind: 'school' }, {}, 'Выберите тип организации.'],
    [{}, { requireLearnerCount: true }, 'Укажите примерное число обучающихся или воспитанников.'],
    [{ approx_learner_count: -1 }, {}, 'Число обучающихся не может быть отрицательным.'],
    [{ approx_learner_ovz_count: -1 }, {}, 'Число обучающихся с ОВЗ не может быть отрицательным.'],
    [{ approx_learner_ovz_count: 5 }, {}, null],
    [{ approx_learner_count: 10, approx_learner_ovz_count: 11 }, {}, 'Число обучающихся с ОВЗ не может превышать общее число.'],
    [{ approx_learner_count: 10, approx_learner_ovz_count: 10 }, {}, null],
    [{ normative_overrides: '' }, {}, null],
    [{ normative_overrides: '[1]' }, {}, null],
    [{ normative_overrides: '{' }, {}, 'Нормативы времени должны быть валидным JSON.'],
  ])('%j %j', (patch, options, message) => {
    expect(validateOrgProfile({ ...ok, ...patch }, options)).toBe(message);
  });
});

describe('specialist and installation validation', () => {
  const specialist = { display_name: 'Анна', role_text: 'Психолог', weekly_contract_minutes: 10080 };
  it.each([
    [{}, null],
    [{ display_name: ' ' }, 'Укажите имя специалиста.'],
    [{ role_text: '' }, 'Укажите роль специалиста.'],
    [{ weekly_contract_minutes: 10110 }, 'Недельная нагрузка должна быть от 0 до 168 часов.'],
    [{ weekly_contract_minutes: -1 }, 'Недельная нагрузка должна быть от 0 до 168 часов.'],
  ])('specialist %j', (patch, message) => {
    expect(validateSpecialistProfile({ ...specialist, ...patch })).toBe(message);
  });

  const place = { country: 'RU', settlement: 'Казань', organization_type: 'school', organization_label: 'Школа' };
  it.each([
    [{}, {}, null],
    [{ settlement: '  ' }, {}, 'Укажите населённый пункт на карте.'],
    [{ settlement: '  ' }, { requireSettlement: false }, null],
    [{ organization_type: '' }, {}, 'Выберите тип организации.'],
    [{ organization_label: ' ' }, {}, 'Укажите название организации.'],
  ])('installation %j %j', (patch, options, message) => {
    expect(validateInstallation({ ...place, ...patch }, options)).toBe(message);
  });

  it('normalises a location', () => {
    expect(normalizeLocation({ country: ' ', settlement: ' Казань ', region: '', municipality: '', x: 1 })).toEqual({
      country: 'RU',
      settlement: 'Казань',
      region: 'Казань',
      municipality: 'Казань',
      x: 1,
    });
    expect(normalizeLocation({ country: '', settlement: '', region: ' r ' })).toEqual({
      country: 'RU',
      settlement: '',
      region: ' r ',
    });
  });
});

describe('profiles and derived types', () => {
  it.each([
    [3, 'combined_school', 'upper_secondary'],
    [7, 'psych_support_center', 'ppms_center'],
    [5, 'combined_school', 'lower_secondary'],
    [2, 'out_of_school', 'supplementary'],
    [0, 'other', 'pre_primary'],
    [8, 'other', 'doctoral'],
  ])('educationOrgTypeFromProfile(%d, %s) is %s', (level, kind, type) => {
    expect(educationOrgTypeFromProfile(level, kind)).toBe(type);
  });

  it('checks stored profiles', () => {
    expect(isOrgProfileComplete({ display_name: '', org_kind: 'other' })).toBe(false);
    expect(isOrgProfileComplete({ display_name: 'Школа', org_kind: 'other' })).toBe(true);
    expect(isOrgProfileComplete(null)).toBe(false);
    expect(isSpecialistProfileComplete({ display_name: 'А', role_text: 'school psychologist', weekly_contract_minutes: 0 })).toBe(true);
    expect(isSpecialistProfileComplete({ display_name: 'А', role_text: ' ', weekly_contract_minutes: 0 })).toBe(false);
  });
});

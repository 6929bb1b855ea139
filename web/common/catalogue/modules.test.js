import { describe, expect, it } from 'vitest';
import {
  MODULE_IDS,
  defaultModuleSet,
  deriveManagerScope,
  effectivePreset,
  hoursToMinutes,
  installationOrgType,
  isConfigComplete,
  isModuleOn,
  isTerritorialManagerConfig,
  makeInviteCode,
  minutesToHours,
  presetLabel,
} from './modules.js';
import { currentProduct, currentProductId } from '../products/products.js';
import { isValidInviteCode } from '../../shell/setup/setupRules.js';

const trueKeys = (m) => Object.keys(m).filter((k) => m[k] === true);

describe('isModuleOn', () => {
  it.each([
    [{ org_type: 'commercial', enabled_modules: { ipr: true } }, 'ipr', false],
    [{ org_type: 'government', enabled_modules: { ipr: true } }, 'ipr', false],
    [{ org_type: 'education', enabled_modules: {} }, 'ipr', true],
    [{ org_type: 'preventive_public' }, 'safe_environment', true],
    [{ org_type: 'education', enabled_modules: { ipr: false } }, 'ipr', false],
    [{ enabled_modules: {} }, 'group_sessions', true],
    [{ enabled_modules: {} }, 'inbox', true],
    [{ enabled_modules: { inbox: false } }, 'inbox', false],
    [{ enabled_modules: { reception_journal: 0 } }, 'reception_journal', true],
  ])('%j / %s is %s', (cfg, id, on) => {
    expect(isModuleOn(cfg, id)).toBe(on);
  });
});

describe('defaultModuleSet', () => {
  it('gives the school specialist set', () => {
    expect(trueKeys(defaultModuleSet('specialist', 'education'))).toEqual([
      'reporting_panel',
      'reception_journal',
      'consultation_journal',
      'ipr',
      'group_sessions',
      'safe_environment',
    ]);
  });

  it.each([
    ['specialist', null, undefined, ['reporting_panel', 'reception_journal', 'consultation_journal', 'group_sessions']],
    ['manager', 'commercial', undefined, ['reporting_panel', 'consultation_journal']],
    ['manager', 'education', undefined, ['reporting_panel', 'consultation_journal', 'ipr', 'safe_environment']],
    ['manager', 'education', 'specialist', trueKeys(defaultModuleSet('specialist', 'education'))],
    ['specialist', 'government', undefined, trueKeys(defaultModuleSet('specialist', 'education'))],
  ])('%s / %s / %s', (mode, org, preset, on) => {
    const set = defaultModuleSet(mode, org, preset);
    expect(trueKeys(set)).toEqual(on);
    expect(Object.keys(set)).toEqual(MODULE_IDS);
  });

  it('has ten keys for the educator, without safe_environment', () => {
    const set = defaultModuleSet('specialist', 'education', 'educator_lite');
    expect(Object.keys(set)).toHaveLength(10);
    expect(set).not.toHaveProperty('safe_environment');
    expect(trueKeys(set)).toEqual(['ai_consultant_lite', 'group_sessions']);
  });
});

describe('presets and completeness', () => {
  it.each([
    [{ workspace_preset: '', mode: 'specialist', enabled_modules: { ai_consultant_lite: true } }, 'educator_lite'],
    [{ mode: 'specialist', enabled_modules: { ai_consultant_lite: true, consultation_journal: true } }, 'specialist'],
    [{ workspace_preset: 'bogus', mode: 'manager' }, 'manager'],
    [{ workspace_preset: 'specialist', mode: 'manager' }, 'specialist'],
    [{ mode: 'specialist' }, 'specialist'],
  ])('effectivePreset of %j is %s', (cfg, preset) => {
    expect(effectivePreset(cfg)).toBe(preset);
  });

  const base = { onboarding_complete: true, mode: 'specialist', child_invite_code: 'CHILD-ABCDEF1234' };
  it.each([
    [null, false],
    [{ ...base, enabled_modules: { ipr: true } }, true],
    [{ ...base, onboarding_complete: false, enabled_modules: { ipr: true } }, false],
    [{ ...base, child_invite_code: '   ', enabled_modules: { ipr: true } }, false],
    [{ ...base, enabled_modules: { ipr: false, group_sessions: false } }, false],
    [{ ...base, enabled_modules: {} }, false],
    [{ ...base, workspace_preset: 'educator_lite', enabled_modules: { group_sessions: true } }, true],
    [{ ...base, mode: 'manager', parent_invite_code: '  ', enabled_modules: { reporting_panel: true } }, false],
    [{ ...base, mode: 'manager', parent_invite_code: 'PARENT-X1Y2', enabled_modules: { reporting_panel: true } }, true],
  ])('isConfigComplete(%j) is %s', (cfg, complete) => {
    expect(isConfigComplete(cfg)).toBe(complete);
  });

  it.each([
    ['preventive_public', 'manager', null, 'territorial'],
    ['education', 'specialist', 'territorial', null],
    ['education', 'manager', null, 'institution'],
    ['commercial', 'manager', 'territorial', 'territorial'],
  ])('deriveManagerScope(%s, %s, %s) is %s', (org, mode, choice, scope) => {
    expect(deriveManagerScope(org, mode, choice)).toBe(scope);
  });

  it('spots territorial managers', () => {
    expect(isTerritorialManagerConfig({ mode: 'manager', manager_scope: 'territorial' })).toBe(true);
    expect(isTerritorialManagerConfig({ mode: 'manager', org_type: 'preventive_public' })).toBe(true);
    expect(isTerritorialManagerConfig({ mode: 'manager', manager_scope: 'institution' })).toBe(false);
    expect(isTerritorialManagerConfig(null)).toBe(false);
  });
});

describe('conversions and labels', () => {
  it.each([
    [null, 'private_practice'],
    ['government', 'school'],
    ['education', 'school'],
    ['preventive_public', 'ngo'],
    ['commercial', 'psychological_center'],
    ['other', 'private_practice'],
  ])('installationOrgType(%s) is %s', (org, type) => {
    expect(installationOrgType(org)).toBe(type);
  });

  it.each([
    [90, 1.5],
    [100, 1.7],
    [2160, 36],
    [1800, 30],
    [3, 0.1],
  ])('minutesToHours(%d) is %d', (m, h) => expect(minutesToHours(m)).toBe(h));

  it.each([
    [1.5, 90],
    [0.01, 1],
    [7.5, 450],
    [168, 10080],
    [0.025, 2],
  ])('hoursToMinutes(%d) is %d', (h, m) => expect(hoursToMinutes(h)).toBe(m));

  it('labels presets by locale', () => {
    expect(presetLabel('manager', 'ru-RU')).toBe('Дашборд руководителя');
    expect(presetLabel('specialist', 'en')).toBe('Specialist');
    expect(presetLabel('unknown', 'ru')).toBeNull();
  });

  it('selects the product profile from the build setting', () => {
    expect(currentProductId(' School ')).toBe('school');
    expect(currentProduct('anything').title_ru).toBe('Kovrel Terminal');
    expect(currentProduct().title_ru).toBe('Kovrel Terminal');
  });
});

describe('makeInviteCode', () => {
  it('always makes ten characters that pass the code check', () => {
    for (let i = 0; i < 2000; i += 1) {
      const code = makeInviteCode(i % 2 ? 'CHILD' : 'PARENT');
      expect(code).toMatch(/^(CHILD|PARENT)-[A-Z0-9]{10}$/);
      expect(isValidInviteCode(code)).toBe(true);
    }
  });

  it('draws bytes again above the unbiased range', () => {
    const feeds = [[252, 253, 254, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 35, 36, 71, 251, 251, 251]];
    const code = makeInviteCode('CHILD', (n) => Uint8Array.from(feeds.shift() ?? new Array(n).fill(0)));
    expect(code).toBe('CHILD-ABCDEFGHIJ');
    const skipped = makeInviteCode('PARENT', (n) => Uint8Array.from({ length: n }, (_, i) => (i % 2 ? 35 : 255)));
    expect(skipped).toBe('PARENT-9999999999');
  });
});

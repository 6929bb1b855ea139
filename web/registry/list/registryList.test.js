import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeCaseBackend } from '../../cases/testing/fakeCaseBackend.js';
import { ageFromField, enableRegistry, enabledRegistryModules } from './registryList.js';

describe('switching the registry on', () => {
  it.each([
    ['no consultation journal entry', { ipr: true }, { ipr: true, reception_journal: true, consultation_journal: true }],
    ['consultation journal off', { consultation_journal: false, reception_journal: false }, { reception_journal: true, consultation_journal: false }],
    ['no map at all', undefined, { reception_journal: true, consultation_journal: true }],
  ])('%s', (_, modules, expected) => expect(enabledRegistryModules(modules)).toEqual(expected));

  let backend;
  beforeEach(() => {
    backend = installFakeCaseBackend();
  });
  afterEach(() => backend.uninstall());

  it('sends the stored settings and leaves the vault and research keys to the back end', async () => {
    const stored = {
      edition: 'ru',
      mode: 'specialist',
      workspace_preset: 'specialist',
      org_type: 'education',
      manager_scope: null,
      job_title: 'Педагог-психолог',
      child_invite_code: 'CHILD-1',
      parent_invite_code: null,
      parent_invite_in: 'PARENT-9',
      child_invite_in: null,
      consumer_app: null,
      enabled_modules: { ipr: true },
      registry_enabled: false,
      registry_vault_initialized: true,
      registry_recovery_key_hash: 'ab'.repeat(32),
      research_contribution_enabled: true,
      research_contribution_last_period_key: '2026-06',
      terminal_user_id: 'term_1',
    };
    const inputs = [];
    backend.handle('terminal_get_config', () => stored);
    backend.handle('terminal_save_config', ({ input }) => {
      inputs.push(input);
      return { ...stored, ...input };
    });
    await enableRegistry({ ...stored, job_title: 'a stale copy' });
    expect(inputs).toEqual([
      {
        edition: 'ru',
        mode: 'specialist',
        workspace_preset: 'specialist',
        org_type: 'education',
        manager_scope: null,
        job_title: 'Педагог-психолог',
        child_invite_code: 'CHILD-1',
        parent_invite_code: null,
        parent_invite_in: 'PARENT-9',
        child_invite_in: null,
        consumer_app: null,
        enabled_modules: { ipr: true, reception_journal: true, consultation_journal: true },
        registry_enabled: true,
      },
    ]);
  });
});

describe('the age field', () => {
  it.each([
    ['', null],
    ['  ', null],
    ['12', 12],
    ['7.9', 7],
    ['-3', 0],
    ['abc', 0],
  ])('%j is stored as %j', (text, age) => expect(ageFromField(text)).toBe(age));
});

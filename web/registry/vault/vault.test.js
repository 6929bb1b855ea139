import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeCaseBackend } from '../../cases/testing/fakeCaseBackend.js';
import { createRegistrySubject } from '../../common/cases/caseRecords.js';
import { VAULT_TEXTS, exportVaultBackup, keyGate, restoreVaultBackup, restoreWithExistingKey, vaultBackupFileName, verifyVaultBackup } from './vault.js';

// The hash command as the back end answers it: only the hex digits count.
const hashOf = (key) => {
  const hex = String(key)
    .replace(/[^0-9a-fA-F]/g, '')
    .toLowerCase();
  if (hex.length !== 64) throw new Error('invalid_recovery_key');
  return `h:${hex}`;
};
const KEY = 'ABCDEF01-'.repeat(8).slice(0, 71);
const ready = { registry_enabled: true, registry_vault_initialized: true, registry_recovery_key_hash: hashOf(KEY) };

let backend;
let dialogs;
beforeEach(() => {
  backend = installFakeCaseBackend();
  dialogs = [];
  backend.handle('registry_recovery_key_hash', ({ recoveryKey }) => hashOf(recoveryKey));
  backend.handle('plugin:dialog|open', () => dialogs.shift() ?? null);
});
afterEach(() => backend.uninstall());

describe('the key gate', () => {
  it.each([
    ['  ', ready, { error: VAULT_TEXTS.keyMissing }],
    [KEY, { registry_enabled: true, registry_vault_initialized: true, registry_recovery_key_hash: '  ' }, { error: VAULT_TEXTS.setupFirst }],
    [KEY.slice(1), ready, { error: VAULT_TEXTS.wrongKey }],
    [`${KEY}0`, ready, { error: VAULT_TEXTS.wrongKey }],
    [` ${KEY.toLowerCase().replaceAll('-', ' ')} `, ready, { key: KEY.toLowerCase().replaceAll('-', ' ') }],
  ])('%j', async (typed, cfg, result) => expect(await keyGate(typed, cfg)).toEqual(result));
});

describe('restoring with a key this installation does not know yet', () => {
  let saved;
  beforeEach(() => {
    saved = [];
    backend.handle('terminal_get_config', () => null);
    backend.handle('terminal_save_config', ({ input }) => {
      saved.push(input);
      return input;
    });
    backend.handle('registry_verify_backup_file', ({ recoveryKey }) => {
      if (hashOf(recoveryKey) !== ready.registry_recovery_key_hash) throw new Error('decryption failed — wrong recovery key or corrupted file');
      return { ok: true, subject_count: 2, exported_at: '1' };
    });
    backend.handle('registry_restore_backup_file', () => ({ imported: 2, skipped: 0 }));
  });

  it('checks the key against the chosen file, then stores its hash and restores', async () => {
    dialogs.push('/media/usb/registry.vault.enc');
    const configs = [];
    const restored = await restoreWithExistingKey(KEY, { registry_enabled: true }, (c) => configs.push(c));
    expect(restored).toEqual({ imported: 2, skipped: 0 });
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({ registry_enabled: true, registry_vault_initialized: true, registry_recovery_key_hash: hashOf(KEY) });
    expect(configs).toEqual([saved[0]]);
    expect(backend.calls.map((c) => c.cmd).filter((c) => c.startsWith('registry_'))).toEqual([
      'registry_recovery_key_hash',
      'registry_verify_backup_file',
      'registry_recovery_key_hash',
      'registry_restore_backup_file',
    ]);
  });

  it('with a key already set up, opens the file with its own key and keeps the stored hash', async () => {
    dialogs.push('/media/usb/old.vault.enc');
    const configs = [];
    const other = { ...ready, registry_recovery_key_hash: 'h:another key' };
    expect(await restoreWithExistingKey(KEY, other, (c) => configs.push(c))).toEqual({ imported: 2, skipped: 0 });
    expect(saved).toEqual([]);
    expect(configs).toEqual([]);
    expect(backend.calls.map((c) => c.cmd).filter((c) => c.startsWith('registry_'))).toEqual([
      'registry_recovery_key_hash',
      'registry_verify_backup_file',
      'registry_restore_backup_file',
    ]);
  });

  it.each([
    ['a key that opens nothing', 'F'.repeat(64), '/x.vault.enc', 'decryption failed — wrong recovery key or corrupted file'],
    ['a malformed key, before any dialog', '1234', '/x.vault.enc', VAULT_TEXTS.wrongKey],
    ['a cancelled dialog', KEY, null, VAULT_TEXTS.notChosen],
  ])('stores nothing for %s', async (_, key, path, message) => {
    dialogs.push(path);
    await expect(restoreWithExistingKey(key, {}, () => {})).rejects.toThrow(message);
    expect(saved).toEqual([]);
  });
});

// The file stays in the back end: the page sends the chosen path and the
// key, and gets back only the result.
describe('the three roads on files', () => {
  beforeEach(() => {
    backend.handle('plugin:dialog|save', () => dialogs.shift() ?? null);
    backend.handle('registry_backup_to_file', () => null);
    backend.handle('registry_verify_backup_file', () => ({ ok: true, subject_count: 3, exported_at: '5' }));
    backend.handle('registry_restore_backup_file', () => ({ imported: 3, skipped: 0 }));
  });
  const sent = () => backend.calls.filter((c) => !c.cmd.startsWith('plugin:')).map((c) => [c.cmd, c.args]);

  it.each([
    [
      'create',
      () => exportVaultBackup(KEY),
      '/media/usb/r.vault.enc',
      true,
      ['registry_backup_to_file', { targetPath: '/media/usb/r.vault.enc', recoveryKey: KEY }],
    ],
    [
      'verify',
      () => verifyVaultBackup(KEY),
      '/media/usb/v.vault.enc',
      { ok: true, subject_count: 3, exported_at: '5' },
      ['registry_verify_backup_file', { sourcePath: '/media/usb/v.vault.enc', recoveryKey: KEY }],
    ],
    [
      'restore',
      () => restoreVaultBackup(KEY),
      '/media/usb/v.vault.enc',
      { imported: 3, skipped: 0 },
      ['registry_restore_backup_file', { sourcePath: '/media/usb/v.vault.enc', recoveryKey: KEY }],
    ],
  ])('%s passes only the path and the key', async (_, road, path, result, command) => {
    dialogs.push(path);
    expect(await road()).toEqual(result);
    expect(sent()).toEqual([command]);
  });

  it('a cancelled dialog sends nothing', async () => {
    expect(await exportVaultBackup(KEY)).toBe(false);
    await expect(verifyVaultBackup(KEY)).rejects.toThrow(VAULT_TEXTS.notChosen);
    await expect(restoreVaultBackup(KEY)).rejects.toThrow(VAULT_TEXTS.notChosen);
    expect(sent()).toEqual([]);
  });
});

describe('a registry subject that cannot be stored', () => {
  it('leaves no case behind and passes the error on', async () => {
    backend.fail('db_insert_case');
    await expect(createRegistrySubject({ full_name: 'Иванов' }, false)).rejects.toThrow('db_insert_case failed');
    expect(backend.cases.size).toBe(0);
  });

  it('is stored whole by one command, case and artifacts together', async () => {
    const id = await createRegistrySubject({ full_name: '  Иванов ', phone: '1' }, true);
    expect(backend.calls.map((c) => c.cmd)).toEqual(['db_insert_case']);
    expect(backend.artifacts(id)).toMatchObject({
      record_kind: 'registry_subject',
      situation_title: 'Иванов',
      situation_kind: 'individual_therapy',
      registry_profile: { full_name: 'Иванов', phone: '1' },
    });
    expect(typeof backend.artifacts(id).updated_at).toBe('string');
  });
});

it('names the backup by the local date', () => {
  expect(vaultBackupFileName(new Date(2026, 11, 1, 0, 30))).toBe('registry-backup-2026-12-01.vault.enc');
});

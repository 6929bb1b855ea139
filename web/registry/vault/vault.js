// The registry's encrypted backups: the recovery key set-up, the key gate
// and the three roads (create, verify, restore) between the native file
// dialogs and the vault commands. The page never looks inside a vault.
import { openDialog, saveDialog } from '../../common/invoke.js';
import { saveConfigChanges } from '../reporting/terminalConfig.js';
import { localDate, localTimeOfSeconds } from '../../common/localDate.js';
import * as api from '../api.js';

export const VAULT_FILTER = Object.freeze({ name: 'Registry vault', extensions: ['vault.enc', 'enc'] });

export const VAULT_TEXTS = Object.freeze({
  keyMissing: 'Введите ключ восстановления.',
  setupFirst: 'Сначала настройте ключ восстановления.',
  wrongKey: 'Неверный ключ восстановления.',
  notChosen: 'Файл не выбран.',
  confirmFirst: 'Скопируйте ключ и подтвердите галочкой.',
  keySaved: 'Ключ восстановления сохранён. Теперь можно создавать резервную копию .vault.enc',
  backupSaved: 'Резервная копия сохранена (.vault.enc). Храните файл отдельно от ключа.',
  restoreQuestion: 'Восстановить реестр из файла? Существующие карточки с тем же ID будут пропущены.',
});

const blank = (v) => typeof v !== 'string' || v.trim() === '';

export function isVaultReady(cfg) {
  return cfg?.registry_enabled === true && cfg?.registry_vault_initialized === true && !blank(cfg?.registry_recovery_key_hash);
}

export function needsVaultSetup(cfg) {
  return cfg?.registry_enabled === true && !isVaultReady(cfg);
}

export function vaultBackupFileName(now = new Date()) {
  return `registry-backup-${localDate(now)}.vault.enc`;
}

// The moment a backup was made as the local day and time; a stamp of
// another kind is shown as it is.
export function verifyNotice(r) {
  const moment = localTimeOfSeconds(r.exported_at) ?? String(r.exported_at ?? '').trim();
  return `Копия целая: ${r.subject_count} записей (экспорт ${moment}).`;
}

export function restoreNotice(r) {
  return `Восстановлено: ${r.imported}, пропущено: ${r.skipped}.`;
}

// Stores the key's hash (never the key) and marks the vault as set up; the
// rest of the configuration is sent back as it is stored.
export async function saveRecoveryKeyHash({ cfg, recoveryKey }) {
  const hash = await api.recoveryKeyHash(recoveryKey);
  return saveConfigChanges(cfg, () => ({ registry_vault_initialized: true, registry_recovery_key_hash: hash }));
}

// Whether the typed key is the one whose hash this terminal stores. A key
// the hash command refuses (not 64 hex digits) is not it.
export async function checkRecoveryKey(key, cfg) {
  const stored = cfg?.registry_recovery_key_hash;
  if (blank(stored)) return false;
  try {
    return (await api.recoveryKeyHash(key)) === stored.trim();
  } catch {
    return false;
  }
}

// The error that stops an action before anything runs, or null; the key
// (trimmed) goes on.
export async function keyGate(typed, cfg) {
  const key = String(typed ?? '').trim();
  if (key === '') return { error: VAULT_TEXTS.keyMissing };
  if (needsVaultSetup(cfg)) return { error: VAULT_TEXTS.setupFirst };
  if (!(await checkRecoveryKey(key, cfg))) return { error: VAULT_TEXTS.wrongKey };
  return { key };
}

// Whether a file was written. The vault is sealed before the dialog opens;
// a cancelled dialog writes nothing.
// The back end seals the registry and writes the file where the dialog
// points, so the backup never crosses the bridge.
export async function exportVaultBackup(key) {
  const targetPath = await saveDialog({ defaultPath: vaultBackupFileName(), filters: [VAULT_FILTER] });
  if (typeof targetPath !== 'string') return false;
  await api.backupToFile(targetPath, key);
  return true;
}

// The chosen file, as the path the open dialog returned, or none.
export async function pickVaultBackupFile() {
  const sourcePath = await openDialog({ multiple: false, filters: [VAULT_FILTER] });
  return typeof sourcePath === 'string' ? sourcePath : null;
}

async function pickedOrFail() {
  const path = await pickVaultBackupFile();
  if (path === null) throw new Error(VAULT_TEXTS.notChosen);
  return path;
}

export async function verifyVaultBackup(key) {
  return api.verifyBackupFile(await pickedOrFail(), key);
}

export async function restoreVaultBackup(key) {
  return api.restoreBackupFile(await pickedOrFail(), key);
}

export async function restoreWithExistingKey(typed, cfg, onConfigSaved) {
  const key = String(typed ?? '').trim();
  if (key === '') throw new Error(VAULT_TEXTS.keyMissing);
  try {
    await api.recoveryKeyHash(key);
  } catch {
    throw new Error(VAULT_TEXTS.wrongKey);
  }
  const path = await pickedOrFail();
  await api.verifyBackupFile(path, key);
  if (!isVaultReady(cfg)) onConfigSaved(await saveRecoveryKeyHash({ cfg, recoveryKey: key }));
  return api.restoreBackupFile(path, key);
}

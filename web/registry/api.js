// The back-end commands of the registry's vault, one function each, with
// their argument shapes. The screen uses the file commands, which take the
// path a dialog returned and never pass the file through the page; the
// base64 ones stay for other callers.
import { invoke } from '../common/invoke.js';

export const VAULT_COMMANDS = Object.freeze({
  generateRecoveryKey: 'registry_generate_recovery_key',
  recoveryKeyHash: 'registry_recovery_key_hash',
  exportBackup: 'registry_export_backup',
  verifyBackup: 'registry_verify_backup',
  restoreBackup: 'registry_restore_backup',
  saveVaultBackup: 'save_vault_backup',
  readVaultBackupFile: 'read_vault_backup_file',
  backupToFile: 'registry_backup_to_file',
  verifyBackupFile: 'registry_verify_backup_file',
  restoreBackupFile: 'registry_restore_backup_file',
});

export const generateRecoveryKey = () => invoke(VAULT_COMMANDS.generateRecoveryKey, {});
export const recoveryKeyHash = (recoveryKey) => invoke(VAULT_COMMANDS.recoveryKeyHash, { recoveryKey });
export const exportBackup = (recoveryKey) => invoke(VAULT_COMMANDS.exportBackup, { recoveryKey });
// {ok, subject_count, exported_at}
export const verifyBackup = (base64Data, recoveryKey) => invoke(VAULT_COMMANDS.verifyBackup, { base64Data, recoveryKey });
// {imported, skipped}
export const restoreBackup = (base64Data, recoveryKey) => invoke(VAULT_COMMANDS.restoreBackup, { base64Data, recoveryKey });
export const saveVaultBackup = (targetPath, base64Data) => invoke(VAULT_COMMANDS.saveVaultBackup, { targetPath, base64Data });
export const readVaultBackupFile = (sourcePath) => invoke(VAULT_COMMANDS.readVaultBackupFile, { sourcePath });
// Seals the registry under the key (the one whose hash the terminal stores)
// and writes the file at the path the save dialog returned.
export const backupToFile = (targetPath, recoveryKey) => invoke(VAULT_COMMANDS.backupToFile, { targetPath, recoveryKey });
// {ok, subject_count, exported_at} of the file at a path the open dialog returned.
export const verifyBackupFile = (sourcePath, recoveryKey) => invoke(VAULT_COMMANDS.verifyBackupFile, { sourcePath, recoveryKey });
// {imported, skipped}
export const restoreBackupFile = (sourcePath, recoveryKey) => invoke(VAULT_COMMANDS.restoreBackupFile, { sourcePath, recoveryKey });

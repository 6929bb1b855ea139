// The back-end commands of the registry's vault, one function each, with
// their argument shapes. The file commands take the path a dialog returned
// and never pass the file through the page.
import { invoke } from '../common/invoke.js';

export const VAULT_COMMANDS = Object.freeze({
  generateRecoveryKey: 'registry_generate_recovery_key',
  recoveryKeyHash: 'registry_recovery_key_hash',
  backupToFile: 'registry_backup_to_file',
  verifyBackupFile: 'registry_verify_backup_file',
  restoreBackupFile: 'registry_restore_backup_file',
});

export const generateRecoveryKey = () => invoke(VAULT_COMMANDS.generateRecoveryKey, {});
export const recoveryKeyHash = (recoveryKey) => invoke(VAULT_COMMANDS.recoveryKeyHash, { recoveryKey });
// Seals the registry under the key (the one whose hash the terminal stores)
// and writes the file at the path the save dialog returned.
export const backupToFile = (targetPath, recoveryKey) => invoke(VAULT_COMMANDS.backupToFile, { targetPath, recoveryKey });
// {ok, subject_count, exported_at} of the file at a path the open dialog returned.
export const verifyBackupFile = (sourcePath, recoveryKey) => invoke(VAULT_COMMANDS.verifyBackupFile, { sourcePath, recoveryKey });
// {imported, skipped}
export const restoreBackupFile = (sourcePath, recoveryKey) => invoke(VAULT_COMMANDS.restoreBackupFile, { sourcePath, recoveryKey });

// The key of the registry list's read (useCommand).
export const registrySubjectsKey = () => ['registry', 'subjects'];

// The back-end commands of the registry's vault, one function each, with
// their argument shapes. File contents cross the bridge as base64 text.
import { invoke } from '../common/invoke.js';

export const VAULT_COMMANDS = Object.freeze({
  generateRecoveryKey: 'registry_generate_recovery_key',
  recoveryKeyHash: 'registry_recovery_key_hash',
  exportBackup: 'registry_export_backup',
  verifyBackup: 'registry_verify_backup',
  restoreBackup: 'registry_restore_backup',
  saveVaultBackup: 'save_vault_backup',
  readVaultBackupFile: 'read_vault_backup_file',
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

// Saving parts of the terminal configuration. A screen that changes a few
// keys re-reads the stored configuration right before its save and sends it
// back with only its own keys changed, so a save another screen made in the
// meantime (a consent withdrawn, a key set up) is never reverted by a copy
// the screen held.
import { invoke } from '../../common/invoke.js';

// Every key of the save input, in the order the back end reads them.
export const CONFIG_INPUT_KEYS = Object.freeze([
  'edition',
  'mode',
  'workspace_preset',
  'org_type',
  'manager_scope',
  'job_title',
  'child_invite_code',
  'parent_invite_code',
  'parent_invite_in',
  'child_invite_in',
  'consumer_app',
  'enabled_modules',
  'registry_enabled',
  'registry_vault_initialized',
  'registry_recovery_key_hash',
  'research_contribution_enabled',
  'research_contribution_consented_at',
  'research_contribution_consent_version',
  'research_contribution_last_period_key',
]);

// The listed keys of a configuration as a save input, values as they are
// (absent as null).
export function configInput(cfg, keys = CONFIG_INPUT_KEYS) {
  return Object.fromEntries(keys.map((k) => [k, cfg?.[k] ?? null]));
}

// changes: (stored configuration) -> the keys to change. The stored
// configuration is the one on disk now, or `held` when none is stored.
export async function saveConfigChanges(held, changes, keys = CONFIG_INPUT_KEYS) {
  const stored = (await invoke('terminal_get_config', {})) ?? held;
  const input = { ...configInput(stored, keys), ...changes(stored) };
  return invoke('terminal_save_config', { input });
}

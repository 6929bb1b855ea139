// The registry screen's pure rules: switching the registry on, the editor's
// age field, the suggestions' second line.
import { CONFIG_INPUT_KEYS, saveConfigChanges } from '../reporting/terminalConfig.js';

// Switching on sends these keys only; the research and vault keys are left
// out, so the back end keeps them (a vault set up earlier stays set up).
export const ENABLE_REGISTRY_KEYS = Object.freeze(CONFIG_INPUT_KEYS.slice(0, CONFIG_INPUT_KEYS.indexOf('registry_enabled') + 1));

export function enabledRegistryModules(modules) {
  const m = { ...(modules ?? {}) };
  m.reception_journal = true;
  m.consultation_journal = m.consultation_journal !== false;
  return m;
}

export function enableRegistry(cfg) {
  return saveConfigChanges(
    cfg,
    (stored) => ({ enabled_modules: enabledRegistryModules(stored?.enabled_modules), registry_enabled: true }),
    ENABLE_REGISTRY_KEYS,
  );
}

// The age field's text as stored: emptied gives null; otherwise the whole
// number at its start, at least 0 (unreadable gives 0).
export function ageFromField(value) {
  const t = String(value ?? '').trim();
  if (t === '') return null;
  const n = Number.parseInt(t, 10);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
}

export function suggestionDetail(profile, schoolLike) {
  const parts = [];
  if (schoolLike && profile.grade_class !== '') parts.push(profile.grade_class);
  if (profile.age_years !== null) parts.push(`${profile.age_years} лет`);
  return parts.join(' · ');
}

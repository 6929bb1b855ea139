// Monthly research contribution. Only the schedule is decided here; the
// metrics and their upload come with the research module, so until then a
// due month reports that nothing was uploaded.

export function previousPeriodKey(now = new Date()) {
  const d = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1));
  return `${d.getUTCFullYear()}-${String(d.getUTCMonth() + 1).padStart(2, '0')}`;
}

export function researchUploadDue(cfg, now = new Date()) {
  return cfg?.research_contribution_enabled === true && cfg.research_contribution_last_period_key !== previousPeriodKey(now);
}

export async function uploadResearchContribution({ cfg, now = new Date() }) {
  if (!researchUploadDue(cfg, now)) return { uploaded: false };
  return { uploaded: false, error: 'research upload is not available in this build' };
}

export const RESEARCH_CONSENT_VERSION = '2026-07';

// The configuration as a save input that changes nothing but the research fields.
export function researchConfigInput(cfg) {
  const keys = [
    'edition', 'mode', 'workspace_preset', 'org_type', 'manager_scope', 'job_title',
    'child_invite_code', 'parent_invite_code', 'parent_invite_in', 'child_invite_in', 'consumer_app',
    'enabled_modules', 'registry_enabled',
    'research_contribution_enabled', 'research_contribution_consented_at',
    'research_contribution_consent_version', 'research_contribution_last_period_key',
  ];
  return Object.fromEntries(keys.map((k) => [k, cfg[k] ?? null]));
}

export function researchConsentInput(cfg, enabled, now = new Date()) {
  return {
    ...researchConfigInput(cfg),
    research_contribution_enabled: enabled,
    research_contribution_consented_at: enabled ? now.toISOString() : null,
    research_contribution_consent_version: enabled ? RESEARCH_CONSENT_VERSION : null,
    research_contribution_last_period_key: enabled ? cfg.research_contribution_last_period_key ?? null : null,
  };
}

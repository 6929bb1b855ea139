// The monthly de-identified research contribution: the previous UTC month's
// counters from the local database, the detailed keys stripped when the
// month's volume is tiny, posted once with a pseudonymous participant id
// and a small context, and the month remembered in the configuration.
//
// What leaves the machine carries no terminal user id: the participant id
// is an HMAC of it under a secret salt of this installation, computed by the
// back end (`research_participant_id`), so it cannot be traced back to the
// terminal by anyone who knows the user id.
import { apiBase } from '../../common/hosts.js';
import { errorText, invoke } from '../../common/invoke.js';
import { postJson, requireAccepted } from '../../common/remote.js';
import { CONFIG_INPUT_KEYS, configInput, saveConfigChanges } from './terminalConfig.js';

export const RESEARCH_CONSENT_VERSION = '2026-07';
export const RESEARCH_AGGREGATE_PATH = '/api/terminal/aggregate';
export const suppressedMetricPrefixes = Object.freeze(['y_level_', 'x_stage_', 'problem_', 'method_tag_', 'technique_']);

const pad2 = (n) => String(n).padStart(2, '0');
const isoDay = (d) => d.toISOString().slice(0, 10);

export function previousMonthPeriod(now = new Date()) {
  const start = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1));
  const end = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 0));
  return { periodKey: `${start.getUTCFullYear()}-${pad2(start.getUTCMonth() + 1)}`, periodStart: isoDay(start), periodEnd: isoDay(end) };
}

export function isResearchEnabled(cfg) {
  return cfg?.research_contribution_enabled === true;
}

export function isResearchUploadDue(cfg, now = new Date()) {
  return isResearchEnabled(cfg) && cfg.research_contribution_last_period_key !== previousMonthPeriod(now).periodKey;
}

export function suppressLowVolume(metrics) {
  const m = metrics ?? {};
  const n = (k) => (Number.isFinite(Number(m[k])) ? Number(m[k]) : 0);
  if (n('consultation_count') + n('work_minutes') + n('group_session_count') >= 3) return m;
  const kept = Object.fromEntries(Object.entries(m).filter(([k]) => !suppressedMetricPrefixes.some((p) => k.startsWith(p))));
  return { ...kept, suppressed_low_volume: 1 };
}

// The research save leaves the vault keys out: the back end keeps them.
const RESEARCH_INPUT_KEYS = CONFIG_INPUT_KEYS.filter((k) => !k.startsWith('registry_') || k === 'registry_enabled');

export function researchConfigInput(cfg) {
  return configInput(cfg, RESEARCH_INPUT_KEYS);
}

export function researchConsentChanges(cfg, enabled, now = new Date()) {
  return {
    research_contribution_enabled: enabled,
    research_contribution_consented_at: enabled ? now.toISOString() : null,
    research_contribution_consent_version: enabled ? RESEARCH_CONSENT_VERSION : null,
    research_contribution_last_period_key: enabled ? (cfg?.research_contribution_last_period_key ?? null) : null,
  };
}

export function setResearchConsent({ cfg, enabled, now = new Date() }) {
  return saveConfigChanges(cfg, (stored) => researchConsentChanges(stored, enabled, now), RESEARCH_INPUT_KEYS);
}

export async function fetchResearchMetrics(periodStart, periodEnd) {
  const r = await invoke('db_research_monthly_metrics', { periodStart, periodEnd });
  return r?.metrics ?? {};
}

export function researchParticipantId() {
  return invoke('research_participant_id', {});
}

const orDefault = (v, d) => (typeof v === 'string' && v.trim() !== '' ? v : d);

export function researchUploadContext(cfg, meta, participantId) {
  return {
    edition: cfg.edition,
    org_type: orDefault(cfg.org_type, 'unknown'),
    workspace_preset: cfg.workspace_preset,
    country: orDefault(meta?.country, ''),
    region: orDefault(meta?.region, ''),
    consent_version: orDefault(cfg.research_contribution_consent_version, RESEARCH_CONSENT_VERSION),
    participant_id: participantId,
    registry_enabled: cfg.registry_enabled === true ? 1 : 0,
  };
}

// The aggregate as it is posted: no terminal user id.
export function researchAggregateBody(period, metrics, context) {
  return { purpose: 'research', period_start: period.periodStart, period_end: period.periodEnd, metrics, context };
}

export async function uploadResearchAggregate(body, options) {
  requireAccepted(await postJson(`${apiBase}${RESEARCH_AGGREGATE_PATH}`, body, { ...options, guard: [] }));
}

async function runOnce({ cfg, meta, now, post }) {
  // The stored configuration decides, not the copy the caller held: a run
  // that waited behind another finds the month already done, and a consent
  // withdrawn meanwhile stops it.
  const stored = (await invoke('terminal_get_config', {})) ?? cfg;
  if (!isResearchUploadDue(stored, now)) return { uploaded: false };
  const period = previousMonthPeriod(now);
  const metrics = suppressLowVolume(await fetchResearchMetrics(period.periodStart, period.periodEnd));
  const context = researchUploadContext(stored, meta, await researchParticipantId());
  await post(researchAggregateBody(period, metrics, context));
  const terminalConfig = await saveConfigChanges(stored, () => ({ research_contribution_last_period_key: period.periodKey }), RESEARCH_INPUT_KEYS);
  return { uploaded: true, periodKey: period.periodKey, terminalConfig };
}

// Runs one after another, so one month is uploaded once however often the
// root starts a run.
let queue = Promise.resolve();

export function runMonthlyResearchUpload({ cfg, meta, now = new Date(), post = uploadResearchAggregate }) {
  if (!isResearchUploadDue(cfg, now)) return Promise.resolve({ uploaded: false });
  const run = queue.then(() => runOnce({ cfg, meta, now, post }).catch((e) => ({ uploaded: false, error: errorText(e) })));
  queue = run;
  return run;
}

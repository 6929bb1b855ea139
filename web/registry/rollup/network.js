// The page's client of the terminal network: registration as a node,
// attachment by an invite code, the manager's roll-up (or the built-in demo
// figures), approvals and the weekly upload. Every call is bounded in time.
import { apiBase } from '../../common/hosts.js';
import { NETWORK_TIMEOUT_MS, getJson, postJson, requireAccepted } from '../../common/remote.js';
import { periodRange } from '../../common/cases/consultation/sessionNote.js';
import { failureText } from './rollupView.js';

async function post(path, body, opts) {
  return requireAccepted(await postJson(`${apiBase}${path}`, body, { ...opts, guard: [] })).body;
}

async function get(path, query, opts) {
  return requireAccepted(await getJson(`${apiBase}${path}?${query}`, opts)).body;
}

const idQuery = (terminalUserId) => `terminal_user_id=${encodeURIComponent(String(terminalUserId ?? ''))}`;

const present = (v) => v !== null && v !== undefined;

export function nodeRecord({ terminalConfig: cfg, installId, meta, orgProfile, organizationName }) {
  const m = meta ?? {};
  const body = {
    terminal_user_id: cfg.terminal_user_id,
    install_id: installId,
    mode: cfg.mode,
    child_invite_code: cfg.child_invite_code,
    parent_invite_code: cfg.parent_invite_code,
    country: m.country,
    region: m.region,
    municipality: m.municipality,
    settlement: m.settlement,
  };
  if (present(m.lat)) body.geo_lat = m.lat;
  if (present(m.lng)) body.geo_lon = m.lng;
  body.organization_name = present(organizationName) ? organizationName : m.organization_label;
  body.org_type = cfg.org_type;
  body.manager_scope = cfg.manager_scope;
  body.workspace_preset = cfg.workspace_preset;
  if (present(orgProfile?.approx_learner_count)) body.approx_learner_count = orgProfile.approx_learner_count;
  if (present(orgProfile?.isced_level)) body.isced_level = orgProfile.isced_level;
  body.org_snapshot = orgProfile
    ? {
        organization_name: orgProfile.display_name,
        org_type: cfg.org_type,
        settlement: m.settlement,
        region: m.region,
        municipality: m.municipality,
        approx_learner_count: orgProfile.approx_learner_count,
        approx_learner_ovz_count: orgProfile.approx_learner_ovz_count,
        isced_level: orgProfile.isced_level,
        org_sphere: orgProfile.org_sphere,
        org_sphere_other: orgProfile.org_sphere_other,
        education_org_type: orgProfile.education_org_type,
        org_kind: orgProfile.org_kind,
      }
    : {};
  body.enabled_modules = cfg.enabled_modules;
  return body;
}

// Raises on failure, like every call below.
export async function registerNode(args, opts = {}) {
  await post('/api/terminal/nodes/register', nodeRecord(args), remoteOptions(opts));
}

// A blank code attaches nothing; the code is sent trimmed, its case kept.
export async function attachByInviteCode(terminalUserId, inviteCode, opts = {}) {
  const code = typeof inviteCode === 'string' ? inviteCode.trim() : '';
  if (code === '') return;
  await post('/api/terminal/federation/attach', { terminal_user_id: terminalUserId, invite_code: code }, remoteOptions(opts));
}

// Registration, then the attach by the incoming code (a specialist's PARENT
// code, a manager's CHILD code); no attach after a failed registration.
// Never raises: null when all went through, else the failure's text.
export async function registerAndAttach(args, opts = {}) {
  try {
    await registerNode(args, opts);
    const cfg = args.terminalConfig;
    await attachByInviteCode(cfg.terminal_user_id, cfg.mode === 'specialist' ? cfg.parent_invite_in : cfg.child_invite_in, opts);
    return null;
  } catch (e) {
    return failureText(e);
  }
}

// --- the demo switch: built-in roll-ups instead of the service's ---

export const DEMO_FLAG_KEY = 'kovrel_terminal_demo_flag';
const DEMO_ROLES = ['manager', 'school', 'authority'];

function urlRole(search) {
  const params = new URLSearchParams(search ?? '');
  if (!params.has('demo')) return null;
  const v = String(params.get('demo')).trim().toLowerCase();
  if (['', '1', 'true', 'yes', 'specialist'].includes(v)) return 'specialist';
  return DEMO_ROLES.includes(v) ? v : null;
}

function storedFlag(storage) {
  try {
    const v = storage?.getItem(DEMO_FLAG_KEY);
    return typeof v === 'string' ? v : null;
  } catch {
    return null;
  }
}

const pageEnv = () => ({ search: globalThis.window?.location?.search ?? '', storage: globalThis.window?.localStorage ?? null });

export function isDemoMode({ search, storage } = pageEnv()) {
  const stored = storedFlag(storage);
  if (stored !== null && stored !== '') return true;
  return urlRole(search) !== null;
}

export function demoRole({ search, storage } = pageEnv()) {
  const role = urlRole(search);
  if (role !== null) return role;
  const stored = storedFlag(storage);
  return DEMO_ROLES.includes(stored) ? stored : 'specialist';
}

const METRIC_ORDER = [
  'consultation_count',
  'reception_entries',
  'work_minutes',
  'group_session_count',
  'new_cases_in_period',
  'active_cases',
  'ipr_count',
  'case_count',
];
const metricsOf = (values) => Object.fromEntries(METRIC_ORDER.map((k, i) => [k, values[i]]));

const DEMO_TERRITORIES = [
  ['school_321', 'ГБОУ Школа №321', [12, 8, 720, 4, 3, 3, 2, 5]],
  ['school_lyceum3', 'Лицей №3', [19, 12, 1140, 5, 6, 8, 4, 10]],
  ['school_dialog', 'Гимназия «Диалог»', [24, 15, 1440, 4, 5, 9, 3, 12]],
  ['school_sosh21', 'СОШ №21', [18, 11, 1080, 3, 4, 7, 3, 8]],
  ['school_internat', 'Школа-интернат №7', [14, 8, 840, 2, 3, 7, 2, 6]],
];

export function demoSingleRollup() {
  return { contributing_nodes: 1, suppressed: false, k_floor: 3, metrics: metricsOf([12, 8, 720, 4, 3, 3, 2, 5]) };
}

export function demoTerritoryRollup() {
  const territories = DEMO_TERRITORIES.map(([key, label, values]) => ({
    key,
    label,
    group_by: 'organization',
    nodes: 1,
    contributing_nodes: 1,
    suppressed: false,
    k_floor: 3,
    metrics: metricsOf(values),
  }));
  const metrics = Object.fromEntries(METRIC_ORDER.map((k) => [k, territories.reduce((n, t) => n + t.metrics[k], 0)]));
  return { contributing_nodes: 5, suppressed: false, k_floor: 3, metrics, territories };
}

// --- the network calls ---

const remoteOptions = ({ fetchImpl = globalThis.fetch, timeoutMs = NETWORK_TIMEOUT_MS } = {}) => ({ fetchImpl, timeoutMs });

// The manager's roll-up: the built-in figures under a demo role other than
// specialist, else the service's (nothing when its reply has none).
export async function fetchRollup(terminalUserId, { env = pageEnv(), ...opts } = {}) {
  if (isDemoMode(env)) {
    const role = demoRole(env);
    if (role === 'manager' || role === 'school') return demoSingleRollup();
    if (role === 'authority') return demoTerritoryRollup();
  }
  const body = await get('/api/terminal/federation/rollup', idQuery(terminalUserId), remoteOptions(opts));
  return body?.rollup ?? null;
}

export async function fetchPendingChildren(terminalUserId, opts = {}) {
  const body = await get('/api/terminal/federation/pending', idQuery(terminalUserId), remoteOptions(opts));
  return Array.isArray(body?.pending) ? body.pending : [];
}

export async function approveChild(parentTerminalUserId, childTerminalUserId, opts = {}) {
  await post(
    '/api/terminal/federation/approve',
    { parent_terminal_user_id: parentTerminalUserId, child_terminal_user_id: childTerminalUserId },
    remoteOptions(opts),
  );
}

// The week of an upload: seven UTC days ending today, both ends included.
export function weeklyPeriod(now = new Date()) {
  const { periodStart, periodEnd } = periodRange('week', now);
  return { periodStart, periodEnd };
}

// Uploads the counts of a period (the caller computed them for exactly it).
export async function uploadWeeklyAggregate(terminalUserId, metrics, period = weeklyPeriod(), opts = {}) {
  await post(
    '/api/terminal/aggregate',
    { terminal_user_id: terminalUserId, period_start: period.periodStart, period_end: period.periodEnd, metrics },
    remoteOptions(opts),
  );
}

// The key of the roll-up reads (useCommand).
export const rollupKey = (...parts) => ['rollup', ...parts];

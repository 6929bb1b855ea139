// Registration of this terminal as a node of the network and attachment by
// an incoming invite code. Both calls are bounded in time and never reject:
// the result is null when all went through, else the failure text.
import { apiBase } from '../../common/hosts.js';
import { errorText } from '../../common/invoke.js';
import { NETWORK_TIMEOUT_MS, postJson, requireAccepted } from '../../common/remote.js';

async function post(path, body, opts) {
  return requireAccepted(await postJson(`${apiBase}${path}`, body, opts)).body;
}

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
  body.organization_name = organizationName || m.organization_label;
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

export async function registerNode(args, { fetchImpl = globalThis.fetch, timeoutMs = NETWORK_TIMEOUT_MS } = {}) {
  const opts = { fetchImpl, timeoutMs };
  try {
    await post('/api/terminal/nodes/register', nodeRecord(args), opts);
    const cfg = args.terminalConfig;
    const incoming = cfg.mode === 'specialist' ? cfg.parent_invite_in : cfg.child_invite_in;
    const code = typeof incoming === 'string' ? incoming.trim() : '';
    if (code !== '') {
      await post('/api/terminal/federation/attach', { terminal_user_id: cfg.terminal_user_id, invite_code: code }, opts);
    }
    return null;
  } catch (e) {
    return errorText(e);
  }
}

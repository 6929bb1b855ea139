// Decisions of the application root: whether the stored records make a
// complete installation, which header the window shows, and the import of a
// consumer-app hand-off named in the page address.
import { consumerAppName, importHandoff, singleFlight } from '../cases/consumer/consumerHandoff.js';
import { isConfigComplete, isEducatorLiteConfig } from '../common/catalogue/modules.js';
import { isOrgProfileComplete, isSpecialistProfileComplete } from './setup/setupRules.js';

export const sharedCaseParams = ['shared_case_token', 'shared_case', 'case_token', 'token', 'specialist_request'];

export function isWorkspaceReady({ meta, terminalConfig, orgProfile, specialistProfile }) {
  return (
    meta !== null &&
    meta !== undefined &&
    isConfigComplete(terminalConfig) &&
    isOrgProfileComplete(orgProfile) &&
    isSpecialistProfileComplete(specialistProfile)
  );
}

export function headerKind(load) {
  if (load.kind === 'ready' && load.data.terminalConfig?.mode === 'manager') return 'manager';
  if (load.kind === 'ready' && isEducatorLiteConfig(load.data.terminalConfig)) return 'educator_lite';
  if (load.kind === 'missing') return 'onboarding';
  return 'specialist';
}

export function readSharedCaseToken(search) {
  const params = new URLSearchParams(search ?? '');
  for (const name of sharedCaseParams) {
    const value = (params.get(name) ?? '').trim();
    if (value.length >= 8) return value;
  }
  return null;
}

// The address without any hand-off parameter, or null when it has none.
export function addressWithoutSharedCase(loc) {
  const params = new URLSearchParams(loc.search ?? '');
  if (!sharedCaseParams.some((n) => params.has(n))) return null;
  for (const n of sharedCaseParams) params.delete(n);
  const query = params.toString();
  return `${loc.pathname}${query ? `?${query}` : ''}${loc.hash ?? ''}`;
}

// The deep-link import: asks the user first (the import sends the bridge code
// out), runs once at a time, so a re-run before the address is cleaned joins
// the running import instead of creating a second request, and does not ask
// again for a token the user declined in this page's life.
const declinedTokens = new Set();

export const importSharedCase = singleFlight(async (cfg, deps = {}) => {
  const win = deps.window ?? globalThis.window;
  const token = readSharedCaseToken(win?.location?.search);
  if (!token || declinedTokens.has(token)) return null;
  if (typeof cfg?.child_invite_code !== 'string' || cfg.child_invite_code.trim() === '') return null;
  const requestId = await importHandoff(
    { terminalUserId: cfg.terminal_user_id, bridgeCode: cfg.child_invite_code, token, source: consumerAppName(cfg.consumer_app) },
    deps,
  );
  if (requestId === null) {
    declinedTokens.add(token);
    return null;
  }
  const clean = addressWithoutSharedCase(win.location);
  if (clean !== null) win.history.replaceState(null, '', clean);
  return requestId;
});

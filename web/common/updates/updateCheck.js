// Manual update check: one GET of the update manifest, compared with the
// running version. Nothing but the request itself is sent.
import { hosts, manifestAddress } from '../hosts.js';
import { NETWORK_TIMEOUT_MS, getJson } from '../remote.js';

export const UPDATE_TIMEOUT_MS = NETWORK_TIMEOUT_MS;

export function normalizeVersion(text) {
  return String(text ?? '')
    .trim()
    .replace(/^[vV]/, '');
}

function parseVersion(text) {
  return normalizeVersion(text)
    .split(/[.-]/)
    .map((piece) => {
      const n = Number.parseInt(piece, 10);
      return Number.isNaN(n) ? 0 : n;
    });
}

export function compareVersions(a, b) {
  const pa = parseVersion(a);
  const pb = parseVersion(b);
  for (let i = 0; i < Math.max(pa.length, pb.length); i += 1) {
    const x = pa[i] ?? 0;
    const y = pb[i] ?? 0;
    if (x !== y) return x > y ? 1 : -1;
  }
  return 0;
}

const nonBlank = (v) => typeof v === 'string' && v.trim() !== '';

function requireText(obj, key) {
  if (!nonBlank(obj[key])) throw new Error(`Update manifest field ${key} must be non-empty`);
  return obj[key].trim();
}

export function parseManifest(body) {
  if (body === null || typeof body !== 'object') throw new Error('Update manifest must be an object');
  if (body.schema_version !== 1) throw new Error('Unsupported update manifest schema_version');
  if (body.product !== 'kovrel-terminal') throw new Error('Unexpected update manifest product');
  if (body.channel !== 'demo' && body.channel !== 'stable') throw new Error('Unexpected update manifest channel');
  const version = body.version ?? '';
  if (typeof version !== 'string') throw new TypeError('version must be a string');
  const manifest = {
    schema_version: 1,
    product: 'kovrel-terminal',
    channel: body.channel,
    version: normalizeVersion(version),
    published_at: requireText(body, 'published_at'),
    download_url: requireText(body, 'download_url'),
  };
  for (const key of ['notes_url', 'sha256', 'message']) {
    if (nonBlank(body[key])) manifest[key] = body[key].trim();
  }
  return manifest;
}

export async function checkForTerminalUpdate(currentVersionText, options = {}) {
  const currentVersion = normalizeVersion(currentVersionText);
  if (currentVersion === '') throw new Error('checkForTerminalUpdate: currentVersion must be non-empty');
  const fetchImpl = options.fetchImpl ?? globalThis.fetch;
  if (typeof fetchImpl !== 'function') {
    return { status: 'unavailable', currentVersion, notice: 'fetch is not available in this environment.' };
  }
  const url = nonBlank(options.manifestUrl) ? options.manifestUrl.trim() : manifestAddress();
  try {
    const reply = await getJson(url, { fetchImpl, timeoutMs: options.timeoutMs ?? UPDATE_TIMEOUT_MS });
    if (!reply.ok) {
      return { status: 'unavailable', currentVersion, notice: `Update manifest responded with HTTP ${reply.status}.` };
    }
    const latest = parseManifest(reply.body);
    const status = compareVersions(latest.version, currentVersion) === 1 ? 'update-available' : 'up-to-date';
    return { status, currentVersion, latest };
  } catch (e) {
    return { status: 'unavailable', currentVersion, notice: `Update check failed: ${String(e)}` };
  }
}

// The installer link is offered only over https from the product's web host
// (or one of its subdomains); anything else is not shown as a download.
export function trustedDownloadUrl(url, webHost = hosts.webHost) {
  let u;
  let host;
  try {
    u = new URL(url);
    host = new URL(webHost).hostname.toLowerCase();
  } catch {
    return null;
  }
  const h = u.hostname.toLowerCase();
  if (u.protocol !== 'https:' || u.username !== '' || u.password !== '') return null;
  return h === host || h.endsWith(`.${host}`) ? u.href : null;
}

// The keys of the updates panel's reads (useCommand).
export const appVersionKey = () => ['appVersion'];
export const updateCheckKey = () => ['updateCheck'];

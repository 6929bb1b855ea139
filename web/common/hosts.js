// Addresses of the outside services the page talks to, and the content
// security policy built from them. Each address is a build-time setting
// (an environment variable read by Vite) with the product's default; tests
// build the page with the addresses pointed at loopback fakes.

export const SHELL_SCHEME_SOURCE = 'kovrel:';

const DEFAULTS = {
  apiBase: 'https://api.kovrel.school',
  webHost: 'https://kovrel.school',
  consumerApiBase: 'https://api.mirtavo.app',
  tileUrlTemplate: 'https://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png',
  tileSource: 'https://*.tile.openstreetmap.org',
  osmCopyrightUrl: 'https://www.openstreetmap.org/copyright',
  nominatimBase: 'https://nominatim.openstreetmap.org',
  photonBase: 'https://photon.komoot.io',
  yandexMapsBase: 'https://yandex.ru',
  ruDistributorHost: 'zorvela.ru',
  manifestUrl: '',
  supportTelegram: 'kovrel_support',
  supportEmail: 'support@kovrel.school',
  // The architect worker's plan endpoint (the product service's
  // /api/v1/terminal/architect); empty: not configured, no demo action.
  architectUrl: '',
};

const ENV_KEYS = {
  apiBase: 'VITE_KOVREL_API_BASE',
  webHost: 'VITE_KOVREL_WEB_HOST',
  consumerApiBase: 'VITE_KOVREL_CONSUMER_API_BASE',
  tileUrlTemplate: 'VITE_KOVREL_TILE_URL',
  tileSource: 'VITE_KOVREL_TILE_SOURCE',
  osmCopyrightUrl: 'VITE_KOVREL_OSM_COPYRIGHT_URL',
  nominatimBase: 'VITE_KOVREL_NOMINATIM_BASE',
  photonBase: 'VITE_KOVREL_PHOTON_BASE',
  yandexMapsBase: 'VITE_KOVREL_YANDEX_MAPS_BASE',
  ruDistributorHost: 'VITE_KOVREL_RU_DISTRIBUTOR_HOST',
  manifestUrl: 'VITE_KOVREL_MANIFEST_URL',
  supportTelegram: 'VITE_KOVREL_SUPPORT_TELEGRAM',
  supportEmail: 'VITE_KOVREL_SUPPORT_EMAIL',
  architectUrl: 'VITE_KOVREL_ARCHITECT_URL',
};

function trimSlashes(text) {
  return text.replace(/\/+$/, '');
}

// The settings from an environment object (Vite's import.meta.env in the page,
// process.env in the build); blank values keep the defaults.
export function readHosts(env = {}) {
  const out = {};
  for (const [key, fallback] of Object.entries(DEFAULTS)) {
    const raw = env[ENV_KEYS[key]];
    const value = typeof raw === 'string' && raw.trim() !== '' ? raw.trim() : fallback;
    out[key] = key === 'tileUrlTemplate' ? value : trimSlashes(value);
  }
  return out;
}

export const hosts = readHosts(import.meta.env ?? {});

// Base address of the product's API; every request path begins with "/api/".
export const apiBase = hosts.apiBase;

export function hostName(url) {
  try {
    return new URL(url).host;
  } catch {
    return String(url ?? '');
  }
}

function origin(url) {
  try {
    return new URL(url).origin;
  } catch {
    return url;
  }
}

function isIpOrLocal(host) {
  return host === 'localhost' || /^[\d.]+(:\d+)?$/.test(host) || host.startsWith('[');
}

// Wildcard source for every subdomain of a host ("https://*.example.org"),
// or null for an address literal, which has no subdomains.
function subdomainSource(url) {
  try {
    const u = new URL(url);
    if (isIpOrLocal(u.host)) return null;
    return `${u.protocol}//*.${u.host}`;
  } catch {
    return null;
  }
}

export function manifestAddress(h = hosts) {
  return h.manifestUrl !== '' ? h.manifestUrl : `${h.webHost}/terminal/latest.json`;
}

// The page's policy: default-src, img-src, style-src, connect-src in this
// order. The shell adds script-src with the build's script hashes when it
// serves the page.
export function contentSecurityPolicy(h = hosts) {
  const self = "'self'";
  const uniq = (list) => [...new Set(list.filter(Boolean))];
  const connect = uniq([
    self,
    SHELL_SCHEME_SOURCE,
    origin(h.webHost),
    subdomainSource(h.webHost),
    origin(h.nominatimBase),
    origin(h.photonBase),
    origin(h.apiBase),
    origin(h.consumerApiBase),
    h.architectUrl === '' ? null : origin(h.architectUrl),
  ]);
  const directives = [
    ['default-src', [self, SHELL_SCHEME_SOURCE]],
    ['img-src', [self, 'data:', 'blob:', SHELL_SCHEME_SOURCE, h.tileSource]],
    ['style-src', [self, "'unsafe-inline'", SHELL_SCHEME_SOURCE]],
    ['connect-src', connect],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}

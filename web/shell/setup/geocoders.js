// Reverse geocoding (Nominatim) and place search (Photon), the map centre of
// a country and the installation's default place. Every request has a time
// limit, so a silent service never holds up the setup.
import { hosts } from '../../common/hosts.js';
import { editionProfile } from '../../common/edition.js';
import { NETWORK_TIMEOUT_MS, RemoteFailure, getJson } from '../../common/remote.js';

const CENTRES = { GE: [41.7151, 44.8271], KZ: [51.1694, 71.4491] };
const DEFAULT_CENTRE = [55.7558, 37.6173];
const CAPITALS = { GE: 'Тбилиси' };

export const NO_SETTLEMENT_MESSAGE = 'Не удалось определить населённый пункт. Приблизьте карту и попробуйте снова.';

export function countryFromCode(code) {
  const c = String(code ?? '').toLowerCase();
  if (c === 'ru') return 'RU';
  if (c === 'ge') return 'GE';
  if (c === 'kz') return 'KZ';
  return 'OTHER';
}

export function countryCenter(country) {
  const [lat, lng] = CENTRES[country] ?? DEFAULT_CENTRE;
  return { lat, lng };
}

const firstNonEmpty = (...values) => values.find((v) => typeof v === 'string' && v.trim() !== '') ?? '';

function toNumber(value) {
  if (value === undefined || value === null || value === '') return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

export function nominatimToLocation(answer) {
  const a = answer?.address && typeof answer.address === 'object' ? answer.address : {};
  const fromDisplay = typeof answer?.display_name === 'string' ? answer.display_name.split(',')[0].trim() : '';
  const settlement = firstNonEmpty(a.city, a.town, a.village, a.hamlet, a.municipality) || fromDisplay;
  const region = firstNonEmpty(a.state, a.region) || settlement;
  const municipality = firstNonEmpty(a.county, a.state_district, a.municipality) || region || settlement;
  const location = { settlement, region, municipality };
  if (a.country_code) location.country = countryFromCode(a.country_code);
  const lat = toNumber(answer?.lat);
  const lng = toNumber(answer?.lon);
  if (lat !== undefined) location.lat = lat;
  if (lng !== undefined) location.lng = lng;
  return location;
}

export async function reverseGeocode(lat, lng, { fetchImpl = globalThis.fetch, timeoutMs = NETWORK_TIMEOUT_MS } = {}) {
  const query = new URLSearchParams({
    format: 'json',
    lat: String(lat),
    lon: String(lng),
    zoom: '10',
    addressdetails: '1',
    'accept-language': 'ru',
  });
  const reply = await getJson(`${hosts.nominatimBase}/reverse?${query}`, { fetchImpl, timeoutMs });
  if (!reply.ok) throw new RemoteFailure('status', `Геокодер: HTTP ${reply.status}`, { status: reply.status });
  const location = nominatimToLocation(reply.body);
  if (location.settlement === '') throw new Error(NO_SETTLEMENT_MESSAGE);
  return location;
}

export function photonToHits(answer) {
  const features = Array.isArray(answer?.features) ? answer.features : [];
  const hits = [];
  for (const f of features) {
    const p = f?.properties ?? {};
    const name = firstNonEmpty(p.name, p.city);
    if (name === '') continue;
    const region = firstNonEmpty(p.state) || name;
    const municipality = firstNonEmpty(p.county) || region;
    const [lng, lat] = Array.isArray(f?.geometry?.coordinates) ? f.geometry.coordinates : [];
    const location = { settlement: name, region, municipality, lat, lng };
    if (p.countrycode) location.country = countryFromCode(p.countrycode);
    hits.push({ label: `${name}, ${region}`, lat, lng, location });
  }
  return hits;
}

export async function searchSettlements(query, country, { fetchImpl = globalThis.fetch, timeoutMs = NETWORK_TIMEOUT_MS } = {}) {
  const q = String(query ?? '').trim();
  if (q.length < 2) return [];
  const params = new URLSearchParams({ q, limit: '6', lang: 'ru' });
  if (country === 'RU' || country === 'GE' || country === 'KZ') {
    params.set('osm_tag', 'place:city,place:town,place:village');
  }
  const reply = await getJson(`${hosts.photonBase}/api/?${params}`, { fetchImpl, timeoutMs });
  return reply.ok ? photonToHits(reply.body) : [];
}

export function defaultCountry() {
  return String(editionProfile().locale_default).startsWith('ka') ? 'GE' : 'RU';
}

export async function defaultLocation(options = {}) {
  const country = defaultCountry();
  const { lat, lng } = countryCenter(country);
  try {
    return await reverseGeocode(lat, lng, options);
  } catch {
    const capital = CAPITALS[country] ?? 'Москва';
    return { settlement: capital, region: capital, municipality: capital, country, lat, lng };
  }
}

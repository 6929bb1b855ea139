// Texts of the location picker: the summary line and the cross-check link.
import { hosts } from '../../common/hosts.js';
import { RemoteFailure, remoteFailureText } from '../../common/remote.js';
import { errorText } from '../../common/invoke.js';

export function locationSummary(settlement, region, municipality) {
  const s = String(settlement ?? '').trim();
  if (s === '') return '';
  const r = String(region ?? '').trim();
  const m = String(municipality ?? '').trim();
  const parts = [s];
  if (r !== '' && r !== s) parts.push(r);
  if (m !== '' && m !== r) parts.push(m);
  return parts.join(' · ');
}

export function yandexMapsLink(settlement) {
  return `${hosts.yandexMapsBase}/maps/?text=${encodeURIComponent(settlement)}`;
}

export const MIN_QUERY = 2;
export const MAP_ZOOM = 11;
export const NOT_FOUND = 'Населённый пункт не найден. Попробуйте другое название или укажите точку на карте.';

// A failed geocoder call in the user's words, the technical cause after it;
// the geocoder's own Russian messages (no settlement at the point) as they are.
export function geocoderFailureText(error) {
  if (error instanceof RemoteFailure) return `Служба карт недоступна. ${remoteFailureText(error)}`;
  return errorText(error);
}

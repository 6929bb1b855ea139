// Booking addresses that point at the product's own set-up page count as none.
import { hostName, hosts } from '../../common/hosts.js';

// The set-up page is the product origin followed by /ruvo or /ruvo/setup, or
// any address ending in "/" + the product host + one of those paths (which
// takes the plain http form too); a host that merely ends in the product's
// name (another domain) is not it.
export function cleanConsultBookingUrl(url, webHost = hosts.webHost) {
  const text = typeof url === 'string' ? url.trim() : '';
  if (text === '') return '';
  const lowered = text.toLowerCase().replace(/\/+$/, '');
  const origin = String(webHost ?? '')
    .toLowerCase()
    .replace(/\/+$/, '');
  const host = hostName(webHost).toLowerCase();
  for (const path of ['/ruvo', '/ruvo/setup']) {
    if (lowered === `${origin}${path}` || lowered.endsWith(`/${host}${path}`)) return '';
  }
  return text;
}

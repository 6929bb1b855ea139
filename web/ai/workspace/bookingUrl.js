// Booking addresses that point at the product's own set-up page count as none.
import { hostName, hosts } from '../../common/hosts.js';

export function cleanConsultBookingUrl(url, webHost = hosts.webHost) {
  const text = typeof url === 'string' ? url.trim() : '';
  if (text === '') return '';
  const lowered = text.toLowerCase().replace(/\/+$/, '');
  const host = hostName(webHost).toLowerCase();
  for (const path of ['/ruvo', '/ruvo/setup']) {
    if (lowered === path || lowered.endsWith(`${host}${path}`)) return '';
  }
  return text;
}

// The page's edition ("ru" or "intl"), its record, its label and the
// bilingual text choice. The edition is read from the page address on every
// call; the window's address carries no query, so the default is "intl".
import { hostName, hosts } from './hosts.js';

export const DEFAULT_EDITION = 'intl';

export const editions = Object.freeze({
  intl: Object.freeze({ map_provider: 'google', locale_default: 'en' }),
  ru: Object.freeze({ map_provider: 'yandex', locale_default: 'ru' }),
});

export function editionFromSearch(search) {
  const value = new URLSearchParams(search ?? '').get('edition');
  if (value === 'ru' || value === 'intl') return value;
  return DEFAULT_EDITION;
}

export function currentEdition() {
  const w = globalThis.window;
  if (!w || !w.location) return DEFAULT_EDITION;
  return editionFromSearch(w.location.search);
}

export function editionProfile() {
  return editions[currentEdition()];
}

export function editionLabel(edition) {
  if (edition === 'ru') return `Россия (${hosts.ruDistributorHost})`;
  return `International (${hostName(hosts.webHost)})`;
}

export function uiText(ru, en) {
  if (currentEdition() === 'intl' && typeof en === 'string' && en !== '') return en;
  return ru;
}

// The currency the edition names prices in. The accounting's totals and
// payouts and the calendar's price caption all use this one label, so a
// price is entered and shown in the same currency.
export function currencyLabel() {
  return uiText('руб', 'RSD');
}

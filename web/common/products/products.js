// Product profiles; the build selects one by the VITE_KOVREL_PRODUCT setting
// ("platform" unless told otherwise).
import { hosts } from '../hosts.js';

export const products = Object.freeze({
  platform: {
    title_ru: 'Kovrel Terminal',
    org_segment: null,
    consumer_app: null,
  },
  ruvo: {
    title_ru: 'Ruvo Terminal',
    org_segment: 'commercial',
    consumer_app: 'ruvo',
    distribution_url: `https://${hosts.ruDistributorHost}/terminal/`,
    default_site_origin: `https://${hosts.ruDistributorHost}`,
    site_path_chat: '/zorvela-ai',
    site_path_consult: '/consultants',
    site_path_register: '/staff/register',
    site_path_iconostasis: '/consultants',
  },
  school: {
    title_ru: 'Kovrel Terminal — школа',
    org_segment: 'education',
    consumer_app: 'mirtavo',
    distribution_url: `${hosts.webHost.replace('://', '://school.')}/terminal/staging/`,
  },
});

const BUILD_PRODUCT = (import.meta.env ?? {}).VITE_KOVREL_PRODUCT ?? 'platform';

export function productIdFrom(setting) {
  const id = String(setting ?? '')
    .trim()
    .toLowerCase();
  return id === 'ruvo' || id === 'school' ? id : 'platform';
}

export function currentProductId(setting = BUILD_PRODUCT) {
  return productIdFrom(setting);
}

export function currentProduct(setting = BUILD_PRODUCT) {
  return products[currentProductId(setting)] ?? products.platform;
}

export function productOrgSegment(productId) {
  const p = products[productId] ?? products.platform;
  return p.org_segment === 'education' || p.org_segment === 'commercial' ? p.org_segment : null;
}

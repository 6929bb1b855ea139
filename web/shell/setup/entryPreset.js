// The onboarding preset chosen by the product or by the page address.
import { currentProductId, productOrgSegment } from '../../common/products/products.js';

const ENTRY_ALIASES = {
  education: 'education',
  school: 'education',
  schools: 'education',
  commercial: 'commercial',
  center: 'commercial',
  centers: 'commercial',
  ruvo: 'commercial',
  institute: 'commercial',
  educator: 'educator',
  educator_lite: 'educator',
  pedagog: 'educator',
  teacher: 'educator',
};

export function readEntryParam(search = globalThis.window?.location?.search ?? '') {
  const params = new URLSearchParams(search);
  for (const key of ['entry', 'org', 'preset']) {
    const value = params.get(key);
    if (value) return value.trim().toLowerCase();
  }
  return '';
}

export function presetFromEntry(entry) {
  const kind = Object.hasOwn(ENTRY_ALIASES, entry) ? ENTRY_ALIASES[entry] : 'default';
  if (kind === 'default') return { kind, orgType: null, skipOrgStep: false, presetSource: 'none' };
  const orgType = kind === 'commercial' ? 'commercial' : 'education';
  return { kind, orgType, skipOrgStep: true, presetSource: 'url' };
}

export function entryPreset(entry, productId = currentProductId()) {
  const segment = productOrgSegment(productId);
  if (segment) return { kind: segment, orgType: segment, skipOrgStep: true, presetSource: 'product' };
  return presetFromEntry(entry ?? readEntryParam());
}

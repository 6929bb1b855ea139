// The site-portal record of the organisation's website: its centre id is
// derived from the organisation's name while the record has none.
import { invoke } from '../../common/invoke.js';

const CYRILLIC = {
  а: 'a',
  б: 'b',
  в: 'v',
  г: 'g',
  д: 'd',
  е: 'e',
  ё: 'e',
  ж: 'zh',
  з: 'z',
  и: 'i',
  й: 'y',
  к: 'k',
  л: 'l',
  м: 'm',
  н: 'n',
  о: 'o',
  п: 'p',
  р: 'r',
  с: 's',
  т: 't',
  у: 'u',
  ф: 'f',
  х: 'h',
  ц: 'ts',
  ч: 'ch',
  ш: 'sh',
  щ: 'sch',
  ъ: '',
  ы: 'y',
  ь: '',
  э: 'e',
  ю: 'yu',
  я: 'ya',
};

export function centerIdFromName(name, fallback = 'center') {
  let out = '';
  for (const ch of String(name ?? '')
    .trim()
    .toLowerCase()) {
    if (Object.hasOwn(CYRILLIC, ch)) out += CYRILLIC[ch];
    else if (/[a-z0-9]/.test(ch)) out += ch;
    else out += '-';
  }
  out = out
    .replace(/-{2,}/g, '-')
    .replace(/^-+|-+$/g, '')
    .slice(0, 48);
  return out === '' ? fallback : out;
}

export function ensureSitePortal(organizationName) {
  const name = String(organizationName ?? '').trim();
  return invoke('site_portal_ensure', {
    organizationName: name === '' ? 'Организация' : name,
    centerId: centerIdFromName(name === '' ? 'center' : name),
  });
}

export function getSitePortal() {
  return invoke('site_portal_get', {});
}

// The keys of the site section's reads (useCommand).
export const sitePortalKey = (...parts) => ['sitePortal', ...parts];
export const siteSnippetsKey = (...parts) => ['siteSnippets', ...parts];

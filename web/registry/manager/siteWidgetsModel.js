// The state of the site-widgets section: the site-portal record as last read
// or saved, the form over it (domain, page paths, booking scenario, booking
// link, webhook, catalogue columns), the generated snippets, and the
// loading, saving, exporting and error lines. Plain data and a reducer, so
// the section's transitions are tested without a page.
import { bookingUrlFor, defaultSitePagePaths, normalizeSiteOrigin, parseSitePagePaths, portalBookingUrl, serializeSitePagePaths } from './sitePaths.js';
import { clampColumns, leadSinkOf } from './siteWidgets.js';

export const NO_DOMAIN = 'Укажите домен сайта центра';
export const SAVE_FIRST = 'Сначала сохраните настройки сайта — нужен идентификатор центра.';
export const NO_LEADS_YET = 'Пока нет заявок в облаке — они появятся после первых обращений через чат на сайте.';

export const initialSiteState = Object.freeze({
  record: null,
  viewerUrl: null,
  snippets: null,
  error: null,
  loading: true,
  columns: 3,
  origin: '',
  paths: { ...defaultSitePagePaths },
  bookingMode: 'kovrel',
  bookingLink: '',
  webhookUrl: '',
  saving: false,
  exporting: false,
});

// The form as a saved record sets it.
function withRecord(state, r) {
  return {
    ...state,
    record: r,
    origin: r.public_site_origin ?? '',
    paths: parseSitePagePaths(r.site_page_paths_json),
    bookingMode: r.booking_mode || 'kovrel',
    bookingLink: r.booking_mode === 'external' ? (r.consult_booking_url ?? '') : '',
    webhookUrl: r.leads_export_webhook_url ?? '',
  };
}

// Actions:
//   {type: 'loadStarted'} · {type: 'loaded', record, viewerUrl, site} (site: the
//   product's default site setup or null, used while the record has no domain)
//   {type: 'snippetsLoaded', snippets} (the load's last step) · {type: 'snippets', snippets} · {type: 'failed', error} · {type: 'loadFailed', error}
//   {type: 'field', name, value} · {type: 'path', key, value}
//   {type: 'saveStarted'} · {type: 'saved', record} · {type: 'saveDone'}
//   {type: 'columns', value} · {type: 'columnsSaved', record}
//   {type: 'exportStarted'} · {type: 'exportDone'}
export function siteReducer(state, action) {
  switch (action.type) {
    case 'loadStarted':
      return { ...state, loading: true, error: null };
    case 'loaded': {
      const r = action.record;
      const next = { ...withRecord(state, r), viewerUrl: action.viewerUrl ?? null, columns: r.iconostasis_columns || 3 };
      if (normalizeSiteOrigin(r.public_site_origin) !== '') return next;
      const site = action.site;
      const paths = parseSitePagePaths(r.site_page_paths_json);
      return { ...next, origin: site?.origin ?? '', paths: site ? { ...paths, ...site.paths } : paths };
    }
    case 'snippetsLoaded':
      return { ...state, snippets: action.snippets, loading: false };
    case 'snippets':
      return { ...state, snippets: action.snippets };
    case 'loadFailed':
      return { ...state, error: action.error, snippets: null, loading: false };
    case 'failed':
      return { ...state, error: action.error };
    case 'field':
      return { ...state, [action.name]: action.value };
    case 'path':
      return { ...state, paths: { ...state.paths, [action.key]: action.value } };
    case 'saveStarted':
      return { ...state, saving: true, error: null };
    case 'saved':
      return withRecord(state, action.record);
    case 'saveDone':
      return { ...state, saving: false };
    case 'columns':
      return { ...state, columns: clampColumns(action.value) };
    case 'columnsSaved':
      return { ...state, record: action.record };
    case 'exportStarted':
      return { ...state, exporting: true, error: null };
    case 'exportDone':
      return { ...state, exporting: false };
    default:
      return state;
  }
}

// The update the apply button sends (record field names), or an error text
// while the domain is empty.
export function applyPatch({ origin, paths, bookingMode, bookingLink, webhookUrl }) {
  const o = normalizeSiteOrigin(origin);
  if (o === '') return { error: NO_DOMAIN };
  return {
    patch: {
      public_site_origin: o,
      site_page_paths_json: serializeSitePagePaths(paths),
      booking_mode: bookingMode,
      consult_booking_url: bookingUrlFor(o, paths, bookingMode, bookingLink),
      leads_export_webhook_url: webhookUrl.trim(),
    },
  };
}

const ARGUMENT_NAMES = {
  iconostasis_columns: 'iconostasisColumns',
  consult_booking_url: 'consultBookingUrl',
  booking_mode: 'bookingMode',
  public_site_origin: 'publicSiteOrigin',
  site_page_paths_json: 'sitePagePathsJson',
  leads_export_webhook_url: 'leadsExportWebhookUrl',
};

// The arguments of site_portal_update for a patch in record field names.
export const portalUpdateArgs = (patch) => Object.fromEntries(Object.entries(patch).map(([k, v]) => [ARGUMENT_NAMES[k], v]));

// What the widget generator is asked for, from the record and the inbox viewer.
export function snippetParams(record, viewerUrl, displayName, isSchoolLike) {
  return {
    organizationName: displayName,
    leadSinkUrl: leadSinkOf(record),
    centerId: record.center_id,
    setupToken: record.setup_token,
    iconostasisColumns: record.iconostasis_columns || 3,
    inboxViewerUrl: viewerUrl ?? null,
    isSchool: isSchoolLike,
    consultBookingUrl: portalBookingUrl(record),
    schoolPrivacyMode: parseSitePagePaths(record.site_page_paths_json).school_privacy_mode,
  };
}

// The error line of a failed leads download.
export const exportErrorText = (message) => (message === 'no_leads_yet' ? NO_LEADS_YET : message);

import { describe, expect, it } from 'vitest';
import { defaultSitePagePaths } from './sitePaths.js';
import { NO_DOMAIN, NO_LEADS_YET, applyPatch, exportErrorText, initialSiteState, portalUpdateArgs, siteReducer } from './siteWidgetsModel.js';

const saved = {
  center_id: 'tsentr',
  setup_token: 'tok',
  public_site_origin: 'https://center-example.ru',
  site_page_paths_json: JSON.stringify({ chat: '/chat', consult: '/zapis', register: '/reg', iconostasis: '/team', school_privacy_mode: 'anonymous' }),
  booking_mode: 'external',
  consult_booking_url: 'https://crm.example/book',
  leads_export_webhook_url: 'https://crm.example/hook',
  iconostasis_columns: 4,
};
const fresh = { center_id: 'tsentr', public_site_origin: '', site_page_paths_json: '', booking_mode: '', iconostasis_columns: 0 };
const site = { origin: 'https://default.example', paths: { chat: '/c', consult: '/k', register: '/r', iconostasis: '/i' } };
const run = (actions, from = initialSiteState) => actions.reduce(siteReducer, from);

describe('the site-widgets state', () => {
  it.each([
    [
      'a saved record fills the form; the booking link only for an outside system',
      [{ type: 'loaded', record: saved, viewerUrl: 'http://127.0.0.1:1/v', site }],
      {
        record: saved,
        viewerUrl: 'http://127.0.0.1:1/v',
        origin: 'https://center-example.ru',
        paths: { chat: '/chat', consult: '/zapis', register: '/reg', iconostasis: '/team', school_privacy_mode: 'anonymous' },
        bookingMode: 'external',
        bookingLink: 'https://crm.example/book',
        webhookUrl: 'https://crm.example/hook',
        columns: 4,
        loading: true,
      },
    ],
    [
      'a record without a domain takes the default site setup',
      [{ type: 'loaded', record: fresh, site }],
      { origin: 'https://default.example', paths: { ...site.paths, school_privacy_mode: 'hybrid' }, bookingMode: 'kovrel', bookingLink: '', columns: 3 },
    ],
    ['a record without a domain and no default stays empty', [{ type: 'loaded', record: fresh, site: null }], { origin: '', paths: defaultSitePagePaths }],
    ['the snippets end the load', [{ type: 'snippetsLoaded', snippets: { embed_snippet: 'x' } }], { loading: false, snippets: { embed_snippet: 'x' } }],
    [
      'a failed load shows its error and drops the snippets',
      [{ type: 'snippetsLoaded', snippets: {} }, { type: 'loadStarted' }, { type: 'loadFailed', error: 'locked' }],
      { loading: false, error: 'locked', snippets: null },
    ],
    ['a new load and a save clear the error line', [{ type: 'failed', error: 'x' }, { type: 'saveStarted' }], { error: null, saving: true }],
    [
      'saving sets the form from the answer, and the columns come only from their own control',
      [{ type: 'columns', value: '9' }, { type: 'saveStarted' }, { type: 'saved', record: saved }, { type: 'saveDone' }],
      { saving: false, columns: 6, origin: 'https://center-example.ru', record: saved },
    ],
    [
      'a column change keeps the form as typed',
      [
        { type: 'field', name: 'origin', value: 'typed.example' },
        { type: 'columns', value: '0' },
        { type: 'columnsSaved', record: saved },
      ],
      { columns: 1, origin: 'typed.example', record: saved },
    ],
    [
      'fields and paths change one at a time',
      [
        { type: 'field', name: 'bookingMode', value: 'external' },
        { type: 'path', key: 'school_privacy_mode', value: 'named' },
      ],
      { bookingMode: 'external', paths: { ...defaultSitePagePaths, school_privacy_mode: 'named' } },
    ],
    ['a download clears the error line while it runs', [{ type: 'failed', error: 'x' }, { type: 'exportStarted' }], { exporting: true, error: null }],
  ])('%s', (_, actions, expected) => {
    expect(run(actions)).toMatchObject(expected);
  });

  it('builds the update the apply button sends, or says the domain is missing', () => {
    const form = { origin: ' center-example.ru/ ', paths: defaultSitePagePaths, bookingMode: 'external', bookingLink: '', webhookUrl: ' https://h.example ' };
    const { patch } = applyPatch(form);
    expect(patch).toMatchObject({ public_site_origin: 'https://center-example.ru', booking_mode: 'external', leads_export_webhook_url: 'https://h.example' });
    expect(patch.consult_booking_url).toMatch(/^https:\/\/center-example\.ru\//);
    expect(applyPatch({ ...form, origin: '  ' })).toEqual({ error: NO_DOMAIN });
    expect(portalUpdateArgs({ iconostasis_columns: 2, public_site_origin: 'o' })).toEqual({ iconostasisColumns: 2, publicSiteOrigin: 'o' });
    expect([exportErrorText('no_leads_yet'), exportErrorText('HTTP 500')]).toEqual([NO_LEADS_YET, 'HTTP 500']);
  });
});

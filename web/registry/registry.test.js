import { describe, expect, it } from 'vitest';
import { cleanConsultBookingUrl } from './manager/bookingUrl.js';
import { nodeRecord, registerAndAttach } from './rollup/network.js';
import { isResearchUploadDue, previousMonthPeriod, researchConfigInput, researchConsentChanges } from './reporting/research.js';
import {
  bookingUrlFor,
  defaultSiteSetup,
  normalizeSiteOrigin,
  normalizeSitePath,
  parseSitePagePaths,
  placementHint,
  portalBookingUrl,
  serializeSitePagePaths,
  sitePageUrl,
} from './manager/sitePaths.js';
import { centerIdFromName } from './manager/sitePortal.js';
import { products } from '../common/products/products.js';

describe('site page addresses', () => {
  it.each([
    ['example.org/', 'https://example.org'],
    ['HTTP://Example.org///', 'HTTP://Example.org'],
    ['  ', ''],
    [null, ''],
  ])('origin %j', (input, origin) => expect(normalizeSiteOrigin(input)).toBe(origin));

  it.each([
    ['https://a.ru', '/', 'https://a.ru/'],
    ['https://a.ru', '  ', 'https://a.ru/'],
    ['a.ru', 'chat', 'https://a.ru/chat'],
    ['', '/chat', ''],
  ])('page %s %j', (origin, path, url) => expect(sitePageUrl(origin, path)).toBe(url));

  it('normalises paths with a fallback', () => {
    expect(normalizeSitePath('', '/x')).toBe('/x');
    expect(normalizeSitePath('a/b')).toBe('/a/b');
  });

  const defaults = { consult: '/consultants', register: '/register-staff', iconostasis: '/specialists', chat: '/chat', school_privacy_mode: 'hybrid' };
  it.each(['', 'null', '5', '{broken', '[]'])('parses %j as the defaults', (json) => {
    expect(parseSitePagePaths(json)).toEqual(defaults);
  });

  it('fills blanks and missing slashes of stored paths', () => {
    expect(parseSitePagePaths('{"register":"  ","chat":"talk","school_privacy_mode":""}')).toEqual({
      ...defaults,
      chat: '/talk',
    });
    expect(serializeSitePagePaths(defaults)).toBe(
      '{"consult":"/consultants","register":"/register-staff","iconostasis":"/specialists","chat":"/chat","school_privacy_mode":"hybrid"}',
    );
  });

  it('builds booking addresses by mode', () => {
    expect(bookingUrlFor('a.ru', defaults, 'kovrel', 'crm.ru/x')).toBe('');
    expect(bookingUrlFor('a.ru', defaults, 'external')).toBe('https://a.ru/consultants');
    expect(bookingUrlFor('', defaults, 'external')).toBe('');
    expect(bookingUrlFor('a.ru', defaults, 'external', 'crm.ru/x/')).toBe('https://crm.ru/x/');
    expect(
      portalBookingUrl({
        booking_mode: 'external',
        consult_booking_url: 'https://kovrel.school/ruvo/setup/',
        public_site_origin: 'a.ru',
        site_page_paths_json: '',
      }),
    ).toBe('https://a.ru/consultants');
    expect(cleanConsultBookingUrl('https://crm.ru/book')).toBe('https://crm.ru/book');
    expect(placementHint(' ', '/chat')).toBe('Укажите домен сайта выше');
    expect(placementHint('a.ru', '/chat')).toBe('Разместите на странице: https://a.ru/chat');
  });

  it('presets the site only for a product with a site', () => {
    expect(defaultSiteSetup()).toBeNull();
    expect(defaultSiteSetup(products.ruvo).paths).toEqual({
      chat: '/zorvela-ai',
      consult: '/consultants',
      register: '/staff/register',
      iconostasis: '/consultants',
    });
  });

  it.each([
    ['Центр «Радуга» №1', 'tsentr-raduga-1'],
    ['ООО Подъём', 'ooo-podem'],
    ['!!!', 'center'],
    ['x'.repeat(60), 'x'.repeat(48)],
  ])('centre id of %s', (name, id) => expect(centerIdFromName(name)).toBe(id));
});

describe('node registration', () => {
  const cfg = {
    terminal_user_id: 'term_1',
    mode: 'specialist',
    child_invite_code: 'CHILD-A',
    parent_invite_code: null,
    parent_invite_in: ' PARENT-ABCD ',
    org_type: 'education',
    workspace_preset: 'specialist',
    enabled_modules: { ipr: true },
  };
  const meta = { install_id: 'install_1', country: 'RU', region: 'R', municipality: 'M', settlement: 'S', lat: null, lng: 2, organization_label: 'Школа' };

  function recorder(answers) {
    const calls = [];
    const fetchImpl = async (url, init) => {
      calls.push({ path: new URL(url).pathname, body: JSON.parse(init.body), type: init.headers['Content-Type'] });
      const a = answers.shift();
      if (a === 'hang') return new Promise(() => {});
      return { ok: a.status < 300, status: a.status, json: async () => a.body };
    };
    return { calls, fetchImpl };
  }

  it('registers, then attaches by the incoming code', async () => {
    const r = recorder([
      { status: 200, body: { ok: true } },
      { status: 200, body: {} },
    ]);
    expect(await registerAndAttach({ terminalConfig: cfg, installId: 'install_1', meta, orgProfile: null }, r)).toBeNull();
    expect(r.calls.map((c) => c.path)).toEqual(['/api/terminal/nodes/register', '/api/terminal/federation/attach']);
    expect(r.calls[0].type).toBe('application/json; charset=utf-8');
    expect(r.calls[0].body).not.toHaveProperty('geo_lat');
    expect(r.calls[0].body.geo_lon).toBe(2);
    expect(r.calls[0].body.organization_name).toBe('Школа');
    expect(r.calls[0].body.org_snapshot).toEqual({});
    expect(r.calls[1].body).toEqual({ terminal_user_id: 'term_1', invite_code: 'PARENT-ABCD' });
  });

  it.each([
    [[{ status: 500, body: { error: 'down' } }], 'Error: down'],
    [[{ status: 502, body: null }], 'Error: HTTP 502'],
    [[{ status: 200, body: { ok: false } }], 'Error: HTTP 200'],
    [['hang'], 'Error: request timed out after 20 ms'],
  ])('answers the failure text %#', async (answers, text) => {
    const r = recorder(answers);
    expect(await registerAndAttach({ terminalConfig: cfg, installId: 'i', meta, orgProfile: null }, { ...r, timeoutMs: 20 })).toBe(text);
    expect(r.calls.map((c) => c.path)).toEqual(['/api/terminal/nodes/register']);
  });

  it.each([
    ['a manager attaches with the CHILD code it was given', { mode: 'manager', child_invite_in: 'CHILD-xy ' }, undefined, ['CHILD-xy'], 'Школа'],
    ['a blank code attaches nothing', { parent_invite_in: '   ' }, undefined, [], 'Школа'],
    ['an empty organisation name counts as given', {}, '', ['PARENT-ABCD'], ''],
    ['a given name wins over the installation label', {}, 'Лицей', ['PARENT-ABCD'], 'Лицей'],
  ])('%s', async (_, change, organizationName, codes, sentName) => {
    const r = recorder([
      { status: 200, body: { ok: true } },
      { status: 200, body: { ok: true } },
    ]);
    expect(await registerAndAttach({ terminalConfig: { ...cfg, ...change }, installId: 'i', meta, orgProfile: null, organizationName }, r)).toBeNull();
    expect(r.calls[0].body.organization_name).toBe(sentName);
    expect(r.calls.slice(1).map((c) => c.body.invite_code)).toEqual(codes);
  });

  it('describes the organisation in its snapshot', () => {
    const org = { display_name: 'Школа №1', isced_level: 2, approx_learner_count: null, org_kind: 'combined_school' };
    const body = nodeRecord({ terminalConfig: cfg, installId: 'i', meta, orgProfile: org, organizationName: 'Сеть' });
    expect(body.organization_name).toBe('Сеть');
    expect(body.isced_level).toBe(2);
    expect(body).not.toHaveProperty('approx_learner_count');
    expect(body.org_snapshot.organization_name).toBe('Школа №1');
  });
});

describe('research contribution schedule', () => {
  const now = new Date('2026-01-15T10:00:00Z');
  it('is due once per previous month', () => {
    expect(previousMonthPeriod(now).periodKey).toBe('2025-12');
    expect(isResearchUploadDue({ research_contribution_enabled: true, research_contribution_last_period_key: '2025-11' }, now)).toBe(true);
    expect(isResearchUploadDue({ research_contribution_enabled: true, research_contribution_last_period_key: '2025-12' }, now)).toBe(false);
    expect(isResearchUploadDue({ research_contribution_enabled: false }, now)).toBe(false);
  });

  it('changes nothing but the research fields of the configuration', () => {
    const cfg = {
      edition: 'intl',
      mode: 'specialist',
      job_title: 'П',
      child_invite_code: 'CHILD-A',
      enabled_modules: {},
      registry_enabled: true,
      research_contribution_last_period_key: '2025-12',
      terminal_user_id: 't',
    };
    const on = { ...researchConfigInput(cfg), ...researchConsentChanges(cfg, true, now) };
    expect(on).toMatchObject({
      registry_enabled: true,
      research_contribution_consented_at: '2026-01-15T10:00:00.000Z',
      research_contribution_consent_version: '2026-07',
      research_contribution_last_period_key: '2025-12',
    });
    expect(on).not.toHaveProperty('terminal_user_id');
    expect(researchConsentChanges(cfg, false, now)).toMatchObject({ research_contribution_consented_at: null, research_contribution_last_period_key: null });
  });
});

import { describe, expect, it } from 'vitest';
import { apiBase } from '../common/hosts.js';
import { DEMO_FLAG_KEY, approveChild, demoRole, fetchPendingChildren, fetchRollup, isDemoMode, uploadWeeklyAggregate, weeklyPeriod } from './rollup/network.js';
import { kAnonymityValue, metricSections, otherMetrics, shownRecord, suppressionNote } from './rollup/rollupView.js';
import {
  PRODUCT_WEB_ORIGIN,
  buildLocalWidgets,
  fetchRuvoWidgets,
  inlineChatSnippet,
  isLocalAddress,
  publicConsultUrl,
  sanitizeEmbedSnippet,
  sanitizeWidgets,
} from './manager/embedSnippets.js';
import { fetchLeadsCsv, fileNameFromContentDisposition } from './manager/siteWidgets.js';

const PRODUCT_HOST = new URL(PRODUCT_WEB_ORIGIN).host;
const storage = (value) => ({ getItem: (k) => (k === DEMO_FLAG_KEY ? value : null) });
const broken = {
  getItem: () => {
    throw new Error('denied');
  },
};

// A fetch that records each call and answers from a list.
function fakeFetch(...answers) {
  const calls = [];
  const fetchImpl = async (url, init) => {
    calls.push({ url, method: init.method, headers: init.headers, body: init.body === undefined ? undefined : JSON.parse(init.body) });
    const a = answers.shift() ?? { status: 200, body: { ok: true } };
    if (a.throws) throw new Error(a.throws);
    return { status: a.status ?? 200, json: async () => (a.raw !== undefined ? JSON.parse(a.raw) : a.body) };
  };
  return { calls, fetchImpl };
}

describe('demo switch', () => {
  it.each([
    ['?demo=', null, true, 'specialist'],
    ['?demo=%20TRUE%20', null, true, 'specialist'],
    ['?demo=yes', null, true, 'specialist'],
    ['?demo=authority', null, true, 'authority'],
    ['?demo=other', null, false, 'specialist'],
    ['?demo=other', 'school', true, 'school'],
    ['', 'Manager', true, 'specialist'],
    ['?demo=authority', 'school', true, 'authority'],
    ['', '', false, 'specialist'],
  ])('%j with stored %j', (search, stored, demo, role) => {
    const env = { search, storage: storage(stored) };
    expect(isDemoMode(env)).toBe(demo);
    expect(demoRole(env)).toBe(role);
  });

  it('a storage that refuses reads as no flag', () => expect(isDemoMode({ search: '', storage: broken })).toBe(false));

  it('authority gets five territories summing to 87 consultations without a request', async () => {
    const { calls, fetchImpl } = fakeFetch();
    const r = await fetchRollup('t-1', { env: { search: '?demo=authority', storage: null }, fetchImpl });
    expect(calls).toEqual([]);
    expect(r.territories.map((t) => t.key)).toEqual(['school_321', 'school_lyceum3', 'school_dialog', 'school_sosh21', 'school_internat']);
    expect(r.metrics).toMatchObject({ consultation_count: 87, reception_entries: 54, work_minutes: 5220, active_cases: 34, case_count: 41 });
  });

  it('a specialist demo role still asks the service', async () => {
    const { calls, fetchImpl } = fakeFetch({ body: { ok: true, rollup: { k_floor: 3, metrics: {} } } });
    expect(await fetchRollup('t 1/ä', { env: { search: '?demo=1', storage: null }, fetchImpl })).toEqual({ k_floor: 3, metrics: {} });
    expect(calls[0].url).toBe(`${apiBase}/api/terminal/federation/rollup?terminal_user_id=t%201%2F%C3%A4`);
  });
});

describe('federation calls', () => {
  const env = { search: '', storage: null };
  it.each([
    [{ status: 200, body: { ok: false } }, 'HTTP 200'],
    [{ status: 404, body: { error: 'node_not_found' } }, 'node_not_found'],
    [{ status: 500, raw: 'not json' }, 'HTTP 500'],
  ])('a refusal %j fails with %s', async (answer, message) => {
    const { fetchImpl } = fakeFetch(answer);
    await expect(fetchRollup('t', { env, fetchImpl })).rejects.toThrow(message);
  });

  it('no rollup and no pending list read as nothing', async () => {
    const { fetchImpl } = fakeFetch({ body: { ok: true } }, { body: { ok: true } });
    expect(await fetchRollup('t', { env, fetchImpl })).toBe(null);
    expect(await fetchPendingChildren('t', { fetchImpl })).toEqual([]);
  });

  it('approval and the weekly upload post their bodies in order, the week being seven days', async () => {
    const { calls, fetchImpl } = fakeFetch();
    await approveChild('p', 'c', { fetchImpl });
    const week = weeklyPeriod(new Date('2025-03-02T23:30:00Z'));
    expect(week).toEqual({ periodStart: '2025-02-24', periodEnd: '2025-03-02' });
    await uploadWeeklyAggregate('t', { case_count: 1 }, week, { fetchImpl });
    expect(calls.map((c) => [c.url.slice(apiBase.length), JSON.stringify(c.body)])).toEqual([
      ['/api/terminal/federation/approve', '{"parent_terminal_user_id":"p","child_terminal_user_id":"c"}'],
      ['/api/terminal/aggregate', '{"terminal_user_id":"t","period_start":"2025-02-24","period_end":"2025-03-02","metrics":{"case_count":1}}'],
    ]);
  });
});

describe('rollup view', () => {
  const rollup = {
    contributing_nodes: 2,
    suppressed: true,
    k_floor: 5,
    metrics: { consultation_count: 3, work_minutes: null, case_count: 0, brand_new: null },
    territories: [{ key: 'a', suppressed: false, k_floor: 3, metrics: { ipr_count: 1 } }],
  };
  it('picks the territory or the whole rollup', () => {
    expect(shownRecord(rollup, 'all')).toBe(rollup);
    expect(shownRecord(rollup, 'a')).toBe(rollup.territories[0]);
    expect(shownRecord(rollup, 'gone')).toBe(rollup);
    expect(shownRecord({ metrics: {} }, 'a')).toEqual({ metrics: {} });
  });
  it('groups leave out null values and empty groups, other keys listed with null', () => {
    expect(metricSections(rollup.metrics, false)).toEqual([
      { title: 'Universal Prevention', rows: [{ key: 'consultation_count', label: 'Consultations (total)', value: '3' }] },
      { title: 'Indicated Prevention', rows: [{ key: 'case_count', label: 'Cases', value: '0' }] },
    ]);
    expect(metricSections(rollup.metrics, true)[0].title).toBe('Operational load (Consultations)');
    expect(otherMetrics(rollup.metrics)).toEqual([{ key: 'brand_new', label: 'brand_new', value: 'null' }]);
  });
  it('the k-anonymity line', () => {
    expect(kAnonymityValue(rollup)).toBe('< 5');
    expect(kAnonymityValue(rollup.territories[0])).toBe('OK');
    expect(suppressionNote(rollup, { commercial: true, territorial: true })).toBe(
      'Some metrics are hidden: few connected branches for safe publication of aggregates.',
    );
    expect(suppressionNote(rollup.territories[0], {})).toBe(null);
  });
});

describe('embed snippets', () => {
  it.each([
    ['http://127.0.0.1:47831/api/inbox', true],
    ['HTTPS://LOCALHOST/x', true],
    ['https://crm.example/localhost-hook', true],
    ['http://192.168.1.5/hook', true],
    ['https://10.0.0.1/hook', true],
    ['http://172.16.0.1/hook', false],
    ['192.168.1.5/hook', false],
    ['', false],
  ])('%j local: %s', (address, local) => expect(isLocalAddress(address)).toBe(local));

  it.each([
    [`${PRODUCT_WEB_ORIGIN}/ruvo/`, ''],
    [`${PRODUCT_WEB_ORIGIN.toUpperCase()}/RUVO/SETUP`, ''],
    [`${PRODUCT_WEB_ORIGIN}/ruvo?x=1`, `${PRODUCT_WEB_ORIGIN}/ruvo?x=1`],
    ['  https://book.example/Me  ', 'https://book.example/Me'],
    [`http://${PRODUCT_HOST}/ruvo/setup//`, ''],
    [`https://www.example/go/${PRODUCT_HOST}/ruvo`, ''],
    [`https://my${PRODUCT_HOST}/ruvo`, `https://my${PRODUCT_HOST}/ruvo`],
    ['/ruvo', '/ruvo'],
  ])('booking address %j kept as %j', (address, kept) => expect(publicConsultUrl(address)).toBe(kept));

  const head = `<script src="${PRODUCT_WEB_ORIGIN}/ruvo/embed/loader.js" defer`;
  it('the local chat snippet: attribute order, escaping, and no local sink', () => {
    const w = buildLocalWidgets({
      organizationName: 'ООО "Ромашка" <&>',
      centerId: ' romashka ',
      setupToken: 'tok',
      leadSinkUrl: 'http://127.0.0.1:47831/api/inbox',
      isSchool: true,
    });
    expect(w.embed_snippet).toBe(
      [
        head,
        `  data-embed-base="${PRODUCT_WEB_ORIGIN}/ruvo/embed"`,
        `  data-api-base="${apiBase}"`,
        '  data-app-id="ruvo"',
        '  data-source="school_embed"',
        '  data-center-id="romashka"',
        '  data-brand="ООО &quot;Ромашка&quot; &lt;&amp;&gt;"',
        '  data-locale="ru"></script>',
      ].join('\n'),
    );
    expect(w.lead_sink_url).toBe('');
    expect(w.iconostasis_columns).toBe('3');
    expect(w.iconostasis_embed_snippet.split('\n').slice(-1)[0]).toBe('  data-columns="3"></script>');
    expect(w.registration_embed_snippet.split('\n').map((l) => l.trim().split('=')[0])).toEqual([
      '<script src',
      'data-embed-base',
      'data-widget',
      'data-api-base',
      'data-center-id',
      'data-setup-token',
      'data-brand',
      'data-locale',
      'data-taxonomy-domain',
    ]);
  });

  // Settings that try to leave their attribute or the script element.
  const hostile = {
    organizationName: ' Центр "x" onload="alert(1)" ',
    centerId: 'c"></script><script>alert(1)</script>',
    setupToken: 'tok&amp;"<',
    consultBookingUrl: 'https://book.example/?a=1&b="2"',
    leadSinkUrl: 'https://hook.example/<x>',
    iconostasisColumns: 4,
  };
  const centre = 'c&quot;&gt;&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;';
  const brand = 'Центр &quot;x&quot; onload=&quot;alert(1)&quot;';
  it.each([
    [
      'embed_snippet',
      [
        `  data-embed-base="${PRODUCT_WEB_ORIGIN}/ruvo/embed"`,
        `  data-api-base="${apiBase}"`,
        '  data-app-id="ruvo"',
        '  data-source="center_embed"',
        `  data-center-id="${centre}"`,
        `  data-brand="${brand}"`,
        '  data-consult-url="https://book.example/?a=1&amp;b=&quot;2&quot;"',
        '  data-lead-sink="https://hook.example/&lt;x&gt;"',
        '  data-locale="ru"></script>',
      ],
    ],
    [
      'registration_embed_snippet',
      [
        `  data-embed-base="${PRODUCT_WEB_ORIGIN}/ruvo/embed"`,
        '  data-widget="register"',
        `  data-api-base="${apiBase}"`,
        `  data-center-id="${centre}"`,
        '  data-setup-token="tok&amp;amp;&quot;&lt;"',
        `  data-brand="${brand}"`,
        '  data-locale="ru"',
        '  data-taxonomy-domain="ruvo_relationships"></script>',
      ],
    ],
    [
      'iconostasis_embed_snippet',
      [
        `  data-embed-base="${PRODUCT_WEB_ORIGIN}/ruvo/embed"`,
        '  data-widget="roster"',
        `  data-api-base="${apiBase}"`,
        `  data-center-id="${centre}"`,
        `  data-brand="${brand}"`,
        '  data-locale="ru"',
        '  data-columns="4"></script>',
      ],
    ],
  ])('the local %s byte for byte, every setting kept inside its attribute', (key, attributeLines) => {
    const snippet = buildLocalWidgets(hostile)[key];
    expect(snippet).toBe([head, ...attributeLines].join('\n'));
    expect(snippet.match(/<\/?script/g)).toEqual(['<script', '</script']);
    expect(snippet.match(/"/g).length % 2).toBe(0);
  });

  it('with a booking address and a public sink the chat has ten lines', () => {
    const w = buildLocalWidgets({ consultBookingUrl: 'https://book.example', leadSinkUrl: 'https://hook.example/exec', iconostasisColumns: 6 });
    const lines = w.embed_snippet.split('\n');
    expect(lines).toHaveLength(10);
    expect(lines.slice(7, 10)).toEqual([
      '  data-consult-url="https://book.example"',
      '  data-lead-sink="https://hook.example/exec"',
      '  data-locale="ru"></script>',
    ]);
    expect(lines[6]).toBe('  data-brand="Центр"');
    expect(w.iconostasis_columns).toBe('6');
    expect(inlineChatSnippet(w.embed_snippet).split('\n').slice(-2)).toEqual(['  data-inline="true"', '  data-locale="ru"></script>']);
  });

  it('cleans a remote chat snippet and a local viewer address', () => {
    const remote = `<script src="x"\n  data-lead-sink="http://LOCALHOST:47831/api/inbox"\n  data-consult-url="${PRODUCT_WEB_ORIGIN}/ruvo"\n  data-locale="ru"></script>`;
    expect(sanitizeEmbedSnippet(remote)).toBe('<script src="x"\n  data-locale="ru"></script>');
    expect(sanitizeEmbedSnippet('<s\n    DATA-CONSULT-URL="https://b.example"></s>')).toBe('<s  data-consult-url="https://b.example"></s>');
    const w = sanitizeWidgets({
      embed_snippet: 'a',
      inbox_viewer_url: ' http://127.0.0.1:47831/inbox ',
      inbox_viewer_embed_snippet: 'v',
      registration_embed_snippet: 'r',
      extra: 1,
    });
    expect(w).toMatchObject({ inbox_viewer_url: '', inbox_viewer_embed_snippet: '', registration_embed_snippet: 'r', extra: 1, lead_sink_url: '' });
  });

  it('asks the service with the documented body, and falls back to local snippets', async () => {
    const warnings = [];
    const warn = (...a) => warnings.push(a[0]);
    const { calls, fetchImpl } = fakeFetch({ body: { ok: true, widgets: { embed_snippet: 'remote' } } }, { body: { ok: false } }, { throws: 'offline' });
    const params = { organizationName: 'Ц', centerId: 'c', setupToken: 't', leadSinkUrl: ' http://localhost/x ', isSchool: false };
    expect((await fetchRuvoWidgets(params, { fetchImpl, warn })).embed_snippet).toBe('remote');
    expect((await fetchRuvoWidgets(params, { fetchImpl, warn })).embed_snippet).toContain('data-center-id="c"');
    expect((await fetchRuvoWidgets(params, { fetchImpl, warn })).embed_snippet).toContain('data-center-id="c"');
    expect(warnings).toEqual(['fetchRuvoWidgets network call failed, falling back to local widget generator:']);
    expect(calls[0].headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.stringify(calls[0].body)).toBe(
      '{"organization_name":"Ц","center_id":"c","setup_token":"t","lead_sink_url":"","iconostasis_columns":3,"inbox_viewer_url":"","is_school":false,"consult_booking_url":"","school_privacy_mode":"hybrid"}',
    );
  });
});

describe('leads download', () => {
  // A fetch answering one reply: status, body text, Content-Disposition.
  function exportFetch(status, text, disposition) {
    const calls = [];
    const fetchImpl = async (url, init) => {
      calls.push({ url, init });
      return {
        status,
        text: async () => text,
        arrayBuffer: async () => new TextEncoder().encode(text).buffer,
        headers: { get: (name) => (name.toLowerCase() === 'content-disposition' ? (disposition ?? null) : null) },
      };
    };
    return { calls, fetchImpl };
  }
  const TOKEN = 'A'.repeat(16);

  it('asks with the centre and the token in this order, no body and no headers', async () => {
    const f = exportFetch(200, 'a;b\n1;2\n', 'attachment; filename="leads 2026.csv"');
    const got = await fetchLeadsCsv(' ooo-romashka ', ` ${TOKEN} `, 'leads-ooo-romashka.csv', f);
    expect(f.calls).toEqual([
      {
        url: `${apiBase}/api/terminal/ruvo/leads/export?center_id=ooo-romashka&setup_token=${TOKEN}`,
        init: { method: 'GET', headers: {}, signal: expect.any(AbortSignal) },
      },
    ]);
    expect(new TextDecoder().decode(got.bytes)).toBe('a;b\n1;2\n');
    expect(got.fileName).toBe('leads 2026.csv');
  });

  it('gives up when the service does not answer within the time limit', async () => {
    const calls = [];
    const fetchImpl = (url, init) => {
      calls.push(url);
      return new Promise((_, reject) => init.signal.addEventListener('abort', () => reject(new Error('aborted'))));
    };
    await expect(fetchLeadsCsv('c', TOKEN, 'f.csv', { fetchImpl, timeoutMs: 20 })).rejects.toMatchObject({ kind: 'timeout' });
    expect(calls).toHaveLength(1);
  });

  it.each([
    ['a token shorter than 16', ['c', 'short'], null, 'center_id_and_setup_token_required'],
    ['a blank centre', ['  ', TOKEN], null, 'center_id_and_setup_token_required'],
    ['an empty body', ['c', TOKEN], [200, ''], 'no_leads_yet'],
    ['a refusal without JSON', ['c', TOKEN], [404, '<html>'], 'export_failed_404'],
    ['a refusal with its own code', ['c', TOKEN], [403, '{"ok":false,"error":"bad_token"}'], 'bad_token'],
    ['a refusal with an empty code', ['c', TOKEN], [500, '{"error":""}'], 'export_failed_500'],
  ])('%s fails with its code', async (_, [centre, token], reply, code) => {
    const f = exportFetch(...(reply ?? [200, 'x']));
    await expect(fetchLeadsCsv(centre, token, 'f.csv', f)).rejects.toThrow(code);
    if (!reply) expect(f.calls).toEqual([]);
  });

  it.each([
    ['attachment; filename="a.csv"', 'a.csv'],
    ['attachment; FILENAME=b.csv; size=3', 'b.csv'],
    ['attachment; filename=" spaced.csv "', 'spaced.csv'],
    ['attachment; filename=""', 'fallback.csv'],
    ['inline', 'fallback.csv'],
    [null, 'fallback.csv'],
  ])('Content-Disposition %j names the file %j', (header, name) => expect(fileNameFromContentDisposition(header, 'fallback.csv')).toBe(name));
});

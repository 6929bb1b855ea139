// The inbox panel's 30-second refresh against the real dispatcher and the
// real inbox server: 200 leads posted over HTTP, 5,000 cases of 20 KB
// artifacts, 20 of the listed leads turned into cards by the panel's own
// code. Run by hand after `make bench` (for build/bench/seed_cases), inside a
// private network namespace so port 47831 is free:
//
//   unshare -rn bash -c 'ip link set lo up && node bench/page/inbox_refresh_bench.mjs [build-dir]'
//
// The page's command bridge is a pipe to the headless tool (kovrel-invoke)
// on a fresh profile in a temporary data folder; local storage is a map.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { installDispatcherBridge } from './dispatcherBridge.mjs';
import { limited } from './pageBench.mjs';

const buildDir = path.resolve(process.argv[2] ?? process.env.KOVREL_BUILD_DIR ?? 'build');
const CASES = 5000;
const LEADS = 200;
const CARDS = 20;
const PASSWORD = 'bench-password-123';
const INBOX = 'http://127.0.0.1:47831';

const bridge = installDispatcherBridge(buildDir, 'kovrel-inbox-bench-');
const store = new Map();
globalThis.localStorage = {
  getItem: (k) => (store.has(k) ? store.get(k) : null),
  setItem: (k, v) => store.set(k, String(v)),
  removeItem: (k) => store.delete(k),
};

const { invoke } = await import('../../web/common/invoke.js');
const { loadCaseArtifacts } = await import('../../web/common/cases/artifactsStore.js');
const { listCaseSummaries } = await import('../../web/common/cases/caseRecords.js');
const { inboxServerStatus, listInboxLeads } = await import('../../web/common/cases/consultation/api.js');
const { LEAD_CASE_MAP_KEY, findCasesForLeads, rememberLeadCase } = await import('../../web/cases/reception/leadCases.js');
const { caseListSource, createCaseFromLead } = await import('../../web/cases/inbox/inboxLogic.js');

function run(cmd, args) {
  return new Promise((resolve, reject) => {
    const p = spawn(cmd, args, { env: bridge.env, stdio: ['ignore', 'inherit', 'inherit'] });
    p.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${cmd} failed (${code})`))));
    p.on('error', reject);
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// One refresh of the panel: server status and leads together, then the cases
// of the listed leads, with the panel's case list (listCases: {fresh} → rows).
// Counts the artifacts reads it made.
async function refresh(scanned, listCases, fresh = true) {
  let reads = 0;
  const loadArtifacts = (id) => {
    reads += 1;
    return loadCaseArtifacts(id);
  };
  const t0 = performance.now();
  const [, leads] = await Promise.all([inboxServerStatus(), listInboxLeads(null)]);
  const { cases } = await findCasesForLeads(
    leads.map((l) => l.id),
    { listCases: () => listCases({ fresh }), loadArtifacts, scanned },
  );
  return { ms: performance.now() - t0, reads, listed: leads.length, found: Object.keys(cases).length };
}

async function times(n, fn) {
  const out = [];
  for (let i = 0; i < n; i += 1) out.push(await limited(`refresh ${i + 1}`, fn));
  return {
    ms: median(out.map((r) => r.ms)),
    min: Math.min(...out.map((r) => r.ms)),
    reads: out.map((r) => r.reads),
    listed: out[0].listed,
    found: out[0].found,
  };
}

try {
  const profile = await invoke('db_create_profile', { displayName: 'Bench' });
  const slug = typeof profile === 'string' ? profile : profile.slug;
  await limited('seed', () => run(path.join(buildDir, 'bench', 'seed_cases'), [slug, PASSWORD, String(CASES)]), 600_000);
  await invoke('db_unlock_profile', { profileSlug: slug, password: PASSWORD });
  const status = await invoke('inbox_server_status');
  if (!status.running) throw new Error('the inbox server is not running (port 47831 taken? run inside unshare -rn)');
  for (let i = 0; i < LEADS; i += 1) {
    const res = await fetch(`${INBOX}/api/inbox`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        name: `Клиент ${i}`,
        contact: `client${i}@example.ru`,
        center_id: 'bench',
        intake_summary: { summary_bullets: [`Запрос ${i}`], taxonomy_codes: { problem_keys: ['DEV_EMO'] } },
        history: 'Чат на сайте',
      }),
    });
    if (res.status !== 200) throw new Error(`lead ${i}: HTTP ${res.status}`);
  }
  const listed = await listInboxLeads(null);
  for (const lead of listed.slice(0, CARDS)) {
    const made = await createCaseFromLead(lead, true);
    rememberLeadCase(lead.id, made.caseId);
  }

  // A panel open for a while: its first refresh read the cases once; its
  // polls reuse the case list (every tenth reads it afresh).
  const warm = new Set();
  const source = caseListSource(listCaseSummaries);
  const first = await refresh(warm, source);
  const steady = await times(9, () => refresh(warm, source, false));
  const freshList = await times(5, () => refresh(warm, source, true));
  const listOnly = await times(5, async () => {
    const t0 = performance.now();
    await listCaseSummaries();
    return { ms: performance.now() - t0, reads: 0, listed: 0, found: 0 };
  });
  // A panel opened anew: the map is current for the cards, but 30 listed
  // leads have none, so its first refresh reads the cases once.
  const fresh = await times(3, () => refresh(new Set(), caseListSource(listCaseSummaries)));
  // The map lost (storage cleared): rebuilt from the cases' marks.
  const rebuilt = await times(3, async () => {
    store.delete(LEAD_CASE_MAP_KEY);
    return refresh(new Set(), caseListSource(listCaseSummaries));
  });

  const line = (label, r) =>
    console.log(
      `${label}: ${r.ms.toFixed(1)} ms (min ${r.min.toFixed(1)}), artifacts reads ${r.reads.join('/')}, ${r.listed} leads listed, ${r.found} with a card`,
    );
  console.log(`${CASES + CARDS} cases, ${LEADS} leads (the newest 50 listed), ${CARDS} cards made from leads`);
  console.log(`first refresh of a panel: ${first.ms.toFixed(1)} ms, artifacts reads ${first.reads}`);
  line('30-second poll, lead map current (panel open, case list reused)', steady);
  line('refresh with the case list read afresh (every tenth poll, "Обновить", a new or opened card)', freshList);
  console.log(`the case list alone (db_list_case_summaries, ${CASES + CARDS} cases): ${listOnly.ms.toFixed(1)} ms`);
  line('first refresh of a newly opened panel, map current, 30 listed leads without a card', fresh);
  line('refresh with the lead map lost (rebuilt from the marks)', rebuilt);
} finally {
  await bridge.close();
}

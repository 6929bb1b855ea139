#!/usr/bin/env node
// The consultation journal in headless Chromium through the real bridge
// (kovrel-e2e-server, loopback only), and the specialist dashboard over the
// same visits:
//
//   node bench/page/consultation_journal_page.mjs [CLIENTS] [VISITS]   (default 2000 50)
//
// The visit records are written by the page's own note writer
// (serializeSessionNote), one in five with an elevated risk level; the
// profile is filled in one transaction by build/bench/seed_consultations,
// which then times db_dashboard_l1 against a full scan of the work log.
// Measured in the page: from the click on "Консультации" to the first page
// of 20 clients shown (5 openings), and from the click on a client to its
// visit strip with every visit and the latest visit opened in the form (3
// openings), and the list's one command alone. Medians are printed and written to
// test-results/bench/consultation_journal_page.json. Needs `make bench` and
// the built page in dist/.
import fs from 'node:fs/promises';
import path from 'node:path';
import {
  PASSWORD,
  benchPage,
  invoker,
  launchBrowser,
  limited,
  median,
  openWorkspace,
  runSeedTool,
  seedProfile,
  startServer,
  writeResult,
} from './pageBench.mjs';

globalThis.window = { location: { search: '?edition=ru' } };
const { serializeSessionNote, RISK_LEVELS } = await import('../../web/common/cases/consultation/sessionNote.js');

const [CLIENTS = 2000, VISITS = 50] = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);

// 997 different visit records of about 1.5 KB (a prime, so clients differ).
function visitNotes() {
  const text = (seed, words) =>
    Array.from(
      { length: words },
      (_, i) => ['тревога', 'сон', 'школа', 'друзья', 'семья', 'контрольная', 'дыхание', 'договорённость'][(seed + i * 7) % 8],
    ).join(' ');
  return Array.from({ length: 997 }, (_, k) =>
    serializeSessionNote({
      progress: {
        templatePreset: 'dap',
        goal: text(k, 12),
        observations: text(k + 1, 60),
        intervention: text(k + 2, 40),
        assessmentResponse: text(k + 3, 30),
        plan: text(k + 4, 20),
        modality: 'individual',
        riskLevel: k % 5 === 0 ? RISK_LEVELS[2 + (k % 3)] : RISK_LEVELS[k % 2],
      },
      artifacts: k % 10 === 0 ? { plan_text: text(k, 80), report_text: '' } : {},
      visitDate: `2026-0${1 + (k % 9)}-1${k % 10}`,
      sessionTags: {
        themes: { catalog: ['PSY_ANXIETY'], custom: [] },
        formats: { catalog: [], custom: [] },
        methods: { catalog: [], custom: [] },
        techniques: { catalog: [], custom: [] },
      },
    }),
  );
}

async function seed(invoke, dataDir) {
  const slug = await seedProfile(invoke);
  const notesFile = path.join(dataDir, 'notes.jsonl');
  await fs.writeFile(notesFile, `${visitNotes().join('\n')}\n`);
  const out = await runSeedTool('seed_consultations', [slug, PASSWORD, String(CLIENTS), String(VISITS), notesFile, '--dashboard'], dataDir);
  const figure = (name) => Number(out.match(new RegExp(`${name} ([0-9.]+)`))?.[1]);
  return {
    scan_min_ms: figure('scan_min_ms'),
    scan_median_ms: figure('scan_median_ms'),
    dashboard_min_ms: figure('dashboard_min_ms'),
    dashboard_median_ms: figure('dashboard_median_ms'),
    ratio_of_minima: figure('ratio_of_minima'),
    ratio_of_medians: figure('ratio_of_medians'),
    dashboard: JSON.parse(out.match(/dashboard (\{.*\})/)?.[1] ?? 'null'),
  };
}

async function measure(page, baseURL) {
  const rail = await openWorkspace(page, baseURL);
  const rows = page.locator('.consultation-client-rows .case-row');
  const listMs = [];
  const caseMs = [];
  const calls = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.postDataJSON()?.cmd);
  });
  let listCalls = [];
  let caseCalls = [];
  for (let k = 0; k < 5; k += 1) {
    await rail.getByRole('button', { name: 'Академия' }).click();
    await page.waitForTimeout(200);
    calls.length = 0;
    const t0 = Date.now();
    await rail.getByRole('button', { name: 'Консультации' }).click();
    await rows.nth(19).waitFor({ timeout: 120_000 });
    listMs.push(Date.now() - t0);
    listCalls = [...calls];
  }
  for (let k = 0; k < 3; k += 1) {
    calls.length = 0;
    const t0 = Date.now();
    await rows.nth(k * 7).click();
    await page.locator(`.visit-tile >> nth=${VISITS}`).waitFor({ timeout: 120_000 });
    await page.getByRole('heading', { name: 'Карточка визита' }).waitFor({ timeout: 120_000 });
    caseMs.push(Date.now() - t0);
    caseCalls = [...calls];
    await page.getByRole('button', { name: '← К списку' }).click();
    await rows.nth(19).waitFor({ timeout: 120_000 });
  }
  return { listMs, caseMs, listCalls, caseCalls };
}

async function main() {
  const browser = await launchBrowser();
  const server = await startServer();
  let result;
  try {
    const t0 = Date.now();
    const dashboard = await limited('seed', () => seed(invoker(server.baseURL), server.dataDir), 600_000);
    const seeded = Date.now() - t0;
    const { context, page } = await benchPage(browser);
    const m = await limited('the journal in the page', () => measure(page, server.baseURL), 900_000);
    await context.close();
    // The list's one command alone, over the same bridge, as its floor.
    const invoke = invoker(server.baseURL);
    const commandMs = [];
    for (let k = 0; k < 5; k += 1) {
      const t = Date.now();
      await limited('the list command', () => invoke('db_list_case_summaries'));
      commandMs.push(Date.now() - t);
    }
    result = {
      clients: CLIENTS,
      visits_per_client: VISITS,
      list_open_ms: median(m.listMs),
      list_command_ms: median(commandMs),
      case_open_ms: median(m.caseMs),
      list_runs: m.listMs,
      case_runs: m.caseMs,
      list_commands: m.listCalls,
      case_commands: m.caseCalls,
      seed_and_dashboard_ms: seeded,
      ...dashboard,
    };
    console.log(JSON.stringify(result));
  } finally {
    await server.stop();
    await browser.close();
  }
  await writeResult('consultation_journal_page.json', result);
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

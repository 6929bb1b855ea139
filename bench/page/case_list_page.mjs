#!/usr/bin/env node
// The case list and the new-case save in headless Chromium through the real
// bridge (kovrel-e2e-server, loopback only), at several profile sizes:
//
//   node bench/page/case_list_page.mjs [SIZES…]     (default 200 2000 10000)
//
// Each profile holds SIZE cases with 20 KB artifacts: half situations (the
// rows of the list), half participant cards (what the new case's participant
// links are matched against). Measured from the click to the rows shown (the
// list, 5 openings) and from "Создать дело" to the case view (3 saves);
// medians are printed and written to test-results/bench/case_list_page.json.
// Needs `make bench` (for build/bench/seed_cases) and the built page in dist/.
import { PASSWORD, benchPage, invoker, launchBrowser, median, openWorkspace, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const SIZES = sizes.length ? sizes : [200, 2000, 10000];

// The profile and its records through the commands, then the cases in one
// transaction by bench/seed_cases (one command per case would take minutes:
// each commits on its own).
async function seed(invoke, n, dataDir) {
  const slug = await seedProfile(invoke);
  await runSeedTool('seed_cases', [slug, PASSWORD, String(n)], dataDir);
}

// Buttons and headings by the text they hold, as the role queries matched
// their names: a role query computes the accessible tree of the whole page,
// which with thousands of rows takes longer than its time limit.
const button = (scope, text) => scope.locator('button', { hasText: text });
const heading = (scope, text) => scope.locator(':is(h1, h2, h3, h4, h5, h6)', { hasText: text });

async function measure(page, baseURL, n) {
  const rail = await openWorkspace(page, baseURL);
  const rows = page.locator('.case-row');
  const listMs = [];
  const calls = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.postDataJSON()?.cmd);
  });
  let listCalls = [];
  for (let k = 0; k < 5; k += 1) {
    // Away to a section that calls no command, so nothing queues before the list.
    await button(rail, 'Академия').click();
    await page.waitForTimeout(200);
    calls.length = 0;
    const t0 = Date.now();
    await button(rail, 'Кейсы').click();
    await page.locator(`.case-row >> nth=${n / 2 - 1}`).waitFor({ timeout: 120_000 });
    listMs.push(Date.now() - t0);
    listCalls = [...calls];
  }
  const saveMs = [];
  let saveCalls = [];
  for (let k = 0; k < 3; k += 1) {
    await button(page, '+ Новый кейс').click();
    await page.getByLabel('Название дела').fill(`Новый ${k}`);
    await button(page, '+ Участник').click();
    await page.getByLabel('ФИО / имя').fill('Карточка 3');
    await page.getByPlaceholder('Кратко: что произошло, кто вовлечён, что уже сделано…').fill('Контекст, тел. 8 916 123 45 67');
    calls.length = 0;
    const t0 = Date.now();
    await button(page, 'Создать дело').click();
    await heading(page, `Новый ${k}`).waitFor({ timeout: 120_000 });
    saveMs.push(Date.now() - t0);
    saveCalls = [...calls];
    await button(page, '← К списку').click();
    await rows.first().waitFor();
  }
  return { listMs, saveMs, rows: await rows.count(), listCalls, saveCalls };
}

async function main() {
  const browser = await launchBrowser();
  const results = [];
  try {
    for (const n of SIZES) {
      const server = await startServer();
      try {
        const t0 = Date.now();
        await seed(invoker(server.baseURL), n, server.dataDir);
        const seeded = Date.now() - t0;
        const { context, page } = await benchPage(browser);
        const m = await measure(page, server.baseURL, n);
        await context.close();
        const r = {
          cases: n, rows: m.rows, list_open_ms: median(m.listMs), new_case_save_ms: median(m.saveMs),
          list_runs: m.listMs, save_runs: m.saveMs, list_commands: m.listCalls, save_commands: m.saveCalls, seed_ms: seeded,
        };
        results.push(r);
        console.log(JSON.stringify(r));
      } finally {
        await server.stop();
      }
    }
  } finally {
    await browser.close();
  }
  await writeResult('case_list_page.json', results);
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

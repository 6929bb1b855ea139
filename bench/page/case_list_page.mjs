#!/usr/bin/env node
// The case list and the new-case save in headless Chromium through the real
// bridge (kovrel-e2e-server, loopback only), at several profile sizes:
//
//   node bench/page/case_list_page.mjs [SIZES…]     (default 200 2000 10000)
//
// Each profile holds SIZE cases with 20 KB artifacts: half situations (the
// rows of the list), half participant cards (what the new case's participant
// links are matched against). Measured from the click to the rows shown (the
// list, 5 openings) and from "Создать дело" to the case view (3 saves),
// the save against its floor: the insert and the first artifacts merge of a
// like case sent by node (3 runs);
// medians are printed and written to test-results/bench/case_list_page.json.
// Needs `make bench` (for build/bench/seed_cases) and the built page in dist/.
import {
  PASSWORD,
  STEP_LIMIT_MS,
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

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const SIZES = sizes.length ? sizes : [200, 2000, 10000];

// The profile and its records through the commands, then the cases in one
// transaction by bench/seed_cases (one command per case would take minutes:
// each commits on its own).
async function seed(invoke, n, dataDir) {
  const slug = await seedProfile(invoke);
  await runSeedTool('seed_cases', [slug, PASSWORD, String(n)], dataDir);
}

// The commands a save cannot do without, from node: the case with its
// participant inserted, then its first artifacts written.
async function saveFloor(invoke, k) {
  const caseId = `floor-${k}`;
  const t0 = Date.now();
  await invoke('db_insert_case', {
    caseId,
    taxonomyPassportJson:
      '{"x_stage":"X1_Intake","y_level":"Y1_Normal","m_modality":[],"executor_role":"psychologist","org_scale":"Individual","topic_tags":[]}',
    notesSanitized: 'Контекст, тел. [Телефон]',
    aliases: [{ alias_id: `${caseId}-a`, role: 'student', role_no: 1, real_name: 'Карточка 3' }],
  });
  const artifacts = {
    record_kind: 'situation',
    situation_title: `Пол ${k}`,
    situation_kind: 'conflict_bullying',
    participant_links: [{ alias_id: `${caseId}-a`, role: 'student', role_no: 1 }],
  };
  await invoke('db_update_case_artifacts', { caseId, payload: { case_artifacts_json: JSON.stringify(artifacts) } });
  return Date.now() - t0;
}

// Buttons by the text they hold, as the role queries matched their names: a
// role query computes the accessible tree of the whole page, which with
// thousands of rows takes longer than its time limit.
const button = (scope, text) => scope.locator('button', { hasText: text });

async function measure(page, baseURL, n) {
  const rail = await openWorkspace(page, baseURL);
  const rows = page.locator('.case-row');
  const listMs = [];
  const calls = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.postDataJSON()?.cmd);
  });
  if (process.env.KOVREL_BENCH_TRACE) {
    page.on('requestfinished', (r) => {
      if (!r.url().endsWith('/__invoke')) return;
      const t = r.timing();
      console.error(r.postDataJSON()?.cmd, Math.round(t.responseEnd), 'ms at', Math.round(t.startTime % 100000));
    });
  }
  let listCalls = [];
  for (let k = 0; k < 5; k += 1) {
    // Away to a section that calls no command, so nothing queues before the list.
    await button(rail, 'Академия').click();
    await page.waitForTimeout(200);
    calls.length = 0;
    const t0 = Date.now();
    await button(rail, 'Кейсы').click();
    // The list draws the rows in view; all of them are in it when its rows
    // say so (aria-setsize).
    await page
      .locator(`.case-rows > li[aria-setsize="${n / 2}"] .case-row`)
      .first()
      .waitFor({ timeout: STEP_LIMIT_MS });
    listMs.push(Date.now() - t0);
    listCalls = [...calls];
  }
  const saveMs = [];
  const pageSaveMs = [];
  let saveCalls = [];
  for (let k = 0; k < 3; k += 1) {
    await button(page, '+ Новый кейс').click();
    await page.getByLabel('Название дела').fill(`Новый ${k}`);
    await button(page, '+ Участник').click();
    await page.getByLabel('ФИО / имя').fill('Карточка 3');
    await page.getByPlaceholder('Кратко: что произошло, кто вовлечён, что уже сделано…').fill('Контекст, тел. 8 916 123 45 67');
    calls.length = 0;
    if (process.env.KOVREL_BENCH_TRACE) {
      await page.evaluate(() => {
        window.__long = [];
        new PerformanceObserver((l) => l.getEntries().forEach((e) => window.__long.push([Math.round(e.startTime % 100000), Math.round(e.duration)]))).observe({
          type: 'longtask',
        });
      });
    }
    const cdp = process.env.KOVREL_BENCH_PROFILE ? await page.context().newCDPSession(page) : null;
    if (cdp) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.start');
    }
    // The page's own clock: the click event to the case view's heading in
    // the document, and to the frame after it.
    await page.evaluate((title) => {
      window.__saved = new Promise((resolve) => {
        const submit = [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Создать дело'));
        submit.addEventListener(
          'click',
          () => {
            const t0 = performance.now();
            const seen = new MutationObserver(() => {
              if (![...document.querySelectorAll('h1, h2, h3, h4, h5, h6')].some((h) => h.textContent.includes(title))) return;
              seen.disconnect();
              const shown = performance.now() - t0;
              requestAnimationFrame(() => setTimeout(() => resolve({ shown, painted: performance.now() - t0 }), 0));
            });
            seen.observe(document.body, { subtree: true, childList: true, characterData: true });
          },
          { capture: true, once: true },
        );
      });
    }, `Новый ${k}`);
    const t0 = Date.now();
    await limited('save', async () => {
      await button(page, 'Создать дело').click();
      // Looked for at every frame (the driver's own polling backs off to
      // 100 ms and more between looks).
      await page.waitForFunction((title) => [...document.querySelectorAll('h1, h2, h3, h4, h5, h6')].some((h) => h.textContent.includes(title)), `Новый ${k}`, {
        polling: 'raf',
        timeout: STEP_LIMIT_MS,
      });
    });
    saveMs.push(Date.now() - t0);
    pageSaveMs.push(await limited('the page clock', () => page.evaluate(() => window.__saved)));
    if (cdp) {
      const { profile } = await cdp.send('Profiler.stop');
      const self = new Map();
      const dt = profile.timeDeltas;
      const byId = new Map(profile.nodes.map((n) => [n.id, n]));
      profile.samples.forEach((id, i) => {
        const f = byId.get(id).callFrame;
        const key = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
        self.set(key, (self.get(key) ?? 0) + (dt[i] ?? 0) / 1000);
      });
      console.error(
        [...self.entries()]
          .sort((a, b) => b[1] - a[1])
          .slice(0, 15)
          .map(([k, v]) => `${Math.round(v)} ms ${k}`)
          .join('\n'),
      );
    }
    if (process.env.KOVREL_BENCH_TRACE) console.error('long tasks', JSON.stringify(await page.evaluate(() => window.__long)));
    saveCalls = [...calls];
    await button(page, '← К списку').click();
    await rows.first().waitFor();
  }
  const listed = Number(await page.locator('.case-rows > li').first().getAttribute('aria-setsize'));
  return { listMs, saveMs, pageSaveMs, rows: listed, listCalls, saveCalls };
}

async function measureFloor(invoke) {
  const floorMs = [];
  for (let k = 0; k < 3; k += 1) floorMs.push(await saveFloor(invoke, k));
  return floorMs;
}

async function main() {
  const browser = await launchBrowser();
  const results = [];
  try {
    for (const n of SIZES) {
      const server = await startServer();
      try {
        const t0 = Date.now();
        await limited('seed', () => seed(invoker(server.baseURL), n, server.dataDir), 600_000);
        const seeded = Date.now() - t0;
        const { context, page } = await benchPage(browser);
        const m = await measure(page, server.baseURL, n);
        const floorMs = await limited('the floor', () => measureFloor(invoker(server.baseURL)));
        await context.close();
        const r = {
          cases: n,
          rows: m.rows,
          list_open_ms: median(m.listMs),
          new_case_save_ms: median(m.saveMs),
          new_case_save_floor_ms: median(floorMs),
          new_case_save_page_ms: median(m.pageSaveMs.map((p) => p.shown)),
          new_case_save_page_painted_ms: median(m.pageSaveMs.map((p) => p.painted)),
          list_runs: m.listMs,
          save_runs: m.saveMs,
          save_page_runs: m.pageSaveMs.map((p) => [Math.round(p.shown), Math.round(p.painted)]),
          save_floor_runs: floorMs,
          list_commands: m.listCalls,
          save_commands: m.saveCalls,
          seed_ms: seeded,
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

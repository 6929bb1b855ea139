#!/usr/bin/env node
// The registry screen in headless Chromium through the real bridge
// (kovrel-e2e-server, loopback only) with SIZE registry subjects (2 KB
// profiles each, seeded in one transaction by bench/seed_cases):
//
//   node bench/page/registry_page.mjs [SIZE] [CSV_ROWS]     (default 10000 5000)
//
// Measured: the click on "Реестр" to the first and to the last row shown
// (5 openings; the first row also by the page's own clock), and
// the list command alone from node over the same bridge endpoint; a name
// typed in the card editor to its suggestions shown (5 searches); the backup
// from the click on "Создать .vault.enc" through the save dialog and
// registry_backup_to_file to the notice (5 runs), against that command called
// directly from node (its floor) and the old road's two commands (the base64
// export and save_vault_backup); the largest bridge message of the page's
// backups; and a CSV import of CSV_ROWS new people into the SIZE (IMPORT_RUNS
// runs, default 3, each in a fresh profile): from the file chosen to the
// notice and to the whole list drawn again, against its floor, the same
// batches (the page's own, under new ids) sent by node into the same
// profile right after. Medians are printed and written to
// test-results/bench/registry_page.json. Needs `make bench` (for
// build/bench/seed_cases) and the built page in dist/.
//
//   node bench/page/registry_page.mjs 10000 5000 --import-only   (the import runs alone)
//
// Every step has a time limit (STEP_LIMIT_MS, or its own below); a step over
// it fails the run with its name. KOVREL_BENCH_PROFILE=1 writes a CPU profile
// of the page during each import to test-results/bench/registry_import.cpuprofile
// (build the page with `npx vite build --minify false --outDir DIR` and set
// KOVREL_DIST_DIR=DIR for readable names); KOVREL_BENCH_TRACE=1 prints the
// page's commands with their times.
import crypto from 'node:crypto';
import fs from 'node:fs/promises';
import path from 'node:path';
import {
  PASSWORD,
  STEP_LIMIT_MS,
  benchPage,
  launchBrowser,
  limited,
  median,
  openWorkspace,
  root,
  runSeedTool,
  seedProfile,
  startServer,
  writeResult,
} from './pageBench.mjs';

const positional = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const SIZE = Number(positional[0] ?? 10000);
const CSV_ROWS = Number(positional[1] ?? 5000);
const IMPORT_ONLY = process.argv.includes('--import-only');
const IMPORT_RUNS = Number(process.env.IMPORT_RUNS ?? 3);
const RUNS = 5;

// A profile with the registry switched on and SIZE subjects; gives its recovery key.
async function seed(server, n) {
  const { invoke } = server;
  const key = await invoke('registry_generate_recovery_key');
  const slug = await seedProfile(invoke, {
    config: {
      registry_enabled: true,
      registry_vault_initialized: true,
      registry_recovery_key_hash: await invoke('registry_recovery_key_hash', { recoveryKey: key }),
    },
  });
  await runSeedTool('seed_cases', [slug, PASSWORD, String(n), 'registry'], server.dataDir);
  return key;
}

const timed = async (fn) => {
  const t0 = performance.now();
  await fn();
  return Math.round(performance.now() - t0);
};

function csvRows(n) {
  const lines = ['ФИО;Пол;Возраст;Класс;Телефон;Email;Заметки'];
  for (let i = 0; i < n; i += 1)
    lines.push(`Импорт Человек ${i};ж;${10 + (i % 8)};${1 + (i % 11)}А;+7 900 ${String(i).padStart(7, '0')};p${i}@example.invalid;Заметка ${i}`);
  return lines.join('\r\n');
}

// The load average while a figure was taken.
const load = async () => (await fs.readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).map(Number);

// Resolves once no command of the page has been under way for `ms`: the
// outgoing guard's read of the profile's people after unlock is done.
function bridgeQuiet(page, ms = 1000) {
  let inFlight = 0;
  let last = performance.now();
  const isCall = (r) => r.url().endsWith('/__invoke');
  page.on('request', (r) => isCall(r) && (inFlight += 1));
  const done = (r) => {
    if (!isCall(r)) return;
    inFlight -= 1;
    last = performance.now();
  };
  page.on('requestfinished', done);
  page.on('requestfailed', done);
  return async () => {
    while (inFlight > 0 || performance.now() - last < ms) await new Promise((r) => setTimeout(r, 50));
  };
}

// One import of CSV_ROWS new people into a fresh profile of SIZE subjects,
// started once the page is idle (the guard's people read after unlock done):
// the driver's time from the file chosen to the notice; by the page's own
// clock, the change event to the notice and to the list drawn with the new
// people (its rows telling the new size); how many rows already in the list were taken out of the
// document meanwhile; and the floor, the page's own batches sent again by
// node under new ids into the same profile.
async function measureImport(browser) {
  const server = await startServer();
  try {
    await limited('seed', () => seed(server, SIZE), 600_000);
    const { context, page } = await benchPage(browser, { acceptDownloads: false });
    await context.addInitScript({ content: await (await fetch(`${server.baseURL}/__test/page-scripts`)).text() });
    const quiet = bridgeQuiet(page);
    const rail = await limited('unlock', () => openWorkspace(page, server.baseURL));
    await limited('open the registry', async () => {
      await rail.getByRole('button', { name: 'Реестр' }).click();
      await allRows(page, SIZE).waitFor({ timeout: STEP_LIMIT_MS });
    });
    await limited('the page idle', quiet);
    const batches = [];
    const trace = [];
    page.on('request', (r) => {
      if (!r.url().endsWith('/__invoke')) return;
      const cmd = r.postDataJSON()?.cmd;
      trace.push([Math.round(performance.now()), 'sent', cmd]);
      if (cmd === 'db_insert_registry_subjects') batches.push(r.postDataJSON().args);
    });
    page.on('requestfinished', (r) => {
      if (r.url().endsWith('/__invoke')) trace.push([Math.round(performance.now()), 'done', r.postDataJSON()?.cmd]);
    });
    const total = SIZE + CSV_ROWS;
    await page.evaluate((expected) => {
      const mark = { removedRows: 0 };
      window.__import = mark;
      document.addEventListener('change', () => (mark.change = performance.now()), { capture: true, once: true });
      const list = document.querySelector('.registry-rows');
      const seen = new MutationObserver((records) => {
        for (const r of records) for (const n of r.removedNodes) if (n.nodeName === 'LI') mark.removedRows += 1;
        if (mark.notice === undefined && [...document.querySelectorAll('.registry-screen .ok')].some((e) => e.textContent.startsWith('Добавлено:'))) {
          mark.notice = performance.now();
        }
        if (mark.notice !== undefined && mark.drawn === undefined && list.firstElementChild?.getAttribute('aria-setsize') === String(expected)) {
          mark.drawn = performance.now();
          seen.disconnect();
        }
      });
      seen.observe(document.body, { childList: true, subtree: true, characterData: true });
    }, total);
    const loadBefore = await load();
    let cdp = null;
    if (process.env.KOVREL_BENCH_PROFILE) {
      cdp = await page.context().newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
      await cdp.send('Profiler.start');
    }
    const t0 = performance.now();
    await limited('import to the notice', async () => {
      await page.getByTestId('registry-csv-input').setInputFiles({ name: 'import.csv', mimeType: 'text/csv', buffer: Buffer.from(csvRows(CSV_ROWS)) });
      if (process.env.KOVREL_BENCH_TRACE) console.error('file set after', Math.round(performance.now() - t0));
      // Looked for at every frame: the driver's own polling backs off to a
      // second between looks, which would add up to a second to the figure.
      await page.waitForFunction(
        (text) => [...document.querySelectorAll('.registry-screen .ok')].some((e) => e.textContent.includes(text)),
        `Добавлено: ${CSV_ROWS}.`,
        { polling: 'raf', timeout: STEP_LIMIT_MS },
      );
    });
    const importMs = Math.round(performance.now() - t0);
    await limited('the whole list drawn', () => page.waitForFunction(() => window.__import.drawn !== undefined, null, { timeout: STEP_LIMIT_MS }));
    const marks = await page.evaluate(() => window.__import);
    if (cdp) {
      const { profile } = await cdp.send('Profiler.stop');
      const out = path.join(root, 'test-results', 'bench', 'registry_import.cpuprofile');
      await fs.mkdir(path.dirname(out), { recursive: true });
      await fs.writeFile(out, JSON.stringify(profile));
      console.error(`CPU profile of the import in ${out}; page marks ${JSON.stringify(marks)}`);
    }
    if (process.env.KOVREL_BENCH_TRACE) console.error(JSON.stringify(trace.map(([t, what, cmd]) => [t - Math.round(t0), what, cmd])));
    const imported = (await allRows(page, total).count()) > 0 ? 1 : 0;
    await context.close();
    // The floor: the same batches again, each batch's ids one new run.
    const fresh = () => crypto.randomUUID().slice(0, 24);
    const again = batches.map((b) => {
      const head = fresh();
      return { ...b, subjects: b.subjects.map((s) => ({ ...s, case_id: head + s.case_id.slice(24) })) };
    });
    const f0 = performance.now();
    await limited('floor', async () => {
      for (const args of again) await server.invoke('db_insert_registry_subjects', args);
    });
    const floorMs = Math.round(performance.now() - f0);
    return {
      importMs,
      inPageNoticeMs: Math.round(marks.notice - marks.change),
      inPageDrawnMs: Math.round(marks.drawn - marks.change),
      removedRows: marks.removedRows,
      importedRowShown: imported === 1,
      commands: batches.length,
      floorMs,
      load: [loadBefore, await load()],
    };
  } finally {
    await server.stop();
  }
}

async function measure(page, server, n, key) {
  const rail = await openWorkspace(page, server.baseURL);
  const calls = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.postDataJSON()?.cmd);
  });
  if (process.env.KOVREL_BENCH_TRACE) {
    for (let k = 0; k < 3; k += 1) {
      console.error(
        'in page',
        await page.evaluate(async () => {
          const t0 = performance.now();
          const r = await window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_registry_subjects', args: {} });
          return [Math.round(performance.now() - t0), r.length];
        }),
        'node',
        await timed(() => server.invoke('db_list_registry_subjects')),
        'summaries',
        await timed(() => server.invoke('db_list_case_summaries')),
      );
    }
  }
  const openMs = [];
  const step = (what) => process.env.KOVREL_BENCH_TRACE && console.error(new Date().toISOString(), what);
  let openCalls = [];
  const firstRowMs = [];
  const inPageMs = [];
  for (let k = 0; k < RUNS; k += 1) {
    await rail.getByRole('button', { name: 'Академия' }).click();
    await page.waitForTimeout(200);
    calls.length = 0;
    // The page's own clock too, from the click event to the first row in the
    // document, without the driver's actionability checks and polling.
    await page.evaluate(() => {
      const mark = {};
      window.__registryOpen = mark;
      document.addEventListener('click', () => (mark.click = performance.now()), { capture: true, once: true });
      const seen = new MutationObserver(() => {
        if (document.querySelector('.registry-row')) {
          mark.row = performance.now();
          seen.disconnect();
        }
      });
      seen.observe(document.body, { childList: true, subtree: true });
    });
    const t0 = performance.now();
    await rail.getByRole('button', { name: 'Реестр' }).click();
    await page.locator('.registry-row').first().waitFor({ timeout: 120_000 });
    firstRowMs.push(Math.round(performance.now() - t0));
    inPageMs.push(await page.evaluate(() => Math.round(window.__registryOpen.row - window.__registryOpen.click)));
    await allRows(page, n).waitFor({ timeout: 120_000 });
    openMs.push(Math.round(performance.now() - t0));
    openCalls = calls.filter((c) => c !== 'registry_recovery_key_hash');
  }
  const listCommandMs = [];
  for (let k = 0; k < RUNS; k += 1) listCommandMs.push(await timed(() => server.invoke('db_list_registry_subjects')));
  step(`opened ${firstRowMs} (in the page ${inPageMs}) / ${openMs}; command ${listCommandMs}`);
  const searchMs = [];
  await page.locator('.registry-toolbar .primary').click();
  const name = page.getByLabel('ФИО');
  for (let k = 0; k < RUNS; k += 1) {
    await name.fill('');
    await page.locator('.registry-suggestions').waitFor({ state: 'detached' });
    const q = `Субъект ${Math.floor(n / 2) + k * 7}`;
    searchMs.push(
      await timed(async () => {
        await name.fill(q);
        await page.locator('.registry-suggestions li').first().waitFor();
      }),
    );
  }
  await page.locator('.registry-editor .registry-head button').click();
  await allRows(page, n).waitFor({ timeout: 120_000 });

  step(`searched ${searchMs}`);
  const backupMs = [];
  const target = path.join(server.dataDir, 'backup.vault.enc');
  await page.locator('#registry-vault-key').fill(key);
  const saveDialogs = async () => (await server.dialogLog()).dialogs.filter((d) => d.kind === 'save').length;
  // CSS locators only: role and text queries walk all 10,000 rows.
  const notice = page.locator('.registry-vault .ok', { hasText: 'Резервная копия сохранена' });
  if (process.env.KOVREL_BENCH_TRACE) {
    // Each command of the backup road as the page sees it: the answer's head
    // and the body's read.
    await page.evaluate(() => {
      window.__calls = [];
      const f = window.fetch;
      window.fetch = async (url, init) => {
        const t0 = performance.now();
        const r = await f(url, init);
        const entry = {
          cmd: String(init?.body ?? '').slice(8, 40),
          sent: String(init?.body ?? '').length,
          head: Math.round(performance.now() - t0),
          at: Math.round(t0),
        };
        window.__calls.push(entry);
        const json = r.json.bind(r);
        r.json = async () => {
          const t2 = performance.now();
          const v = await json();
          entry.read = Math.round(performance.now() - t2);
          return v;
        };
        return r;
      };
    });
  }
  const backupInPageMs = [];
  // The largest message each way on the bridge during the page's backups.
  const largest = { sent: 0, answer: 0 };
  const sizes = (r) => {
    if (!r.url().endsWith('/__invoke')) return;
    largest.sent = Math.max(largest.sent, (r.request().postData() ?? '').length);
    largest.answer = Math.max(largest.answer, Number(r.headers()['content-length'] ?? 0));
  };
  page.on('response', sizes);
  for (let k = 0; k < RUNS; k += 1) {
    await server.queueDialogs([target]);
    const before = await saveDialogs();
    await page.evaluate(() => {
      const mark = {};
      window.__backup = mark;
      const noticeShown = () => document.querySelector('.registry-vault .ok')?.textContent.startsWith('Резервная копия сохранена') === true;
      document.addEventListener(
        'click',
        () => {
          mark.click = performance.now();
          mark.cleared = !noticeShown();
        },
        { capture: true, once: true },
      );
      // The notice of the run before goes when the action starts.
      const seen = new MutationObserver(() => {
        if (mark.click === undefined) return;
        const shown = noticeShown();
        if (!shown) mark.cleared = true;
        else if (mark.cleared) {
          mark.notice = performance.now();
          seen.disconnect();
        }
      });
      seen.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    backupMs.push(
      await timed(async () => {
        await page.locator('.registry-vault-actions button').first().click();
        // The notice of the run before goes when the action starts; this
        // run's comes after its dialog.
        while ((await saveDialogs()) === before) await page.waitForTimeout(5);
        await notice.waitFor({ timeout: 60_000 });
      }),
    );
    backupInPageMs.push(await page.evaluate(() => Math.round(window.__backup.notice - window.__backup.click)));
  }
  page.off('response', sizes);
  step(`backed up ${backupMs} (in the page ${backupInPageMs}); largest messages ${JSON.stringify(largest)}`);
  if (process.env.KOVREL_BENCH_TRACE) console.error(JSON.stringify(await page.evaluate(() => window.__calls.slice(0, 4))));
  const exportMs = [];
  const writeMs = [];
  const toFileMs = [];
  for (let k = 0; k < RUNS; k += 1) {
    await server.queueDialogs([target]);
    await server.invoke('plugin:dialog|save', { options: { defaultPath: 'x.vault.enc' } });
    toFileMs.push(await timed(() => server.invoke('registry_backup_to_file', { targetPath: target, recoveryKey: key })));
  }
  for (let k = 0; k < RUNS; k += 1) {
    let data;
    exportMs.push(await timed(async () => (data = await server.invoke('registry_export_backup', { recoveryKey: key }))));
    await server.queueDialogs([target]);
    await server.invoke('plugin:dialog|save', { options: { defaultPath: 'x.vault.enc' } });
    writeMs.push(await timed(() => server.invoke('save_vault_backup', { targetPath: target, base64Data: data })));
  }
  const backupBytes = (await fs.stat(target)).size;

  step(`commands timed: export ${exportMs} write ${writeMs}`);
  if (process.env.KOVREL_BENCH_TRACE) {
    console.error(
      'export in page',
      await page.evaluate(async (k) => {
        const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
        const t0 = performance.now();
        const data = await call('registry_export_backup', { recoveryKey: k });
        const t1 = performance.now();
        await call('registry_recovery_key_hash', { recoveryKey: k });
        const t2 = performance.now();
        return [Math.round(t1 - t0), Math.round(t2 - t1), data.length];
      }, key),
    );
  }
  return { openMs, firstRowMs, inPageMs, openCalls, listCommandMs, searchMs, backupMs, backupInPageMs, largest, toFileMs, exportMs, writeMs, backupBytes };
}

async function main() {
  const browser = await launchBrowser();
  const imports = [];
  try {
    for (let k = 0; k < IMPORT_RUNS; k += 1) {
      imports.push(await measureImport(browser));
      console.error(`import run ${k + 1}: ${JSON.stringify(imports.at(-1))}`);
    }
  } catch (e) {
    await browser.close();
    throw e;
  }
  const importResult = {
    csv_import_rows: CSV_ROWS,
    csv_import_into: SIZE,
    csv_import_ms: median(imports.map((r) => r.importMs)),
    csv_import_in_page_notice_ms: median(imports.map((r) => r.inPageNoticeMs)),
    csv_import_in_page_drawn_ms: median(imports.map((r) => r.inPageDrawnMs)),
    csv_import_floor_ms: median(imports.map((r) => r.floorMs)),
    csv_import_ratio_per_run: imports.map((r) => Math.round((r.importMs / r.floorMs) * 100) / 100),
    csv_import_runs: imports,
  };
  if (IMPORT_ONLY) {
    await browser.close();
    console.log(JSON.stringify(importResult));
    await writeResult('registry_page_import.json', importResult);
    return;
  }
  const server = await startServer();
  let result;
  try {
    const key = await seed(server, SIZE);
    const { context, page } = await benchPage(browser, { acceptDownloads: false });
    await context.addInitScript({ content: await (await fetch(`${server.baseURL}/__test/page-scripts`)).text() });
    const m = await measure(page, server, SIZE, key).catch(async (e) => {
      console.error(e?.stack ?? e);
      await page.screenshot({ path: path.join(root, 'test-results', 'bench', 'registry_page-failure.png') });
      throw e;
    });
    await context.close();
    result = {
      subjects: SIZE,
      list_first_row_ms: median(m.firstRowMs),
      list_first_row_in_page_ms: median(m.inPageMs),
      list_open_ms: median(m.openMs),
      list_command_ms: median(m.listCommandMs),
      search_ms: median(m.searchMs),
      backup_from_page_ms: median(m.backupMs),
      backup_in_page_ms: median(m.backupInPageMs),
      backup_to_file_command_ms: median(m.toFileMs),
      backup_largest_message_bytes: m.largest,
      export_command_ms: median(m.exportMs),
      save_vault_backup_ms: median(m.writeMs),
      backup_bytes: m.backupBytes,
      ...importResult,
      runs: {
        first_row: m.firstRowMs,
        first_row_in_page: m.inPageMs,
        open: m.openMs,
        list_command: m.listCommandMs,
        search: m.searchMs,
        backup: m.backupMs,
        backup_in_page: m.backupInPageMs,
        backup_to_file: m.toFileMs,
        export: m.exportMs,
        write: m.writeMs,
      },
      list_commands: m.openCalls,
    };
    console.log(JSON.stringify(result));
  } finally {
    await server.stop();
    await browser.close();
  }
  await writeResult('registry_page.json', result);
}

// The list draws the rows in view; it holds `n` people once its rows say so
// (aria-setsize, what a screen reader is told).
const allRows = (page, n) => page.locator(`.registry-rows > li[aria-setsize="${n}"]`).first();

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

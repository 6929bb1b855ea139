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
// backups; and a CSV import of CSV_ROWS new people from the file chosen to
// the notice, against the same batches sent by node (its floor). Medians are printed and written
// to test-results/bench/registry_page.json. Needs `make bench` (for
// build/bench/seed_cases) and the built page in dist/.
import fs from 'node:fs/promises';
import path from 'node:path';
import { PASSWORD, benchPage, launchBrowser, median, openWorkspace, root, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';

const SIZE = Number(process.argv[2] ?? 10000);
const CSV_ROWS = Number(process.argv[3] ?? 5000);
const RUNS = 5;

// A profile with the registry switched on and SIZE subjects; gives its recovery key.
async function seed(server, n) {
  const { invoke } = server;
  const key = await invoke('registry_generate_recovery_key');
  const slug = await seedProfile(invoke, {
    config: { registry_enabled: true, registry_vault_initialized: true, registry_recovery_key_hash: await invoke('registry_recovery_key_hash', { recoveryKey: key }) },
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
  for (let i = 0; i < n; i += 1) lines.push(`Импорт Человек ${i};ж;${10 + (i % 8)};${1 + (i % 11)}А;+7 900 ${String(i).padStart(7, '0')};p${i}@example.invalid;Заметка ${i}`);
  return lines.join('\r\n');
}

async function measure(page, server, n, key) {
  const rail = await openWorkspace(page, server.baseURL);
  const calls = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.postDataJSON()?.cmd);
  });
  if (process.env.KOVREL_BENCH_TRACE) {
    for (let k = 0; k < 3; k += 1) {
      console.error('in page', await page.evaluate(async () => {
        const t0 = performance.now();
        const r = await window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_registry_subjects', args: {} });
        return [Math.round(performance.now() - t0), r.length];
      }), 'node', await timed(() => server.invoke('db_list_registry_subjects')), 'summaries', await timed(() => server.invoke('db_list_case_summaries')));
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
    await page.locator(`.registry-row >> nth=${n - 1}`).waitFor({ timeout: 120_000 });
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
  await page.locator(`.registry-row >> nth=${n - 1}`).waitFor({ timeout: 120_000 });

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
        const entry = { cmd: String(init?.body ?? '').slice(8, 40), sent: String(init?.body ?? '').length, head: Math.round(performance.now() - t0), at: Math.round(t0) };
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
    console.error('export in page', await page.evaluate(async (k) => {
      const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
      const t0 = performance.now();
      const data = await call('registry_export_backup', { recoveryKey: k });
      const t1 = performance.now();
      await call('registry_recovery_key_hash', { recoveryKey: k });
      const t2 = performance.now();
      return [Math.round(t1 - t0), Math.round(t2 - t1), data.length];
    }, key));
  }
  const csv = csvRows(CSV_ROWS);
  calls.length = 0;
  // The page's own clock: from the file input's change event to the notice.
  await page.evaluate(() => {
    const mark = {};
    window.__import = mark;
    document.addEventListener('change', () => (mark.change = performance.now()), { capture: true, once: true });
    const seen = new MutationObserver(() => {
      if ([...document.querySelectorAll('.registry-screen .ok')].some((e) => e.textContent.startsWith('Добавлено:'))) {
        mark.notice = performance.now();
        seen.disconnect();
      }
    });
    seen.observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  const importMs = await timed(async () => {
    await page.getByTestId('registry-csv-input').setInputFiles({ name: 'import.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
    await page.locator('.registry-screen .ok', { hasText: `Добавлено: ${CSV_ROWS}.` }).waitFor({ timeout: 900_000 });
  });
  const importCalls = calls.filter((c) => c === 'db_insert_registry_subjects').length;
  const importInPageMs = await page.evaluate(() => Math.round(window.__import.notice - window.__import.change));
  // The floor: the same number of people in the same batches, sent by node.
  const batches = [];
  for (let i = 0; i < CSV_ROWS; i += 500) {
    batches.push(
      Array.from({ length: Math.min(500, CSV_ROWS - i) }, (_, j) => ({
        case_id: `floor-${i + j}`,
        case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', situation_title: `Пол Человек ${i + j}`, situation_kind: 'school', registry_profile: { full_name: `Пол Человек ${i + j}`, notes: `Заметка ${i + j}` } }),
      })),
    );
  }
  const passport = '{"x_stage":"X1_Intake","y_level":"Y1_Normal","m_modality":[],"executor_role":"psychologist","org_scale":"Individual","topic_tags":[]}';
  const importFloorMs = await timed(async () => {
    for (const subjects of batches) await server.invoke('db_insert_registry_subjects', { taxonomyPassportJson: passport, subjects });
  });
  return { openMs, firstRowMs, inPageMs, openCalls, listCommandMs, searchMs, backupMs, backupInPageMs, largest, toFileMs, exportMs, writeMs, backupBytes, importMs, importInPageMs, importCalls, importFloorMs };
}

async function main() {
  const browser = await launchBrowser();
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
      csv_import_rows: CSV_ROWS,
      csv_import_ms: m.importMs,
      csv_import_in_page_ms: m.importInPageMs,
      csv_import_commands: m.importCalls,
      csv_import_floor_ms: m.importFloorMs,
      runs: { first_row: m.firstRowMs, first_row_in_page: m.inPageMs, open: m.openMs, list_command: m.listCommandMs, search: m.searchMs, backup: m.backupMs, backup_in_page: m.backupInPageMs, backup_to_file: m.toFileMs, export: m.exportMs, write: m.writeMs },
      list_commands: m.openCalls,
    };
    console.log(JSON.stringify(result));
  } finally {
    await server.stop();
    await browser.close();
  }
  await writeResult('registry_page.json', result);
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

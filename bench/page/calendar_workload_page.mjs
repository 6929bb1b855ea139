#!/usr/bin/env node
// The calendar and the payouts view in headless Chromium through the real
// bridge (kovrel-e2e-server, loopback only), and the Word export of a journal
// of 1,000 entries:
//
//   node bench/page/calendar_workload_page.mjs [ROUNDS]     (default 5)
//
// The profile holds a week of 200 slots (23–29 March 2026) and a month of 800
// (April 2026), the page's clock fixed on Monday 23 March. Measured: the
// click on "Календарь" to the week's 200 cards shown, each week change
// ("Вперед →" / "← Назад" through April and back) to its cards shown, and in
// the payouts view the month change to April's 800 rows. The journal export
// packs 1,000 entries of 4Б with the page's own modules (bundled into one
// script) to .docx bytes, and LibreOffice opens the file. Needs the built
// page in dist/ and build/kovrel-e2e-server; figures are printed and written
// to test-results/bench/calendar_workload_page.json.
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { build } from 'vite';
import { docxTexts } from '../../tests/e2e/office.mjs';
import { benchPage, launchBrowser, limited, median, openWorkspace, root, seedProfile, startServer, withStepLimits, writeResult } from './pageBench.mjs';

const ROUNDS = Number(process.argv[2]) > 0 ? Number(process.argv[2]) : 5;
const TODAY = new Date(2026, 2, 23, 9, 0);

// n slots from the local day `from` over `days` days, 08:00–20:59.
function slots(prefix, from, days, n) {
  const out = [];
  for (let i = 0; i < n; i += 1) {
    const start = new Date(from.getFullYear(), from.getMonth(), from.getDate() + (i % days), 8 + ((i * 7) % 13), (i * 17) % 60);
    const s = Math.floor(start.getTime() / 1000);
    out.push({
      slot_id: `${prefix}-${i}`,
      case_id: '',
      specialist_id: 'u1',
      start_time: s,
      end_time: s + 3000,
      buffer_minutes: 15,
      recurrence_weeks: 1,
      visit_status: ['scheduled', 'attended', 'no_show_billed', 'cancelled_on_time'][i % 4],
      client_name: `Клиент ${i}`,
      notes: i % 3 === 0 ? 'Price: 2500\nзаметка' : '',
    });
  }
  return out;
}

async function seed(invoke) {
  await seedProfile(invoke, {
    organization: 'Центр',
    specialist: { rate_type: 'percent', rate_value: 40 },
    config: { org_type: 'commercial' },
  });
  const all = [...slots('w', new Date(2026, 2, 23), 7, 200), ...slots('m', new Date(2026, 3, 1), 30, 800)];
  for (const slot of all) await invoke('db_save_calendar_slot', { slot });
  return all;
}

// Cards the week of the Monday shows (the grid's hours 08–20).
function cardsOfWeek(all, monday) {
  const end = new Date(monday.getFullYear(), monday.getMonth(), monday.getDate() + 7);
  return all.filter((s) => s.start_time * 1000 >= monday.getTime() && s.start_time * 1000 < end.getTime()).length;
}

async function measureScreens(page, baseURL, all) {
  await page.clock.setFixedTime(TODAY);
  const rail = await openWorkspace(page, baseURL);
  const cards = page.locator('.calendar-slot');
  // In the page: from the click (capture phase) to the first frame that shows
  // the new week's label and its k cards, so the driver's own overhead is left out.
  const inPage = (k) =>
    page.evaluate(
      (k) =>
        new Promise((resolve) => {
          let t0 = null;
          let label = null;
          document.addEventListener(
            'click',
            () => {
              t0 = performance.now();
              label = document.querySelector('.calendar-week-label')?.textContent;
            },
            { capture: true, once: true },
          );
          const tick = () => {
            const now = document.querySelector('.calendar-week-label')?.textContent;
            if (t0 !== null && now !== label && !document.querySelector('.calendar-loading') && document.querySelectorAll('.calendar-slot').length === k)
              resolve(performance.now() - t0);
            else requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        }),
      k,
    );
  const frames = [];
  const shown = async (n) =>
    page.waitForFunction((k) => document.querySelectorAll('.calendar-slot').length === k && !document.querySelector('.calendar-loading'), n, {
      timeout: 60_000,
    });
  const mondays = [23, 30, 37, 44, 51, 58].map((d) => new Date(2026, 2, d));
  const counts = mondays.map((m) => cardsOfWeek(all, m));
  const open = [];
  const change = [];
  // The time the bridge calls of each week change took (request to answer).
  let calls = [];
  const bridge = [];
  page.on('requestfinished', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.timing().responseEnd);
  });
  for (let r = 0; r < ROUNDS; r += 1) {
    await rail.getByRole('button', { name: 'Академия' }).click();
    await page.waitForTimeout(100);
    let t0 = performance.now();
    await rail.getByRole('button', { name: 'Календарь' }).click();
    await shown(counts[0]);
    open.push(performance.now() - t0);
    for (let w = 1; w < mondays.length; w += 1) {
      t0 = performance.now();
      calls = [];
      const seen = inPage(counts[w]);
      await page.getByRole('button', { name: 'Вперед →' }).click();
      await shown(counts[w]);
      frames.push(await seen);
      change.push(performance.now() - t0);
      bridge.push(calls.reduce((a, b) => a + b, 0));
    }
    for (let w = mondays.length - 2; w >= 0; w -= 1) {
      t0 = performance.now();
      calls = [];
      const seen = inPage(counts[w]);
      await page.getByRole('button', { name: '← Назад' }).click();
      await shown(counts[w]);
      frames.push(await seen);
      change.push(performance.now() - t0);
      bridge.push(calls.reduce((a, b) => a + b, 0));
    }
  }
  if ((await cards.count()) !== 200) throw new Error('the week of 200 slots is not shown');

  await rail.getByRole('button', { name: 'Учет и выплаты' }).click();
  const rows = page.locator('.payout-table tbody tr');
  const rowsShown = (n) => page.waitForFunction((k) => document.querySelectorAll('.payout-table tbody tr').length === k, n, { timeout: 60_000 });
  await rowsShown(200);
  const month = [];
  for (let r = 0; r < ROUNDS; r += 1) {
    let t0 = performance.now();
    await page.getByRole('button', { name: 'Следующий месяц →' }).click();
    await rowsShown(800);
    month.push(performance.now() - t0);
    // Back to March, untimed: the next round starts from the same month.
    await page.getByRole('button', { name: '← Предыдущий месяц' }).click();
    await rowsShown(200);
  }
  return { open, change, bridge, frames, month, weekCards: counts, rows: await rows.count() };
}

async function bundleJournalEntry() {
  const out = await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-bench-journal-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    root,
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: true,
      lib: { entry: path.join(root, 'bench/page/journal_export_entry.js'), formats: ['es'], fileName: () => 'journal.js' },
    },
  });
  return { file: path.join(out, 'journal.js'), dir: out };
}

async function measureJournal(browser) {
  const bundle = await bundleJournalEntry();
  const page = withStepLimits(await browser.newPage());
  try {
    await page.goto('about:blank');
    await page.addScriptTag({ path: bundle.file, type: 'module' });
    await page.waitForFunction(() => typeof window.benchJournal === 'function');
    const runs = [];
    let last;
    for (let r = 0; r < ROUNDS; r += 1) {
      last = await page.evaluate((n) => window.benchJournal(n), 1000);
      runs.push(last);
    }
    const docx = path.join(bundle.dir, 'journal-4b-1000.docx');
    await fs.writeFile(docx, Buffer.from(last.base64, 'base64'));
    const t0 = performance.now();
    const text = (await docxTexts({ 'journal.docx': docx }))['journal.docx'];
    const officeMs = performance.now() - t0;
    const found = ['K-1 ', 'K-500 ', 'K-1000 '].map((code) => text.includes(code));
    if (found.includes(false)) throw new Error(`the office suite does not show every row: ${found}`);
    return {
      model_ms: median(runs.map((x) => x.modelMs)),
      pack_ms: median(runs.map((x) => x.packMs)),
      to_bytes_ms: median(runs.map((x) => x.totalMs)),
      to_bytes_runs: runs.map((x) => Math.round(x.totalMs)),
      size_bytes: last.size,
      office_convert_ms: Math.round(officeMs),
      office_pages: (text.match(/\f/g) ?? []).length + 1,
    };
  } finally {
    await page.close();
    await fs.rm(bundle.dir, { recursive: true, force: true });
  }
}

async function main() {
  const browser = await launchBrowser();
  const result = {};
  try {
    const server = await startServer();
    try {
      const t0 = performance.now();
      const all = await limited('seed', () => seed(server.invoke), 600_000);
      result.seed_ms = Math.round(performance.now() - t0);
      const { context, page } = await benchPage(browser);
      const m = await limited('the calendar and payouts in the page', () => measureScreens(page, server.baseURL, all), 900_000);
      await context.close();
      Object.assign(result, {
        week_cards: m.weekCards,
        calendar_open_ms: Math.round(median(m.open)),
        week_change_ms_median: Math.round(median(m.change)),
        week_change_ms_max: Math.round(Math.max(...m.change)),
        week_change_bridge_ms_median: Math.round(median(m.bridge)),
        week_change_in_page_ms_median: Math.round(median(m.frames)),
        week_change_in_page_ms_max: Math.round(Math.max(...m.frames)),
        payouts_month_change_800_rows_ms: Math.round(median(m.month)),
        payouts_month_runs: m.month.map(Math.round),
      });
    } finally {
      await server.stop();
    }
    result.journal_4b_1000 = await limited('the journal export and the office suite', () => measureJournal(browser), 600_000);
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify(result, null, 2));
  await writeResult('calendar_workload_page.json', result);
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

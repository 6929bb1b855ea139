#!/usr/bin/env node
// The group work journal and a 200-row plan table in headless Chromium
// through the real bridge (kovrel-e2e-server, loopback only):
//
//   node bench/page/group_work_page.mjs [SESSIONS]     (default 1000)
//
// The profile holds SESSIONS group sessions, one of them with a 200-row plan
// table. Measured: from the click on "Групповая работа" to the last row of
// the journal shown (5 openings); from the click on the 200-row plan to its
// last table row shown, and from "Сохранить изменения" to "План сохранён."
// (3 rounds; the save writes the table and reads the journal again); and the
// page's own write and read of the table text in Node. Medians are printed and
// written to test-results/bench/group_work_page.json. Needs the built page in
// dist/ and build/kovrel-e2e-server.
import { performance } from 'node:perf_hooks';
import { planRowsText, readPlanTable } from '../../web/planning/planrows/planTable.js';
import { PASSWORD, benchPage, invoker, launchBrowser, limited, median, seedProfile, startServer, writeResult } from './pageBench.mjs';

const SESSIONS = Number(process.argv[2]) > 0 ? Number(process.argv[2]) : 1000;
const HEADERS = ['№ занятия', 'Тема', 'Цель', 'Формат', 'Длительность'];
const BIG_TITLE = 'Цикл на 200 встреч';

const bigTable = () => ({
  headers: HEADERS,
  rows: Array.from({ length: 200 }, (_, i) => [
    String(i + 1),
    `Тема встречи ${i + 1} | блок ${i % 7}`,
    i % 3 === 0 ? '' : 'Снижение тревожности',
    'Тренинг',
    '45 мин',
  ]),
});

async function seed(invoke) {
  await seedProfile(invoke, { modules: { group_sessions: true } });
  const day = (i) => new Date(Date.UTC(2026, 0, 1) + i * 86_400_000).toISOString().slice(0, 10);
  for (let i = 0; i < SESSIONS - 1; i += 1) {
    await invoke('db_add_group_session', { sessionId: `s${i}`, title: `Группа ${i}`, sessionDate: day(i % 365), durationMinutes: 45, theme: '', notes: '' });
  }
  await invoke('db_add_group_session', { sessionId: 'big', title: BIG_TITLE, sessionDate: day(400), durationMinutes: 45, theme: '', notes: '' });
  const artifacts = { plan_segments: { data_stream_body: planRowsText(bigTable()) } };
  await invoke('db_update_group_session', { sessionId: 'big', payload: { artifacts_json: JSON.stringify(artifacts) } });
}

function pageSide() {
  const table = bigTable();
  const write = [];
  const read = [];
  let text = '';
  for (let k = 0; k < 50; k += 1) {
    let t0 = performance.now();
    text = planRowsText(table);
    write.push(performance.now() - t0);
    t0 = performance.now();
    readPlanTable({ data_stream_body: text }, '', HEADERS);
    read.push(performance.now() - t0);
  }
  return { write_ms: median(write), read_ms: median(read), text_bytes: Buffer.byteLength(text) };
}

async function measure(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  const rail = page.locator('aside.workspace-sidebar');
  await rail.waitFor({ timeout: 60_000 });
  const listMs = [];
  for (let k = 0; k < 5; k += 1) {
    await rail.getByRole('button', { name: 'Академия' }).click();
    await page.waitForTimeout(200);
    const t0 = Date.now();
    await rail.getByRole('button', { name: 'Групповая работа' }).click();
    await page.waitForFunction((n) => document.querySelectorAll('.case-row').length === n, SESSIONS, { timeout: 120_000, polling: 'raf' });
    listMs.push(Date.now() - t0);
  }
  const openMs = [];
  const saveMs = [];
  for (let k = 0; k < 3; k += 1) {
    const row = await page.locator('.case-row', { hasText: BIG_TITLE }).elementHandle();
    let t0 = Date.now();
    await row.click();
    await page.waitForFunction(() => document.querySelectorAll('.plan-rows-table tbody tr').length === 200, null, { timeout: 60_000, polling: 'raf' });
    openMs.push(Date.now() - t0);
    const save = await page.locator('.planning-editor-actions button.primary').elementHandle();
    t0 = Date.now();
    await save.click();
    await page.waitForFunction(
      () =>
        document.querySelector('.ok')?.textContent === 'План сохранён.' &&
        document.querySelector('.planning-editor-actions button.primary')?.textContent !== '…',
      null,
      { timeout: 60_000, polling: 'raf' },
    );
    saveMs.push(Date.now() - t0);
    await page.locator('.planning-editor-actions button.secondary').click();
  }
  return { listMs, openMs, saveMs, rows: await page.locator('.case-row').count() };
}

async function main() {
  const browser = await launchBrowser();
  const server = await startServer();
  try {
    const t0 = Date.now();
    await limited('seed', () => seed(invoker(server.baseURL)), 600_000);
    const seeded = Date.now() - t0;
    const { context, page } = await benchPage(browser);
    const m = await limited('the journal in the page', () => measure(page, server.baseURL), 900_000);
    await context.close();
    const r = {
      sessions: SESSIONS,
      rows: m.rows,
      list_open_ms: median(m.listMs),
      table_open_ms: median(m.openMs),
      table_save_ms: median(m.saveMs),
      list_runs: m.listMs,
      open_runs: m.openMs,
      save_runs: m.saveMs,
      page_side: pageSide(),
      seed_ms: seeded,
    };
    console.log(JSON.stringify(r));
    await writeResult('group_work_page.json', r);
  } finally {
    await server.stop();
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

#!/usr/bin/env node
// The IPR screen in headless Chromium through the real bridge
// (kovrel-e2e-server, loopback only):
//
//   node bench/page/ipr_screen_page.mjs [SUBJECTS] [PLANS]     (default 500 2000)
//
// The profile holds SUBJECTS registry persons (2 KB profiles) and PLANS plans,
// each with a 2 KB card: a quarter of the plans belong to the first person,
// the rest are spread over the others. Measured (5 runs each): from the click
// on "ИПР" to the last person of the list shown; from the first person's row
// to the last of that person's plans shown; from a plan's row to its card
// editor. Medians are printed and written to test-results/bench/ipr_screen_page.json.
// Needs the built page in dist/ and build/kovrel-e2e-server (make build).
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { PASSWORD, benchPage, invoker, launchBrowser, limited, median, seedProfile, startServer, writeResult } from './pageBench.mjs';

const [SUBJECTS = 500, PLANS = 2000] = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const RUNS = 5;

const subjectId = (i) => `ipr-bench-${String(i).padStart(5, '0')}`;
const subjectName = (i) => `Сопровождаемый ${String(i).padStart(4, '0')}`;

function card(i) {
  return {
    demographics: { gender: i % 2 ? 'male' : 'female', birthDate: '2012-05-01', citizenship: 'Россия', parents: 'Мать, отец. '.repeat(20) },
    risks: { '1.3_housing': ['poverty'], '1.10_virtual': ['snus', 'roofing'] },
    actions: Array.from({ length: 6 }, (_, k) => ({
      id: `a-${i}-${k}`,
      category: '2.1_family',
      actionName: 'Беседа с родителями',
      plannedDate: '2026-12-20',
      executor: 'Социальный педагог',
      notes: 'Ожидаемый результат встречи. '.repeat(3),
    })),
    conclusions: { status: '', notes: 'Динамика положительная. '.repeat(10) },
  };
}

async function seed(invoke) {
  await seedProfile(invoke, { modules: { consultation_journal: true, ipr: true } });
  await invoke('terminal_save_config', { input: { ...(await invoke('terminal_get_config')), registry_enabled: true } });
  const passport = taxonomyPassportJson(initialPassportDraft());
  for (let i = 0; i < SUBJECTS; i += 1) {
    await invoke('db_insert_case', { caseId: subjectId(i), taxonomyPassportJson: passport, notesSanitized: '', aliases: [] });
    const registry_profile = { full_name: subjectName(i), grade_class: '7Б', gender: 'female', age_years: 13, notes: 'Заметки. '.repeat(200) };
    await invoke('db_update_case_artifacts', {
      caseId: subjectId(i),
      payload: { case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', situation_title: subjectName(i), registry_profile }) },
    });
  }
  const first = Math.floor(PLANS / 4);
  for (let p = 0; p < PLANS; p += 1) {
    const owner = p < first ? 0 : 1 + ((p - first) % Math.max(1, SUBJECTS - 1));
    const id = await invoke('db_create_ipr', { payload: { case_id: subjectId(owner), title: `План ${String(p).padStart(5, '0')}` } });
    await invoke('db_update_ipr', { iprId: id, payload: { artifacts_json: JSON.stringify({ contact_sed: card(p) }) } });
  }
  return first;
}

async function measure(page, baseURL, firstPlans) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  const rail = page.locator('aside.workspace-sidebar');
  await rail.waitFor({ timeout: 60_000 });
  const rows = page.locator('.ipr-rows .case-row');
  const commands = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) commands.push(r.postDataJSON()?.cmd);
  });
  const out = { open: [], journal: [], editor: [], openCommands: [] };
  for (let k = 0; k < RUNS; k += 1) {
    await rail.getByRole('button', { name: 'Академия' }).click();
    await page.waitForTimeout(200);
    commands.length = 0;
    let t0 = Date.now();
    await rail.getByRole('button', { name: 'ИПР' }).click();
    await rows.nth(SUBJECTS - 1).waitFor({ timeout: 120_000 });
    out.open.push(Date.now() - t0);
    out.openCommands = [...commands];

    t0 = Date.now();
    await page.getByRole('button', { name: subjectName(0), exact: true }).click();
    await page.getByRole('heading', { name: 'Plan Journal' }).waitFor();
    await rows.nth(firstPlans - 1).waitFor({ timeout: 120_000 });
    out.journal.push(Date.now() - t0);

    t0 = Date.now();
    await rows.nth(0).click();
    await page.getByRole('button', { name: 'Save IEP' }).waitFor({ timeout: 60_000 });
    out.editor.push(Date.now() - t0);
    await page.getByRole('button', { name: '← To list' }).click();
    await page.getByRole('button', { name: '← Back to list' }).click();
    await rows.nth(SUBJECTS - 1).waitFor({ timeout: 120_000 });
  }
  return out;
}

async function main() {
  const browser = await launchBrowser();
  const server = await startServer();
  try {
    const t0 = Date.now();
    const firstPlans = await limited('seed', () => seed(invoker(server.baseURL)), 600_000);
    const seedMs = Date.now() - t0;
    const { context, page } = await benchPage(browser);
    const m = await limited('the IPR screen in the page', () => measure(page, server.baseURL, firstPlans), 900_000);
    await context.close();
    const result = {
      subjects: SUBJECTS,
      plans: PLANS,
      plans_of_first: firstPlans,
      list_open_ms: median(m.open),
      journal_open_ms: median(m.journal),
      editor_open_ms: median(m.editor),
      list_runs: m.open,
      journal_runs: m.journal,
      editor_runs: m.editor,
      list_commands: m.openCommands.length,
      seed_ms: seedMs,
    };
    console.log(JSON.stringify(result));
    await writeResult('ipr_screen_page.json', [result]);
  } finally {
    await server.stop();
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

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
import { spawn } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const buildDir = path.resolve(root, process.env.KOVREL_BUILD_DIR ?? 'build');
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const SIZES = sizes.length ? sizes : [200, 2000, 10000];
const PASSWORD = 'верный-пароль-2026';

async function startServer() {
  const dataDir = await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-bench-'));
  const child = spawn(path.join(buildDir, 'kovrel-e2e-server'), ['--port', '0', '--dist', path.join(root, 'dist')], {
    env: { ...process.env, XDG_DATA_HOME: dataDir },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const baseURL = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('server did not start')), 10_000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`server exited (${code})`)));
  });
  return {
    baseURL,
    dataDir,
    stop: async () => {
      child.kill('SIGTERM');
      await new Promise((r) => child.once('exit', r));
      await fs.rm(dataDir, { recursive: true, force: true });
    },
  };
}

function invoker(baseURL) {
  return async (cmd, args = {}) => {
    const res = await fetch(`${baseURL}/__invoke`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ cmd, args }),
    });
    const body = await res.json();
    if ('ok' in body) return body.ok;
    throw new Error(body.err);
  };
}

function run(cmd, args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(cmd, args, { env, stdio: ['ignore', 'inherit', 'inherit'] });
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`${cmd} failed (${code})`))));
    child.on('error', reject);
  });
}

// The profile and its records through the commands, then the cases in one
// transaction by bench/seed_cases (one command per case would take minutes:
// each commits on its own).
async function seed(invoke, n, dataDir) {
  const profile = await invoke('db_create_profile', { displayName: 'Бенчмарк' });
  await invoke('db_unlock_profile', { profileSlug: profile.slug, password: PASSWORD });
  await invoke('installation_save_meta', {
    input: { country: 'RU', region: 'Москва', municipality: 'Москва', settlement: 'Москва', lat: 55.75, lng: 37.62, organization_type: 'school', organization_label: 'Школа', telemetry_consent: false },
  });
  await invoke('db_save_org_profile', { payload: { display_name: 'Школа', isced_level: 2, org_kind: 'combined_school', org_sphere: 'education_system', education_org_type: 'lower_secondary' } });
  await invoke('db_save_specialist_profile', { payload: { display_name: 'Бенчмарк', role_text: 'Психолог', weekly_contract_minutes: 100, rate_type: 'fixed', rate_value: 0 } });
  await invoke('terminal_save_config', {
    input: {
      edition: 'ru', mode: 'specialist', workspace_preset: 'specialist', org_type: 'education', manager_scope: null, job_title: 'Психолог',
      child_invite_code: 'CHILD-AB12CD34EF', parent_invite_code: null, parent_invite_in: null, child_invite_in: null, consumer_app: null,
      enabled_modules: { reception_journal: true, consultation_journal: true }, registry_enabled: false,
    },
  });
  await run(path.join(buildDir, 'bench', 'seed_cases'), [profile.slug, PASSWORD, String(n)], { ...process.env, XDG_DATA_HOME: dataDir });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function measure(page, baseURL, n) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  const rail = page.locator('aside.workspace-sidebar');
  await rail.waitFor({ timeout: 60_000 });
  const rows = page.locator('.case-row');
  const listMs = [];
  const calls = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) calls.push(r.postDataJSON()?.cmd);
  });
  let listCalls = [];
  for (let k = 0; k < 5; k += 1) {
    // Away to a section that calls no command, so nothing queues before the list.
    await rail.getByRole('button', { name: 'Академия' }).click();
    await page.waitForTimeout(200);
    calls.length = 0;
    const t0 = Date.now();
    await rail.getByRole('button', { name: 'Кейсы' }).click();
    await page.locator(`.case-row >> nth=${n / 2 - 1}`).waitFor({ timeout: 120_000 });
    listMs.push(Date.now() - t0);
    listCalls = [...calls];
  }
  const saveMs = [];
  let saveCalls = [];
  for (let k = 0; k < 3; k += 1) {
    await page.getByRole('button', { name: '+ Новый кейс' }).click();
    await page.getByLabel('Название дела').fill(`Новый ${k}`);
    await page.getByRole('button', { name: '+ Участник' }).click();
    await page.getByLabel('ФИО / имя').fill('Карточка 3');
    await page.getByPlaceholder('Кратко: что произошло, кто вовлечён, что уже сделано…').fill('Контекст, тел. 8 916 123 45 67');
    calls.length = 0;
    const t0 = Date.now();
    await page.getByRole('button', { name: 'Создать дело' }).click();
    await page.getByRole('heading', { name: `Новый ${k}` }).waitFor({ timeout: 120_000 });
    saveMs.push(Date.now() - t0);
    saveCalls = [...calls];
    await page.getByRole('button', { name: '← К списку' }).click();
    await rows.first().waitFor();
  }
  return { listMs, saveMs, rows: await rows.count(), listCalls, saveCalls };
}

async function main() {
  const browser = await chromium.launch({
    executablePath: process.env.KOVREL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
  });
  const results = [];
  try {
    for (const n of SIZES) {
      const server = await startServer();
      try {
        const t0 = Date.now();
        await seed(invoker(server.baseURL), n, server.dataDir);
        const seeded = Date.now() - t0;
        const context = await browser.newContext({ viewport: { width: 1180, height: 760 } });
        await context.addInitScript({ content: await fs.readFile(path.join(root, 'tests/e2e/bridge-shim.js'), 'utf8') });
        const page = await context.newPage();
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
  const out = path.join(root, 'test-results', 'bench');
  await fs.mkdir(out, { recursive: true });
  await fs.writeFile(path.join(out, 'case_list_page.json'), JSON.stringify(results, null, 2));
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  process.exitCode = 1;
});

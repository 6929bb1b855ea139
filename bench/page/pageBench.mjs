// What the page benchmarks share: the e2e server on loopback with a data
// folder of its own, the bridge call from node, a seeding tool's run, the
// records of a finished set-up, the browser and the median.
import { spawn } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = path.resolve(root, process.env.KOVREL_BUILD_DIR ?? 'build');
export const PASSWORD = 'верный-пароль-2026';

// The server on a fresh data folder, serving the built page (dist/, or
// KOVREL_DIST_DIR); `invoke` calls a command, `queueDialogs` answers the next file
// dialogs with paths, `dialogLog` gives what the page asked of them.
export async function startServer() {
  const dataDir = await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-bench-'));
  const child = spawn(path.join(buildDir, 'kovrel-e2e-server'), ['--port', '0', '--dist', path.resolve(root, process.env.KOVREL_DIST_DIR ?? 'dist')], {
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
  const post = async (p, body) =>
    (await fetch(`${baseURL}${p}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) })).json();
  return {
    baseURL,
    dataDir,
    invoke: invoker(baseURL),
    queueDialogs: (paths) => post('/__test/dialog', { paths, answers: [] }),
    dialogLog: async () => (await fetch(`${baseURL}/__test/log`)).json(),
    // Ends the server; its data folder goes too unless `keep`.
    stop: async ({ keep = false } = {}) => {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((r) => child.once('exit', r));
      }
      if (!keep) await fs.rm(dataDir, { recursive: true, force: true });
    },
  };
}

export function invoker(baseURL) {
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

// Runs a tool of build/bench against the server's data folder; gives its output.
export function runSeedTool(name, args, dataDir) {
  return new Promise((resolve, reject) => {
    let out = '';
    const child = spawn(path.join(buildDir, 'bench', name), args, { env: { ...process.env, XDG_DATA_HOME: dataDir }, stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (d) => {
      out += d;
      process.stdout.write(d);
    });
    child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`${name} failed (${code})`))));
    child.on('error', reject);
  });
}

// A school psychologist's profile through the commands, unlocked with
// PASSWORD; `organization` names the organisation, `specialist` holds further
// members of the specialist's profile, `modules` are the enabled_modules of
// its configuration, `config` further members of it. Gives its slug.
export async function seedProfile(
  invoke,
  { organization = 'Школа', specialist = {}, modules = { reception_journal: true, consultation_journal: true }, config = {} } = {},
) {
  const profile = await invoke('db_create_profile', { displayName: 'Бенчмарк' });
  await invoke('db_unlock_profile', { profileSlug: profile.slug, password: PASSWORD });
  await invoke('installation_save_meta', {
    input: {
      country: 'RU',
      region: 'Москва',
      municipality: 'Москва',
      settlement: 'Москва',
      lat: 55.75,
      lng: 37.62,
      organization_type: 'school',
      organization_label: organization,
      telemetry_consent: false,
    },
  });
  await invoke('db_save_org_profile', {
    payload: { display_name: organization, isced_level: 2, org_kind: 'combined_school', org_sphere: 'education_system', education_org_type: 'lower_secondary' },
  });
  await invoke('db_save_specialist_profile', {
    payload: { display_name: 'Бенчмарк', role_text: 'Психолог', weekly_contract_minutes: 100, rate_type: 'fixed', rate_value: 0, ...specialist },
  });
  await invoke('terminal_save_config', {
    input: {
      edition: 'ru',
      mode: 'specialist',
      workspace_preset: 'specialist',
      org_type: 'education',
      manager_scope: null,
      job_title: 'Психолог',
      child_invite_code: 'CHILD-AB12CD34EF',
      parent_invite_code: null,
      parent_invite_in: null,
      child_invite_in: null,
      consumer_app: null,
      enabled_modules: modules,
      registry_enabled: false,
      ...config,
    },
  });
  return profile.slug;
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.KOVREL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
  });
}

// A page with the bridge shim, as the e2e tests have it; `options` go to
// the browser context.
export async function benchPage(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1180, height: 760 }, ...options });
  await context.addInitScript({ content: await fs.readFile(path.join(root, 'tests/e2e/bridge-shim.js'), 'utf8') });
  return { context, page: withStepLimits(await context.newPage()) };
}

// Unlocks the profile in the page and waits for the workspace rail.
export async function openWorkspace(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  const rail = page.locator('aside.workspace-sidebar');
  await rail.waitFor({ timeout: 60_000 });
  return rail;
}

// The floor of the people benchmarks: the whole list read as the guard
// reads it after unlock (ranges of `limit` ids, `inFlight` asked at once,
// the first before the highest id is known), with nothing learned. Needs
// nothing from its module, so that it also runs in a page as its source
// text. Gives the reads made.
export async function readPeopleAlone(call, limit, inFlight) {
  const asked = [];
  let lastId = Infinity;
  let next = 0;
  let reads = 0;
  const askMore = () => {
    for (; asked.length < inFlight && next < lastId; next += limit, reads += 1) {
      asked.push(call({ afterChange: 0, limit, afterId: next, throughId: next + limit }));
    }
  };
  askMore();
  while (asked.length > 0) {
    const page = await asked.shift();
    if (lastId === Infinity) lastId = page.last_id;
    askMore();
  }
  return reads;
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Every step of a page benchmark has a time limit: `work` within `ms`, or the
// run fails naming the step (a hung page never holds a run for ever; work
// that keeps the thread to itself fails once it returns).
export const STEP_LIMIT_MS = 120_000;
export async function limited(what, work, ms = STEP_LIMIT_MS) {
  let timer;
  const over = () => new Error(`step "${what}" took over ${ms} ms`);
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(over()), ms);
  });
  const t0 = performance.now();
  try {
    const value = await Promise.race([Promise.resolve().then(work), limit]);
    if (performance.now() - t0 > ms) throw over();
    return value;
  } finally {
    clearTimeout(timer);
  }
}

// The same for work that runs on this thread without a pause: it fails, naming
// the step, once it returns over its limit.
export function limitedSync(what, work, ms = STEP_LIMIT_MS) {
  const t0 = performance.now();
  const value = work();
  if (performance.now() - t0 > ms) throw new Error(`step "${what}" took over ${ms} ms`);
  return value;
}

// A page whose driver actions, waits and navigations time out after the step
// limit (the driver's own default is none for some), and whose scripts run
// in the page (evaluate) each within it too.
export function withStepLimits(page, ms = STEP_LIMIT_MS) {
  page.setDefaultTimeout(ms);
  page.setDefaultNavigationTimeout(ms);
  const evaluate = page.evaluate.bind(page);
  page.evaluate = (fn, arg) => limited('a script in the page', () => evaluate(fn, arg), ms);
  return page;
}

export async function writeResult(name, result) {
  const out = path.join(root, 'test-results', 'bench');
  await fs.mkdir(out, { recursive: true });
  await fs.writeFile(path.join(out, name), JSON.stringify(result, null, 2));
}

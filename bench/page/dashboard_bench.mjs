// The specialist dashboard on a large profile: 5,000 cases (half situations,
// half registry subjects), 100,000 consultations over two years, 200 leads and
// 300 group sessions. Run by hand after `make bench` (it needs
// build/bench/seed_cases):
//
//   node bench/page/dashboard_bench.mjs [build-dir]            the sources
//   xvfb-run -a node bench/page/dashboard_bench.mjs [build-dir] --window
//   xvfb-run -a node bench/page/dashboard_bench.mjs [build-dir] --window-only
//   node bench/page/dashboard_bench.mjs [build-dir] --reads     pages read from the disk
//   ... --data DIR     seeds DIR once and keeps it for the next runs
//   KOVREL_BENCH_RUNS=N    pairs and launches (default 5)
//
// First the first dashboard after an unlock (the database's own page cache
// cold) against a second load of the same dashboard (warm), pair by pair;
// then the same in a fresh process each time with the OS page cache of the
// profile's file dropped before it (posix_fadvise DONTNEED through dd, fincore
// showing no page left); then each source of the dashboard alone through the
// real dispatcher (a pipe to kovrel-invoke), and the page's loader over the
// same pipe; with --window also the first dashboard in the application's own
// window (WebKitGTK, driven by WebKitWebDriver), a fresh process on a dropped
// cache for each launch, timed by the page's clock from the click on "Войти",
// from the unlock's answer and from the loading card to the tiles shown, and
// then from the click on a period to the tiles.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { performance } from 'node:perf_hooks';
import { limited } from './pageBench.mjs';
import { startWebDriver } from './windowDriver.mjs';

const args = process.argv.slice(2);
const withWindow = args.includes('--window');
const kept = args.includes('--data') ? path.resolve(args[args.indexOf('--data') + 1]) : null;
const buildDir = path.resolve(args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--data') ?? process.env.KOVREL_BUILD_DIR ?? 'build');
const dataDir = kept ?? mkdtempSync(path.join(tmpdir(), 'kovrel-dashboard-bench-'));
const seededMark = path.join(dataDir, 'dashboard-bench-seeded');
const env = { ...process.env, XDG_DATA_HOME: dataDir };
const PASSWORD = 'верный-пароль-2026';
const RUNS = Number(process.env.KOVREL_BENCH_RUNS ?? 5);

// A pipe to kovrel-invoke as the page's command bridge.
function startInvoke() {
  const child = spawn(path.join(buildDir, 'kovrel-invoke'), [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const answer = JSON.parse(line);
    const { resolve, reject } = waiting.shift();
    if (Object.hasOwn(answer, 'err')) reject(new Error(answer.err));
    else resolve(answer.ok);
  });
  const call = ({ cmd, args: a }) =>
    new Promise((resolve, reject) => {
      waiting.push({ resolve, reject });
      child.stdin.write(`${JSON.stringify({ cmd, args: a ?? {} })}\n`);
    });
  const stop = () => new Promise((r) => (child.stdin.end(), child.once('exit', r)));
  // Bytes the process has had read from the disk (not from the OS cache).
  const diskReads = () => Number(/read_bytes: (\d+)/.exec(readFileSync(`/proc/${child.pid}/io`, 'utf8'))[1]);
  return { call, stop, diskReads };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const range = (xs) => `${median(xs).toFixed(0)} ms (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;

async function prepare() {
  const pipe = startInvoke();
  globalThis.window = { webkit: { messageHandlers: { kovrel: { postMessage: pipe.call } } } };
  if (existsSync(seededMark)) {
    const [profile] = await pipe.call({ cmd: 'db_list_profiles' });
    await pipe.stop();
    return profile.slug;
  }
  const { completeSpecialistSetup } = await import('../../tests/e2e/fixtures.mjs');
  const invoke = (cmd, a) => pipe.call({ cmd, args: a });
  await completeSpecialistSetup(invoke, { password: PASSWORD });
  const [profile] = await invoke('db_list_profiles');
  await pipe.stop();
  const t0 = performance.now();
  const seeded = spawnSync(path.join(buildDir, 'bench', 'seed_cases'), [profile.slug, PASSWORD, '5000', '--dashboard', '100000', '200'], {
    env,
    encoding: 'utf8',
  });
  if (seeded.status !== 0) throw new Error(`seeding failed: ${seeded.stderr}`);
  console.log(`seeded in ${((performance.now() - t0) / 1000).toFixed(1)} s: ${seeded.stdout.trim()}`);
  if (kept) mkdirSync(seededMark);
  return profile.slug;
}

// Lock, unlock, and time the month's dashboard (cold) and then the same
// dashboard again (warm, the floor), RUNS pairs; the ratio is taken per pair.
// The unlock itself (Argon2id) is not counted.
async function firstAfterUnlock(slug) {
  const pipe = startInvoke();
  globalThis.window.webkit.messageHandlers.kovrel.postMessage = pipe.call;
  const { invoke } = await import('../../web/common/invoke.js');
  const { loadDashboardStats } = await import('../../web/registry/dashboards/specialistStats.js');
  const cold = [];
  const warm = [];
  const ratios = [];
  const sourceTimes = [];
  for (let i = 0; i <= RUNS; i += 1) {
    await invoke('db_lock');
    await limited('the unlock', () => invoke('db_unlock_profile', { profileSlug: slug, password: PASSWORD }));
    const timings = {};
    let t0 = performance.now();
    await limited('the first dashboard', () => loadDashboardStats({ period: 'month', timings }));
    const c = performance.now() - t0;
    t0 = performance.now();
    await limited('the dashboard again', () => loadDashboardStats({ period: 'month' }));
    const w = performance.now() - t0;
    if (i === 0) continue; // the warm-up pair
    cold.push(c);
    warm.push(w);
    ratios.push(c / w);
    sourceTimes.push(timings);
  }
  await pipe.stop();
  console.log('\n| first dashboard after unlock (month) | median (range) |\n|---|---|');
  console.log(`| first load, cold | ${range(cold)} |`);
  console.log(`| second load, warm (floor) | ${range(warm)} |`);
  console.log(`| ratio per pair | ${median(ratios).toFixed(2)}× (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}) |`);
  const names = Object.keys(sourceTimes[0] ?? {});
  console.log(`\nsources of the cold loads, median ms: ${names.map((n) => `${n} ${median(sourceTimes.map((t) => t[n] ?? 0)).toFixed(0)}`).join(', ')}`);
}

// The profile's database file under the data folder.
function databaseFile(slug) {
  const found = spawnSync('find', [dataDir, '-path', `*/profiles/${slug}/cases.sqlite`], { encoding: 'utf8' })
    .stdout.trim()
    .split('\n')[0];
  if (!found) throw new Error(`no database for ${slug}`);
  return found;
}

// Drops the OS page cache of the file (posix_fadvise DONTNEED, through dd)
// and checks with fincore that no page of it is left in memory.
function dropFileCache(file) {
  spawnSync('sync', [file]);
  const dd = spawnSync('dd', [`if=${file}`, 'iflag=nocache', 'count=0', 'status=none']);
  if (dd.status !== 0) throw new Error(`dd failed: ${dd.stderr}`);
  const pages = spawnSync('fincore', ['--raw', '--noheadings', '--output', 'PAGES', file], { encoding: 'utf8' }).stdout.trim();
  if (pages !== '0') throw new Error(`${pages} pages of ${file} still cached`);
}

// The first dashboard of a fresh process after an unlock with the file's OS
// page cache dropped (cold), against the same dashboard right after in the
// same process (warm), RUNS pairs after a warm-up pair.
async function coldProcess(slug) {
  const file = databaseFile(slug);
  const { invoke } = await import('../../web/common/invoke.js');
  const { loadDashboardStats } = await import('../../web/registry/dashboards/specialistStats.js');
  const cold = [];
  const warm = [];
  const unlocks = [];
  const sourceTimes = [];
  for (let i = 0; i <= RUNS; i += 1) {
    dropFileCache(file);
    const pipe = startInvoke();
    globalThis.window.webkit.messageHandlers.kovrel.postMessage = pipe.call;
    let t0 = performance.now();
    await limited('the unlock', () => invoke('db_unlock_profile', { profileSlug: slug, password: PASSWORD }));
    const u = performance.now() - t0;
    const timings = {};
    t0 = performance.now();
    await limited('the first dashboard', () => loadDashboardStats({ period: 'month', timings }));
    const c = performance.now() - t0;
    t0 = performance.now();
    await limited('the dashboard again', () => loadDashboardStats({ period: 'month' }));
    const w = performance.now() - t0;
    await pipe.stop();
    if (i === 0) continue;
    cold.push(c);
    warm.push(w);
    unlocks.push(u);
    sourceTimes.push(timings);
  }
  console.log('\n| fresh process, OS cache of the file dropped (month) | median (range) |\n|---|---|');
  console.log(`| unlock (key derivation, open, migration check) | ${range(unlocks)} |`);
  console.log(`| first dashboard, cold | ${range(cold)} |`);
  console.log(`| the same again, warm | ${range(warm)} |`);
  const names = Object.keys(sourceTimes[0] ?? {});
  console.log(`\nsources of the cold loads, median ms: ${names.map((n) => `${n} ${median(sourceTimes.map((t) => t[n] ?? 0)).toFixed(0)}`).join(', ')}`);
}

async function sources(slug) {
  const pipe = startInvoke();
  globalThis.window.webkit.messageHandlers.kovrel.postMessage = pipe.call;
  const { invoke } = await import('../../web/common/invoke.js');
  const { loadDashboardStats, dashboardPeriodRange } = await import('../../web/registry/dashboards/specialistStats.js');
  await invoke('db_unlock_profile', { profileSlug: slug, password: PASSWORD });
  const month = dashboardPeriodRange('month');
  const all = dashboardPeriodRange('all');
  const alone = {
    db_dashboard_l1: () => invoke('db_dashboard_l1'),
    'db_research_monthly_metrics (month)': () => invoke('db_research_monthly_metrics', { periodStart: month.periodStart, periodEnd: month.periodEnd }),
    'db_research_monthly_metrics (all time)': () => invoke('db_research_monthly_metrics', { periodStart: all.periodStart, periodEnd: all.periodEnd }),
    'db_dashboard_cases (month)': () => invoke('db_dashboard_cases', { ...month, themeCards: 60, reportCases: 40 }),
    'db_dashboard_cases (all time)': () => invoke('db_dashboard_cases', { ...all, themeCards: 60, reportCases: 40 }),
    site_portal_get: () => invoke('site_portal_get'),
    inbox_lead_counts: () => invoke('inbox_lead_counts', { centerId: null }),
    db_list_group_sessions: () => invoke('db_list_group_sessions'),
  };
  const rows = [];
  for (const [name, run] of Object.entries(alone)) {
    const times = [];
    for (let i = 0; i < RUNS; i += 1) {
      const t0 = performance.now();
      await limited(name, run);
      times.push(performance.now() - t0);
    }
    rows.push([name, times]);
  }
  for (const period of ['month', 'all']) {
    const times = [];
    for (let i = 0; i < RUNS; i += 1) {
      const t0 = performance.now();
      await limited(`the dashboard (${period})`, () => loadDashboardStats({ period }));
      times.push(performance.now() - t0);
    }
    rows.push([`loadDashboardStats (${period}), whole`, times]);
  }
  await pipe.stop();
  console.log('\n| source | time, median (range) |\n|---|---|');
  for (const [name, times] of rows) console.log(`| ${name} | ${range(times)} |`);
}

// What each source of the first dashboard (month) reads from the disk, and
// the whole loader: for each, RUNS fresh processes on a dropped OS cache of
// the file, the unlock first (its own reads not counted), then the source;
// the bytes the process had read from the disk (/proc/PID/io read_bytes) in
// pages of 4 KiB, the database's page size.
async function diskReads(slug) {
  const file = databaseFile(slug);
  const { invoke } = await import('../../web/common/invoke.js');
  const { loadDashboardStats, dashboardPeriodRange } = await import('../../web/registry/dashboards/specialistStats.js');
  const month = dashboardPeriodRange('month');
  const alone = {
    db_dashboard_l1: () => invoke('db_dashboard_l1'),
    'db_research_monthly_metrics (month)': () => invoke('db_research_monthly_metrics', { periodStart: month.periodStart, periodEnd: month.periodEnd }),
    'db_dashboard_cases (month)': () => invoke('db_dashboard_cases', { ...month, themeCards: 60, reportCases: 40 }),
    db_list_group_sessions: () => invoke('db_list_group_sessions'),
    'loadDashboardStats (month), whole': () => loadDashboardStats({ period: 'month' }),
  };
  console.log('\n| read from the disk, cold file, fresh process (month) | pages of 4 KiB, median (range) | time, median (range) |\n|---|---|---|');
  for (const [name, run] of Object.entries(alone)) {
    const pages = [];
    const times = [];
    for (let i = 0; i < RUNS; i += 1) {
      dropFileCache(file);
      const pipe = startInvoke();
      globalThis.window.webkit.messageHandlers.kovrel.postMessage = pipe.call;
      await limited('the unlock', () => invoke('db_unlock_profile', { profileSlug: slug, password: PASSWORD }));
      const before = pipe.diskReads();
      const t0 = performance.now();
      await limited(name, run);
      times.push(performance.now() - t0);
      pages.push((pipe.diskReads() - before) / 4096);
      await pipe.stop();
    }
    const span = (xs) => `${median(xs).toFixed(0)} (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
    console.log(`| ${name} | ${span(pages)} | ${range(times)} |`);
  }
}

// Clicks a period and resolves with the page's milliseconds until the tiles
// stand again with no loading card.
const PERIOD_SCRIPT = `
  const [label, done] = [arguments[0], arguments[arguments.length - 1]];
  const button = [...document.querySelectorAll('.dashboard-periods button')].find((b) => b.textContent === label);
  const ready = () => !document.querySelector('.dashboard-loading') && document.querySelector('.dashboard-tile');
  const t0 = performance.now();
  let seenLoading = false;
  const look = () => {
    if (document.querySelector('.dashboard-loading')) seenLoading = true;
    if (seenLoading && ready()) { observer.disconnect(); done(performance.now() - t0); }
  };
  const observer = new MutationObserver(look);
  observer.observe(document.body, { subtree: true, childList: true });
  button.click();`;

// Clicks "Войти" and resolves with the page's milliseconds from the click to
// the first tiles, and from the dashboard's loading card to them: the first
// load of the unlocked profile, read while the page cache is still cold.
// The unlock's answer is when the button, busy ("Открываем…") while the
// unlock runs, is busy no more.
const FIRST_LOAD_SCRIPT = `
  const done = arguments[arguments.length - 1];
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Войти');
  const busy = () => [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Открываем…');
  const t0 = performance.now();
  let loading = null;
  let sent = false;
  let unlocked = null;
  const look = () => {
    if (!sent && busy()) sent = true;
    if (sent && unlocked === null && !busy()) unlocked = performance.now();
    if (loading === null && document.querySelector('.dashboard-loading')) loading = performance.now();
    if (loading !== null && !document.querySelector('.dashboard-loading') && document.querySelector('.dashboard-tile')) {
      observer.disconnect();
      const t = performance.now();
      done({ total: t - t0, load: t - loading, afterUnlock: t - (unlocked ?? t0) });
    }
  };
  const observer = new MutationObserver(look);
  observer.observe(document.body, { subtree: true, childList: true, characterData: true });
  button.click();`;

// RUNS+1 launches of the application (the first a warm-up), each a fresh
// process on the profile whose file's OS page cache was dropped before it:
// the click on "Войти" to the first dashboard's tiles, and the dashboard's
// loading card to them. The last launch then times the period buttons.
async function inWindow(slug) {
  const file = databaseFile(slug);
  const driver = await startWebDriver(buildDir, env);
  let session;
  const totals = [];
  const loads = [];
  const afterUnlock = [];
  try {
    for (let i = 0; i <= RUNS; i += 1) {
      dropFileCache(file);
      session = await driver.launch();
      const field = await session.find('//input[@type="password"]');
      await session.type(field, PASSWORD);
      await session.find('//button[normalize-space()="Войти"]');
      const first = await session.script(FIRST_LOAD_SCRIPT);
      if (i > 0) {
        totals.push(first.total);
        loads.push(first.load);
        afterUnlock.push(first.afterUnlock);
      }
      if (i < RUNS) {
        await session.end();
        session = null;
      }
    }
    console.log('\n| first dashboard in the window, OS cache of the file dropped, fresh process | median (range) |\n|---|---|');
    console.log(`| "Войти" clicked to the tiles (unlock with Argon2id included) | ${range(totals)} |`);
    console.log(`| the unlock's answer to the tiles | ${range(afterUnlock)} |`);
    console.log(`| the dashboard's loading card to the tiles | ${range(loads)} |`);
    const shown = { Month: [], 'All time': [], Week: [] };
    for (let i = 0; i < RUNS; i += 1) {
      for (const label of ['All time', 'Week', 'Month']) shown[label].push(await session.script(PERIOD_SCRIPT, [label]));
    }
    console.log('\n| period (window) | click to tiles, median (range) |\n|---|---|');
    for (const [label, times] of Object.entries(shown)) console.log(`| ${label} | ${range(times)} |`);
  } finally {
    await session?.end();
    driver.stop();
  }
}

try {
  const slug = await prepare();
  if (args.includes('--window-only')) {
    await inWindow(slug);
  } else if (args.includes('--reads')) {
    await diskReads(slug);
  } else {
    await firstAfterUnlock(slug);
    await coldProcess(slug);
    await sources(slug);
    if (withWindow) await inWindow(slug);
  }
} finally {
  if (!kept) rmSync(dataDir, { recursive: true, force: true });
}

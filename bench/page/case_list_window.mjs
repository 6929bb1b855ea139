#!/usr/bin/env node
// The case list in the application's own window (WebKitGTK, driven by
// WebKitWebDriver) at a large profile and at a small one, the floor of its
// memory: N cases (default 100,000; half of them situations, the rows of the
// list, with 20 KB artifacts each, seeded by bench/seed_cases) against 1,000.
//
//   make bench && npm run --silent build && cmake --build build
//   unshare -n bash -c 'ip link set lo up && xvfb-run -a node bench/page/case_list_window.mjs [N] [launches] [--shots DIR] [--at-once] [--unlisted]'
//
// Each launch is a fresh process: the unlock, then a click on "Кейсы"
// ("Cases" in the international build) in the rail, timed by the page's own clock to the first row in the document and
// to the frame after it; the web process's resident size once the list
// stands; then the page scrolled to the end in STEPS jumps, one a frame (a
// screen at a time at 1,000 cases; far more than a screen at 100,000, each
// jump drawing rows never drawn before), the longest gap between two frames (the page's longest task while scrolling: WebKit
// has no long-task entries), and the last row drawn. With --shots, the first
// launch's window is saved as PNGs (the list at once, at the end). With
// --at-once, "Кейсы" is clicked as soon as the rail is there, before the page
// has read the list ahead (the list's own read, timed whole). The floor's
// launches then go on drawing a screen a frame until they have drawn as many
// frames as the large list's scroll, and the resident size is read again:
// the engine's painting keeps memory for every frame drawn, whatever the
// list's length. With --unlisted, both profiles' lists of people are
// emptied (the guard knows nobody): what the case list holds without the
// guard's people. A launch whose web process crashes is made again (the
// output counts them).
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { PASSWORD, buildDir, median, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';
import { startWebDriver } from './windowDriver.mjs';

const args = process.argv.slice(2);
const shots = args.includes('--shots') ? path.resolve(args[args.indexOf('--shots') + 1]) : null;
const plain = args.filter((a, i) => !a.startsWith('--') && args[i - 1] !== '--shots');
const AT_ONCE = args.includes('--at-once');
const UNLISTED = args.includes('--unlisted');
const N = Number(plain[0] ?? 100000);
const LAUNCHES = Number(plain[1] ?? 3);
const FLOOR_CASES = 1000;
const STEPS = 200;
const MAX_CRASHES = 6;

const UNLOCK_SCRIPT = `
  const done = arguments[arguments.length - 1];
  [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Войти').click();
  const look = () => (document.querySelector('aside.workspace-sidebar') ? done(true) : setTimeout(look, 20));
  look();`;

// The click on "Кейсы" to the first row in the document and to the frame
// after it, and the list's size as the rows tell a screen reader.
const OPEN_SCRIPT = `
  const done = arguments[arguments.length - 1];
  const rail = document.querySelector('aside.workspace-sidebar');
  const button = [...rail.querySelectorAll('button')].find((b) => /(Кейсы|Cases)$/.test(b.textContent.trim()));
  if (!button) return done({ error: 'no "Кейсы" / "Cases" in the rail: ' + [...rail.querySelectorAll('button')].map((b) => b.textContent.trim()).join(' | ') });
  const t0 = performance.now();
  const seen = () => {
    const row = document.querySelector('.case-rows > li .case-row');
    if (!row) return false;
    observer.disconnect();
    clearTimeout(late);
    const shown = performance.now() - t0;
    requestAnimationFrame(() => setTimeout(() => done({ shown, painted: performance.now() - t0, size: Number(row.parentElement.getAttribute('aria-setsize')), drawn: document.querySelectorAll('.case-rows > li').length }), 0));
    return true;
  };
  const observer = new MutationObserver(seen);
  observer.observe(document.body, { subtree: true, childList: true });
  button.click();
  const late = setTimeout(() => { observer.disconnect(); done({ error: 'no row in 60 s' }); }, 60000);`;

// Scrolls on towards the end in jumps of `jump` pixels (at least the page's
// height), one a frame, for at most `frames` frames (so that one script stays
// within the driver's own limit on a script's time): the gaps between the
// frames, whether the end was reached, and then the last row drawn.
const SCROLL_SCRIPT = `
  const [steps, frames, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  const jump = Math.max(window.innerHeight, (document.documentElement.scrollHeight - window.innerHeight) / steps);
  const gaps = [];
  let last = null;
  const step = (t) => {
    if (last !== null) gaps.push(t - last);
    last = t;
    const end = document.documentElement.scrollHeight - window.innerHeight;
    if (window.scrollY >= end - 1 || gaps.length >= frames) {
      const atEnd = window.scrollY >= end - 1;
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const rows = [...document.querySelectorAll('.case-rows > li')];
        const lastRow = rows.reduce((a, r) => (Number(r.getAttribute('aria-posinset')) > Number(a?.getAttribute('aria-posinset') ?? 0) ? r : a), null);
        done(JSON.stringify({ atEnd, gaps, lastRow: Number(lastRow?.getAttribute('aria-posinset') ?? 0), drawn: rows.length }));
      }));
      return;
    }
    window.scrollBy(0, jump);
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

// The whole scroll to the end, in scripts of at most 40 frames.
async function scrollToEnd(session) {
  const t0 = Date.now();
  const gaps = [];
  let retried = 0;
  for (;;) {
    let part;
    try {
      part = JSON.parse(await session.script(SCROLL_SCRIPT, [STEPS, 40], 60_000));
    } catch (e) {
      // Now and then the driver cannot read a script's answer ("Could not
      // parse script result"); the scroll goes on from where it stands, and
      // the output says how many scripts were run again.
      if (!/Could not parse script result/.test(e.message) || retried >= 3) throw e;
      retried += 1;
      continue;
    }
    gaps.push(...part.gaps);
    if (part.atEnd) return { ms: Date.now() - t0, frames: gaps.length, longestGap: Math.max(0, ...gaps), lastRow: part.lastRow, drawn: part.drawn, retried };
  }
}

// Scrolls a screen a frame for `frames` frames, from the top again when the
// end is reached: the floor's page drawing as many frames as the large
// list's scroll did (each frame at 100,000 cases draws rows never drawn
// before; the engine's painting keeps memory for each).
const CYCLE_SCRIPT = `
  const [frames, done] = [arguments[0], arguments[arguments.length - 1]];
  let drawn = 0;
  const step = () => {
    const end = document.documentElement.scrollHeight - window.innerHeight;
    if (window.scrollY >= end - 1) window.scrollTo(0, 0);
    else window.scrollBy(0, window.innerHeight);
    drawn += 1;
    if (drawn < frames) requestAnimationFrame(step);
    else requestAnimationFrame(() => done(drawn));
  };
  requestAnimationFrame(step);`;

async function drawFrames(session, frames) {
  for (let left = frames; left > 0; left -= 40) await session.script(CYCLE_SCRIPT, [Math.min(40, left)], 60_000);
}

const TO_TOP_SCRIPT = `
  const done = arguments[arguments.length - 1];
  window.scrollTo(0, 0);
  requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`;

// Resident size, MiB, of the web processes below the driver's process tree
// (the application's page).
function webProcessMiB(rootPid) {
  const ps = spawnSync('ps', ['-eo', 'pid=,ppid=,rss=,comm='], { encoding: 'utf8' }).stdout.trim().split('\n');
  const procs = ps.map((l) => l.trim().split(/\s+/)).map(([pid, ppid, rss, comm]) => ({ pid: Number(pid), ppid: Number(ppid), rss: Number(rss), comm }));
  const below = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of procs) {
      if (!below.has(p.pid) && below.has(p.ppid)) {
        below.add(p.pid);
        grew = true;
      }
    }
  }
  return procs.filter((p) => below.has(p.pid) && p.comm.startsWith('WebKitWebProces')).reduce((sum, p) => sum + p.rss, 0) / 1024;
}

async function screenshot(driver, session, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  const png = await driver.wd('GET', `${session.s}/screenshot`);
  writeFileSync(path.join(shots, name), Buffer.from(png, 'base64'));
}

async function seeded(n) {
  const server = await startServer();
  const slug = await seedProfile(server.invoke);
  await runSeedTool('seed_cases', [slug, PASSWORD, String(n), ...(UNLISTED ? ['unlisted'] : [])], server.dataDir);
  await server.invoke('db_lock');
  await server.stop({ keep: true });
  return server;
}

// With `sameFrames`, each launch then draws frames until it has drawn as
// many as that in all, and the resident size is read again.
async function measure(n, launches, shotPrefix, sameFrames = 0) {
  const server = await seeded(n);
  const env = { ...process.env, XDG_DATA_HOME: server.dataDir };
  let driver = await startWebDriver(buildDir, env);
  const runs = [];
  runs.crashed = 0;
  try {
    for (let i = 0; i <= launches; i += 1) {
      const session = await driver.launch();
      try {
        const field = await session.find('//input[@type="password"]');
        await session.type(field, PASSWORD);
        await session.find('//button[normalize-space()="Войти"]');
        await session.script(UNLOCK_SCRIPT, [], 120_000);
        if (!AT_ONCE) await new Promise((r) => setTimeout(r, 1500)); // the first screen's reads settle
        const before = webProcessMiB(driver.pid);
        const open = await session.script(OPEN_SCRIPT, [], 90_000);
        if (open.error) throw new Error(open.error);
        await new Promise((r) => setTimeout(r, 1000));
        const listed = webProcessMiB(driver.pid);
        if (i === 1 && shotPrefix) await screenshot(driver, session, `${shotPrefix}-at-once.png`);
        const scroll = await scrollToEnd(session);
        const scrolled = webProcessMiB(driver.pid);
        if (i === 1 && shotPrefix) await screenshot(driver, session, `${shotPrefix}-at-the-end.png`);
        let sameFramesMiB = null;
        if (sameFrames > scroll.frames) {
          await drawFrames(session, sameFrames - scroll.frames);
          sameFramesMiB = webProcessMiB(driver.pid);
        }
        await session.script(TO_TOP_SCRIPT);
        if (i > 0) runs.push({ ...open, before, listed, scrolled, scroll, sameFramesMiB });
      } catch (e) {
        // The web process crashed under the software renderer (the kernel's
        // log names swrast_dri.so; the driver says so, or cannot read the
        // script's answer): the launch is made again with a fresh driver, at
        // most MAX_CRASHES times in a run, and the output counts them.
        if (!/page crash|Could not parse script result/.test(e.message) || runs.crashed >= MAX_CRASHES) throw e;
        runs.crashed += 1;
        i -= 1;
        driver.stop();
        driver = await startWebDriver(buildDir, env);
        continue;
      }
      await session.end();
    }
  } finally {
    driver.stop();
    rmSync(server.dataDir, { recursive: true, force: true });
  }
  return runs;
}

const range = (xs, digits = 0) => `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;

const load = () => spawnSync('cat', ['/proc/loadavg'], { encoding: 'utf8' }).stdout.trim().split(' ').slice(0, 3).join(' ');
const startLoad = load();
const large = await measure(N, LAUNCHES, 'case-list');
const small = await measure(FLOOR_CASES, LAUNCHES, null, median(large.map((r) => r.scroll.frames)));
const result = {
  cases: N,
  floorCases: FLOOR_CASES,
  launches: LAUNCHES,
  atOnce: AT_ONCE,
  unlisted: UNLISTED,
  load: [startLoad, load()],
  large,
  small,
  crashed: [large.crashed, small.crashed],
};
for (const [label, runs] of [
  [`${N} cases`, large],
  [`${FLOOR_CASES} cases`, small],
]) {
  console.log(`\n${label} (${runs[0].size} rows in the list), ${runs.length} launches after a warm-up (${runs.crashed} more crashed and were made again):`);
  console.log(
    `  "Кейсы" clicked → first row in the document ${range(runs.map((r) => r.shown))} ms, painted ${range(runs.map((r) => r.painted))} ms; rows drawn ${runs[0].drawn}`,
  );
  console.log(
    `  web process: before the click ${range(runs.map((r) => r.before))} MiB, the list shown ${range(runs.map((r) => r.listed))} MiB, scrolled to the end ${range(runs.map((r) => r.scrolled))} MiB`,
  );
  console.log(
    `  scrolled to the end, a jump a frame: ${range(runs.map((r) => r.scroll.ms))} ms in ${median(runs.map((r) => r.scroll.frames))} frames, longest frame gap ${range(runs.map((r) => r.scroll.longestGap))} ms, last row drawn ${runs[0].scroll.lastRow}; scripts run again ${runs.reduce((n, r) => n + r.scroll.retried, 0)}`,
  );
}
const growth = (runs) => median(runs.map((r) => r.scrolled));
const sameFrames = median(small.map((r) => r.sameFramesMiB ?? r.scrolled));
console.log(
  `\nweb process, scrolled to the end: ${N} cases ${growth(large).toFixed(0)} MiB against ${growth(small).toFixed(0)} MiB at ${FLOOR_CASES} (+${(growth(large) - growth(small)).toFixed(0)} MiB); against ${sameFrames.toFixed(0)} MiB at ${FLOOR_CASES} drawn as many frames, ${range(small.map((r) => r.sameFramesMiB ?? r.scrolled))} (+${(growth(large) - sameFrames).toFixed(0)} MiB); load ${result.load.join(' → ')}`,
);
await writeResult('case_list_window.json', result);

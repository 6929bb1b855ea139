#!/usr/bin/env node
// The outgoing guard's people after an unlock in the application's own
// window (WebKitGTK, the bridge its script message handler), driven by
// WebKitWebDriver, side by side with its floor: the profile
// people_after_unlock.mjs seeds (N cases, default 10,000, each a family of
// its own), and the same profile with its list of people emptied (seed_cases
// … people-unlisted: the guard reads one empty page and knows nobody), a
// fresh process each launch, the two in turn (a warm-up launch of each
// first, then pairs, the first of a pair alternating), the OS cache warm.
//
//   make bench && npx vite build && cmake --build build
//   taskset -c 4-7 unshare -n bash -c 'ip link set lo up && xvfb-run -a node bench/page/people_in_window.mjs [N] [pairs]'
//
// From the page's own timeline (performance marks): the unlock click, the
// first screen drawn (kovrel:first-screen-drawn), the guard ready
// (kovrel:people-ready); the web process's resident set when the guard is
// ready (as soon as the driver sees it), 500 ms and 3 s after, and its peak
// resident set since it started (read 500 ms after). Those readings come at
// different delays after each launch's first screen (the floor's guard is
// ready at once, the target's some 300 ms later), while the workspace goes
// on loading in both; so the web process's resident set is also sampled
// every 10 ms from the click on, the page's timeline set on the wall clock
// by performance.timeOrigin, and each pair is compared again at one moment:
// the target at its readings against the floor at the same delay after its
// own first screen, and both 5 s after their first screens.
// Then, for the full list, the floor of the read: the same pages through the
// same bridge with nothing learned. Before the launches, the bytes of the
// list's answers (the ranges the guard reads), by column.
import fs from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { PEOPLE_PAGE, RANGES_IN_FLIGHT } from '../../web/common/privacy/knownPeople.js';
import { PASSWORD, buildDir, median, readPeopleAlone, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';
import { startWebDriver } from './windowDriver.mjs';

const N = Number(process.argv[2] ?? 10000);
const PAIRS = Number(process.argv[3] ?? 5);

// The bridge's postMessage cannot be wrapped in the window (the shell
// defines it read-only), so the reads of the list are not timed one by one.
const UNLOCK_SCRIPT = `
  const done = arguments[arguments.length - 1];
  const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Войти');
  performance.mark('kovrel:unlock-click');
  button.click();
  const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
  const t0 = performance.now();
  const look = () => {
    if (at('kovrel:people-ready') !== null) {
      done({
        unlock: at('kovrel:unlock-click'),
        drawn: at('kovrel:first-screen-drawn'),
        ready: at('kovrel:people-ready'),
        origin: performance.timeOrigin,
        now: performance.now(),
      });
    } else if (performance.now() - t0 > 110000) {
      done({ error: 'the guard was not ready in time' });
    } else {
      setTimeout(look, 20);
    }
  };
  look();`;

// The same pages as the guard reads them, through the page's own bridge
// call, with nothing learned.
const READ_ONLY_SCRIPT = `
  const [limit, inFlight, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
  const call = (args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_people_changes', args });
  (async () => {
    const t0 = performance.now();
    const reads = await (${readPeopleAlone})(call, limit, inFlight);
    done({ ms: performance.now() - t0, reads });
  })().catch((e) => done({ error: String(e) }));`;

const range = (xs, digits = 0) => `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;
const load = () => (process.platform === 'linux' ? execFileSync('cat', ['/proc/loadavg']).toString().split(' ').slice(0, 3).join(' ') : '');

// The web processes under `pid`, by id.
async function webProcesses(pid) {
  const parent = new Map();
  const names = new Map();
  for (const entry of await fs.readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await fs.readFile(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parent.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // A process that ended meanwhile.
    }
  }
  const under = (p) => {
    for (let q = p; q > 1; q = parent.get(q) ?? 0) if (q === pid) return true;
    return false;
  };
  return [...names].filter(([p, name]) => name.startsWith('WebKitWebProces') && under(p)).map(([p]) => p);
}

// The web processes' resident set every `everyMs`, read from statm (a
// page count: no walk of /proc each time), as [wall-clock ms, MiB] pairs;
// `stop()` ends the sampling and gives them.
function sampleResidentSet(pids, everyMs = 10) {
  const page = 4096 / (1024 * 1024);
  const samples = [];
  const read = () => {
    let pages = 0;
    for (const p of pids) {
      try {
        pages += Number(readFileSync(`/proc/${p}/statm`, 'utf8').split(' ')[1]);
      } catch {
        // The process ended; what is left counts.
      }
    }
    samples.push([Date.now(), pages * page]);
  };
  read();
  let timer = setInterval(read, everyMs);
  return {
    samples,
    stop: () => {
      if (timer !== null) {
        clearInterval(timer);
        timer = null;
        read();
      }
      return samples;
    },
  };
}

// The resident set at wall-clock `t` in `samples`, taken linearly between
// the two samples around it.
function residentAt(samples, t) {
  const i = samples.findIndex(([at]) => at >= t);
  if (i < 0) return null;
  if (i === 0) return samples[0][0] === t ? samples[0][1] : null;
  const [[t0, r0], [t1, r1]] = [samples[i - 1], samples[i]];
  return t1 === t0 ? r1 : r0 + ((r1 - r0) * (t - t0)) / (t1 - t0);
}

// The web processes (WebKitWebProcess) under `pid`: their resident set and
// peak resident set, MiB.
async function webProcessMemory(pid) {
  let rss = 0;
  let hwm = 0;
  for (const p of await webProcesses(pid)) {
    const status = await fs.readFile(`/proc/${p}/status`, 'utf8');
    rss += Number(status.match(/VmRSS:\s+(\d+)/)?.[1] ?? 0) / 1024;
    hwm += Number(status.match(/VmHWM:\s+(\d+)/)?.[1] ?? 0) / 1024;
  }
  return { rss, hwm };
}

// The bytes of the ranges the guard reads after unlock, as the back end
// writes them (the server's {"ok": …} taken off), and of each column.
async function answerBytes(baseURL) {
  const bytes = { answers: 0, reads: 0, columns: {} };
  for (let afterId = 0, lastId = Infinity; afterId < lastId; afterId += PEOPLE_PAGE) {
    const res = await fetch(`${baseURL}/__invoke`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ cmd: 'db_list_people_changes', args: { afterChange: 0, limit: PEOPLE_PAGE, afterId, throughId: afterId + PEOPLE_PAGE } }),
    });
    const text = await res.text();
    bytes.answers += Buffer.byteLength(text) - '{"ok":}'.length;
    bytes.reads += 1;
    const page = JSON.parse(text).ok;
    lastId = page.last_id;
    for (const [k, v] of Object.entries(page)) if (Array.isArray(v)) bytes.columns[k] = (bytes.columns[k] ?? 0) + Buffer.byteLength(JSON.stringify(v));
  }
  return bytes;
}

async function seeded(kind) {
  const server = await startServer();
  const slug = await seedProfile(server.invoke, { config: { registry_enabled: true } });
  await runSeedTool('seed_cases', [slug, PASSWORD, String(N), kind], server.dataDir);
  const rows = (await server.invoke('db_list_people_changes', { afterChange: 0, limit: 5000 })).next_after_change;
  const bytes = kind === 'people' ? await answerBytes(server.baseURL) : null;
  await server.invoke('db_lock');
  await server.stop({ keep: true });
  return { dataDir: server.dataDir, rows, bytes };
}

// How long after its first screen a launch's resident set is followed: past
// the target's 3 s after ready, so that the floor's trace reaches the same
// delay, and past SETTLED_MS, a moment read in both by their own first screen
// (by then the engine has given back what the workspace's later reads took,
// in the floor and in the target).
const SETTLED_MS = 5000;
const TRACE_MS = SETTLED_MS + 200;

// Each reading's wall-clock moment is kept beside it (the middle of its walk
// of /proc), so that a pair can be compared at one delay after each launch's
// own first screen.
async function readMemory(pid) {
  const t0 = Date.now();
  const m = await webProcessMemory(pid);
  return { ...m, at: (t0 + Date.now()) / 2 };
}

async function launch(driver, full) {
  const session = await driver.launch();
  let sampler = null;
  try {
    const field = await session.find('//input[@type="password"]');
    await session.type(field, PASSWORD);
    await session.find('//button[normalize-space()="Войти"]');
    sampler = sampleResidentSet(await webProcesses(driver.pid));
    const r = await session.script(UNLOCK_SCRIPT, [], 120_000);
    r.returnedAt = Date.now();
    if (r.error) throw new Error(r.error);
    const ready = await readMemory(driver.pid);
    r.atReady = ready.rss;
    r.atReadyAt = ready.at;
    await new Promise((resolve) => setTimeout(resolve, 500));
    const after = await readMemory(driver.pid);
    Object.assign(r, { rss: after.rss, hwm: after.hwm, rssAt: after.at });
    await new Promise((resolve) => setTimeout(resolve, 2500));
    const settled = await readMemory(driver.pid);
    r.settled = settled.rss;
    r.settledAt = settled.at;
    r.drawnAt = r.origin + r.drawn;
    const left = r.drawnAt + TRACE_MS - Date.now();
    if (left > 0) await new Promise((resolve) => setTimeout(resolve, left));
    r.samples = sampler.stop();
    if (full) {
      const alone = await session.script(READ_ONLY_SCRIPT, [PEOPLE_PAGE, RANGES_IN_FLIGHT], 120_000);
      if (alone.error) throw new Error(alone.error);
      r.readOnly = alone.ms;
      r.reads = alone.reads;
    }
    return r;
  } finally {
    sampler?.stop();
    await session.end();
  }
}

// A pair at one moment: the target's resident set at its own reading `at`
// (wall clock) against the floor's at the same delay after its own first
// screen, both from their traces.
function sameMoment(pair, at) {
  const delay = pair.on[at] - pair.on.drawnAt;
  const on = residentAt(pair.on.samples, pair.on[at]);
  const off = residentAt(pair.off.samples, pair.off.drawnAt + delay);
  return on === null || off === null ? null : on - off;
}

// The highest sample of a launch from the click to `delay` after its first
// screen.
const highestTo = (r, delay) => Math.max(...r.samples.filter(([t]) => t <= r.drawnAt + delay).map(([, v]) => v));

const on = await seeded('people');
const off = await seeded('people-unlisted');
try {
  const drivers = {
    on: await startWebDriver(buildDir, { ...process.env, XDG_DATA_HOME: on.dataDir }),
    off: await startWebDriver(buildDir, { ...process.env, XDG_DATA_HOME: off.dataDir }),
  };
  const pairs = [];
  const loads = [load()];
  try {
    await launch(drivers.on, true);
    await launch(drivers.off, false);
    for (let i = 0; i < PAIRS; i += 1) {
      const first = i % 2 === 0;
      const a = await launch(first ? drivers.on : drivers.off, first);
      const b = await launch(first ? drivers.off : drivers.on, !first);
      pairs.push(first ? { on: a, off: b } : { on: b, off: a });
      loads.push(load());
    }
  } finally {
    drivers.on.stop();
    drivers.off.stop();
  }
  const runs = pairs.map((p) => p.on);
  const result = {
    cases: N,
    changeNumbers: on.rows,
    pairs: PAIRS,
    load: loads,
    answerBytes: on.bytes,
    drawnAfterUnlockMs: runs.map((r) => r.drawn - r.unlock),
    drawnAfterUnlockOffMs: pairs.map((p) => p.off.drawn - p.off.unlock),
    readyAfterDrawnMs: runs.map((r) => r.ready - r.drawn),
    readyAfterDrawnOffMs: pairs.map((p) => p.off.ready - p.off.drawn),
    readyAfterUnlockMs: runs.map((r) => r.ready - r.unlock),
    readsOfTheList: runs.map((r) => r.reads),
    readOnlyMs: runs.map((r) => r.readOnly),
    rssMiB: runs.map((r) => r.rss),
    rssOffMiB: pairs.map((p) => p.off.rss),
    rssAboveFloorMiB: pairs.map((p) => p.on.rss - p.off.rss),
    peakAboveFloorMiB: pairs.map((p) => p.on.hwm - p.off.hwm),
    settledAboveFloorMiB: pairs.map((p) => p.on.settled - p.off.settled),
    atReadyAboveFloorMiB: pairs.map((p) => p.on.atReady - p.off.atReady),
    // The same pairs at one moment after each launch's first screen: the
    // target's readings above, the floor read from its trace at the delay
    // of the target's reading.
    readingAfterDrawnMs: runs.map((r) => r.atReadyAt - r.drawnAt),
    readingAfterDrawnOffMs: pairs.map((p) => p.off.atReadyAt - p.off.drawnAt),
    sameMomentWhenReadyMiB: pairs.map((p) => sameMoment(p, 'atReadyAt')),
    sameMoment500MsAfterMiB: pairs.map((p) => sameMoment(p, 'rssAt')),
    sameMoment3sAfterMiB: pairs.map((p) => sameMoment(p, 'settledAt')),
    settledAfterDrawnAboveFloorMiB: pairs.map(
      (p) => residentAt(p.on.samples, p.on.drawnAt + SETTLED_MS) - residentAt(p.off.samples, p.off.drawnAt + SETTLED_MS),
    ),
    sameMomentPeakTo500MsAfterMiB: pairs.map((p) => highestTo(p.on, p.on.rssAt - p.on.drawnAt) - highestTo(p.off, p.on.rssAt - p.on.drawnAt)),
    // What the floor itself grew between its own reading when ready and the
    // target's delay: the part of the old figure that was not the guard's.
    floorGrowthToTargetsReadingMiB: pairs.map(
      (p) => residentAt(p.off.samples, p.off.drawnAt + p.on.atReadyAt - p.on.drawnAt) - residentAt(p.off.samples, p.off.atReadyAt),
    ),
    // The page's clock against node's: the script's answer reached node this
    // long after the page's wall clock gave it.
    clockLagMs: pairs.flatMap((p) => [p.on, p.off].map((r) => r.returnedAt - (r.origin + r.now))),
    traceAgainstReadingMiB: pairs.flatMap((p) => [p.on, p.off].map((r) => residentAt(r.samples, r.atReadyAt) - r.atReady)),
    traces: pairs.map((p) =>
      Object.fromEntries(['on', 'off'].map((k) => [k, p[k].samples.map(([t, v]) => [Math.round(t - p[k].drawnAt), Math.round(v * 10) / 10])])),
    ),
  };
  const bytes = on.bytes;
  console.log(`${N} cases (${on.rows} change numbers) in the window; ${PAIRS} pairs after a warm-up; load ${loads.join(' | ')}`);
  console.log(
    `the list's answers: ${bytes.answers} bytes in ${bytes.reads} reads; by column ${Object.entries(bytes.columns)
      .map(([k, v]) => `${k} ${v}`)
      .join(', ')}`,
  );
  console.log(`the first screen drawn after the unlock click: ${range(result.drawnAfterUnlockMs)} ms (floor ${range(result.drawnAfterUnlockOffMs)} ms)`);
  console.log(
    `the guard ready after the first screen drew: ${range(result.readyAfterDrawnMs)} ms (floor ${range(result.readyAfterDrawnOffMs)} ms); after the click ${range(result.readyAfterUnlockMs)} ms`,
  );
  console.log(`the web process's resident set: ${range(result.rssMiB, 1)} MiB, floor ${range(result.rssOffMiB, 1)} MiB`);
  console.log(
    `above the floor, per pair: when ready ${range(result.atReadyAboveFloorMiB, 1)} MiB, 500 ms after ${range(result.rssAboveFloorMiB, 1)} MiB; its peak ${range(result.peakAboveFloorMiB, 1)} MiB; 3 s after ready ${range(result.settledAboveFloorMiB, 1)} MiB`,
  );
  const known = (xs) => xs.filter((x) => x !== null && Number.isFinite(x));
  const each = (xs) => `${range(known(xs), 1)}${known(xs).length < xs.length ? ` (${known(xs).length} of ${xs.length} pairs)` : ''}`;
  console.log(
    `read when ready ${range(result.readingAfterDrawnMs)} ms after the first screen (floor ${range(result.readingAfterDrawnOffMs)} ms); at the same delay after each one's first screen, above the floor: when ready ${each(result.sameMomentWhenReadyMiB)} MiB, 500 ms after ${each(result.sameMoment500MsAfterMiB)} MiB, its highest to then ${each(result.sameMomentPeakTo500MsAfterMiB)} MiB, 3 s after ${each(result.sameMoment3sAfterMiB)} MiB; ${SETTLED_MS / 1000} s after the first screen ${each(result.settledAfterDrawnAboveFloorMiB)} MiB`,
  );
  console.log(`the floor's own growth from its reading when ready to the target's delay: ${each(result.floorGrowthToTargetsReadingMiB)} MiB`);
  const DELAYS = [0, 30, 100, 200, 300, 500, 1000, 2000, 3000, 4000, SETTLED_MS];
  for (const k of ['off', 'on']) {
    const grown = DELAYS.map((d) => median(pairs.map((p) => residentAt(p[k].samples, p[k].drawnAt + d) - residentAt(p[k].samples, p[k].drawnAt))));
    console.log(
      `${k === 'off' ? 'the floor' : 'the target'} after its first screen, above its resident set then (median of pairs): ${DELAYS.map((d, i) => `${d} ms ${grown[i].toFixed(1)}`).join(', ')} MiB`,
    );
  }
  console.log(
    `the page's clock against node's: answers ${range(result.clockLagMs, 1)} ms late; the trace against the reading when ready ${range(result.traceAgainstReadingMiB, 1)} MiB`,
  );
  console.log(`the same pages read through the window's bridge with nothing learned: ${range(result.readOnlyMs)} ms in ${median(result.readsOfTheList)} reads`);
  await writeResult('people_in_window.json', result);
} finally {
  await fs.rm(on.dataDir, { recursive: true, force: true });
  await fs.rm(off.dataDir, { recursive: true, force: true });
}

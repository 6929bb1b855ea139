// Launch benchmark: the application against the floor (a bare WebKitGTK
// window with a module page over its own scheme), both started the same way
// by WebKitWebDriver, alternately, ROUNDS times each. Measures, from the
// driver's request that starts the process, when the page shows a password
// field (for the application: the profile gate asking for the password) and
// when the page's navigation began.
//   node bench/launch_bench.mjs FLOOR ROUNDS APP [APP…]   (DISPLAY must be set)
// Several applications (for example two builds) are measured in the same
// rounds, each against the same floor.
import { spawn } from 'node:child_process';
import { freePort } from './page/windowDriver.mjs';

const [floor, roundsText, ...apps] = process.argv.slice(2);
const rounds = Number(roundsText);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const APP_GATE = '//form[contains(@class,"gate-form")][../h2[normalize-space()="Вход в систему"]]//input[@type="password"]';
const FLOOR_GATE = '//form[contains(@class,"gate-form")]//input[@type="password"]';
const binaries = { floor, ...Object.fromEntries(apps.map((a, i) => [apps.length > 1 ? `app${i + 1}` : 'app', a])) };

const port = await freePort();
const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore' });
async function wd(method, path, body) {
  const res = await fetch(`http://127.0.0.1:${port}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

async function launch(kind) {
  const launched = Date.now();
  const created = await wd('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: binaries[kind], args: ['--automation'] } } },
  });
  const s = `/session/${created.sessionId}`;
  try {
    const end = launched + 20_000;
    while (Date.now() < end) {
      const ready = await wd('POST', `${s}/execute/sync`, {
        script: 'return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue ? Date.now() : 0;',
        args: [kind === 'floor' ? FLOOR_GATE : APP_GATE],
      });
      if (ready) {
        const navigated = await wd('POST', `${s}/execute/sync`, { script: 'return performance.timeOrigin;', args: [] });
        return { ready: ready - launched, navigated: Math.round(navigated - launched) };
      }
      await sleep(10);
    }
    throw new Error(`${kind}: no password field within 20 s`);
  } finally {
    await wd('DELETE', s).catch(() => {});
  }
}

const median = (xs) => {
  const v = [...xs].sort((a, b) => a - b);
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

try {
  for (let i = 0; i < 50; i += 1) {
    try {
      if ((await wd('GET', '/status')).ready) break;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  const kinds = Object.keys(binaries);
  const runs = Object.fromEntries(kinds.map((k) => [k, []]));
  for (const kind of kinds) await launch(kind); // warms the caches before anything is counted
  for (let i = 0; i < rounds; i += 1) {
    // Each round starts with another of them, so that none always goes first.
    const order = kinds.map((_, j) => kinds[(i + j) % kinds.length]);
    for (const kind of order) runs[kind].push(await launch(kind));
  }
  const summary = {};
  for (const [kind, list] of Object.entries(runs)) {
    const ready = list.map((r) => r.ready);
    summary[kind] = {
      ready_median_ms: median(ready),
      ready_min_ms: Math.min(...ready),
      ready_max_ms: Math.max(...ready),
      navigation_median_ms: median(list.map((r) => r.navigated)),
      page_median_ms: median(list.map((r) => r.ready - r.navigated)),
    };
  }
  // Each application's launch over the floor's launch of the same round,
  // then the median of those ratios (a round's load weighs on both alike).
  for (const kind of kinds.filter((k) => k !== 'floor')) {
    const pairs = runs[kind].map((r, i) => r.ready / runs.floor[i].ready);
    summary[kind].binary = binaries[kind];
    summary[kind].pair_ratio_median = Number(median(pairs).toFixed(2));
    summary[kind].pair_ratio_min = Number(Math.min(...pairs).toFixed(2));
    summary[kind].pair_ratio_max = Number(Math.max(...pairs).toFixed(2));
    // The page's own part (navigation to the password field) over the
    // floor's minimal page in the same round.
    const pages = runs[kind].map((r, i) => (r.ready - r.navigated) / (runs.floor[i].ready - runs.floor[i].navigated));
    summary[kind].page_ratio_median = Number(median(pages).toFixed(2));
    summary[kind].page_ratio_min = Number(Math.min(...pages).toFixed(2));
    summary[kind].page_ratio_max = Number(Math.max(...pages).toFixed(2));
  }
  summary.rounds = rounds;
  console.log(JSON.stringify(summary, null, 2));
} finally {
  driver.kill();
}

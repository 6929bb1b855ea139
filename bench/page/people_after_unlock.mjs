#!/usr/bin/env node
// The outgoing guard's people after an unlock, in headless Chromium through
// the real bridge (kovrel-e2e-server, loopback only): a profile of N cases
// (default 10,000) with 20 KB artifacts and a family of its own in each
// (bench/seed_cases … people). Side by side, pair by pair, with its floor:
// the same page whose list of people comes back empty (the guard knows
// nobody), so the difference is what knowing the profile's people costs.
//
//   node bench/page/people_after_unlock.mjs [N] [pairs]
//
// From the page's own timeline (performance marks): the unlock click, the
// first screen drawn (kovrel:first-screen-drawn), the guard ready
// (kovrel:people-ready), and when the first read of the list was sent; the
// web process's memory after the guard is ready: the JS heap after a
// garbage collection, and the renderer's resident set. Needs `make bench`
// (build/bench/seed_cases) and the built page in dist/.
import fs from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { pageOf } from '../../tests/support/peopleTable.mjs';
import { PEOPLE_PAGE, RANGES_IN_FLIGHT } from '../../web/common/privacy/knownPeople.js';
import { PASSWORD, benchPage, launchBrowser, median, readPeopleAlone, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';

const N = Number(process.argv[2] ?? 10000);
const PAIRS = Number(process.argv[3] ?? 5);

// Every command the page sends, with when it was sent and answered (page time).
const COMMAND_LOG = `(() => {
  const log = (window.__commands = []);
  const fetch0 = window.fetch.bind(window);
  window.fetch = async (url, init) => {
    if (!String(url).endsWith('/__invoke')) return fetch0(url, init);
    const entry = { cmd: JSON.parse(init.body).cmd, start: performance.now() };
    log.push(entry);
    const res = await fetch0(url, init);
    entry.end = performance.now();
    return res;
  };
})();`;

async function rendererRss(browser) {
  const cdp = await browser.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  await cdp.detach();
  let kib = 0;
  for (const p of processInfo.filter((x) => x.type === 'renderer')) {
    try {
      const status = await fs.readFile(`/proc/${p.id}/status`, 'utf8');
      kib += Number(status.match(/VmRSS:\s+(\d+)/)?.[1] ?? 0);
    } catch {
      // A renderer that ended meanwhile.
    }
  }
  return kib / 1024;
}

async function run(browser, baseURL, guardOn) {
  const { context, page } = await benchPage(browser);
  await context.addInitScript({ content: COMMAND_LOG });
  if (!guardOn) {
    await page.route('**/__invoke', async (route) => {
      if (route.request().postDataJSON()?.cmd !== 'db_list_people_changes') return route.continue();
      return route.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ ok: pageOf([], { next_after_change: 0, more: false, last_id: 0 }) }),
      });
    });
  }
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.evaluate(() => performance.mark('kovrel:unlock-click'));
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.waitForFunction(() => performance.getEntriesByName('kovrel:people-ready').length > 0, null, { timeout: 120_000, polling: 20 });
  await new Promise((r) => setTimeout(r, 500));
  const timeline = await page.evaluate(() => {
    const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
    const list = window.__commands.filter((c) => c.cmd === 'db_list_people_changes');
    return {
      unlock: at('kovrel:unlock-click'),
      drawn: at('kovrel:first-screen-drawn'),
      ready: at('kovrel:people-ready'),
      firstRead: list[0]?.start ?? null,
      lastAnswer: list.at(-1)?.end ?? null,
      reads: list.length,
      firstScreenReads: window.__commands.filter(
        (c) => c.cmd !== 'db_list_people_changes' && c.start < (performance.getEntriesByName('kovrel:first-screen-drawn')[0]?.startTime ?? 0),
      ).length,
    };
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = (await cdp.send('Runtime.getHeapUsage')).usedSize / 1024 / 1024;
  const rss = await rendererRss(browser);
  // The floor of the read: the same pages through the bridge, nothing learned.
  const readOnly = guardOn
    ? await page.evaluate(
        async ([source, limit, inFlight]) => {
          const call = (args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd: 'db_list_people_changes', args });
          const t0 = performance.now();
          await (0, eval)(`(${source})`)(call, limit, inFlight);
          return performance.now() - t0;
        },
        [String(readPeopleAlone), PEOPLE_PAGE, RANGES_IN_FLIGHT],
      )
    : null;
  await context.close();
  return { ...timeline, heap, rss, readOnly };
}

const range = (xs, digits = 0) => `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;

const server = await startServer();
try {
  const slug = await seedProfile(server.invoke, { config: { registry_enabled: true } });
  await runSeedTool('seed_cases', [slug, PASSWORD, String(N), 'people'], server.dataDir);
  const rows = (await server.invoke('db_list_people_changes', { afterChange: 0, limit: 5000 })).next_after_change;
  await server.invoke('db_lock');
  const browser = await launchBrowser();
  const load = () =>
    execFileSync('uptime')
      .toString()
      .trim()
      .replace(/.*load average: /, '');
  const loads = [load()];
  await run(browser, server.baseURL, true); // warm-up pair
  await run(browser, server.baseURL, false);
  const pairs = [];
  for (let i = 0; i < PAIRS; i += 1) {
    const first = i % 2 === 0;
    const a = await run(browser, server.baseURL, first);
    const b = await run(browser, server.baseURL, !first);
    pairs.push(first ? { on: a, off: b } : { on: b, off: a });
    loads.push(load());
  }
  await browser.close();
  const on = pairs.map((p) => p.on);
  const result = {
    cases: N,
    changeNumbers: rows,
    pairs: PAIRS,
    load: loads,
    readyAfterDrawnMs: on.map((r) => r.ready - r.drawn),
    readyAfterUnlockMs: on.map((r) => r.ready - r.unlock),
    drawnAfterUnlockMs: on.map((r) => r.drawn - r.unlock),
    drawnAfterUnlockOffMs: pairs.map((p) => p.off.drawn - p.off.unlock),
    firstReadAfterDrawnMs: on.map((r) => r.firstRead - r.drawn),
    readsOfTheList: on.map((r) => r.reads),
    readWindowMs: on.map((r) => r.lastAnswer - r.firstRead),
    readOnlyMs: on.map((r) => r.readOnly),
    afterLastAnswerMs: on.map((r) => r.ready - r.lastAnswer),
    heapAboveFloorMiB: pairs.map((p) => p.on.heap - p.off.heap),
    rssAboveFloorMiB: pairs.map((p) => p.on.rss - p.off.rss),
    heapMiB: on.map((r) => r.heap),
    heapFloorMiB: pairs.map((p) => p.off.heap),
  };
  console.log(`${N} cases; ${PAIRS} pairs; load ${loads.join(' | ')}`);
  console.log(`the first screen drawn after the unlock click: ${range(result.drawnAfterUnlockMs)} ms (floor ${range(result.drawnAfterUnlockOffMs)} ms)`);
  console.log(`the first read of the list after the first screen drew: ${range(result.firstReadAfterDrawnMs, 1)} ms; ${median(result.readsOfTheList)} reads`);
  console.log(
    `the list read from its first read to its last answer: ${range(result.readWindowMs)} ms; ready after the last answer ${range(result.afterLastAnswerMs)} ms`,
  );
  console.log(`floor: the same pages read through the bridge with nothing learned: ${range(result.readOnlyMs)} ms`);
  console.log(
    `the guard ready after the first screen drew: ${range(result.readyAfterDrawnMs)} ms; after the unlock click ${range(result.readyAfterUnlockMs)} ms`,
  );
  console.log(
    `JS heap above the floor, per pair: ${range(result.heapAboveFloorMiB, 1)} MiB (${range(result.heapMiB, 1)} against ${range(result.heapFloorMiB, 1)})`,
  );
  console.log(`renderer resident set above the floor, per pair: ${range(result.rssAboveFloorMiB, 1)} MiB`);
  await writeResult('people_after_unlock.json', result);
} finally {
  await server.stop();
}

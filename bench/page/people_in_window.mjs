#!/usr/bin/env node
// The outgoing guard's people after an unlock in the application's own
// window (WebKitGTK, the bridge its script message handler), driven by
// WebKitWebDriver: the profile people_after_unlock.mjs seeds (N cases,
// default 10,000, each a family of its own), a fresh process each launch
// (the first a warm-up), the OS cache warm.
//
//   make bench && npx vite build && cmake --build build
//   xvfb-run -a node bench/page/people_in_window.mjs [N] [launches]
//
// From the page's own timeline (performance marks): the unlock click, the
// first screen drawn (kovrel:first-screen-drawn), the guard ready
// (kovrel:people-ready); then, once the guard is ready, the floor of the
// read: the same pages through the same bridge with nothing learned.
import { PEOPLE_PAGE, RANGES_IN_FLIGHT } from '../../web/common/privacy/knownPeople.js';
import { PASSWORD, buildDir, median, readPeopleAlone, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';
import { startWebDriver } from './windowDriver.mjs';

const N = Number(process.argv[2] ?? 10000);
const LAUNCHES = Number(process.argv[3] ?? 5);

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
      done({ unlock: at('kovrel:unlock-click'), drawn: at('kovrel:first-screen-drawn'), ready: at('kovrel:people-ready') });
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

const server = await startServer();
const dataDir = server.dataDir;
try {
  const slug = await seedProfile(server.invoke, { config: { registry_enabled: true } });
  await runSeedTool('seed_cases', [slug, PASSWORD, String(N), 'people'], dataDir);
  const rows = (await server.invoke('db_list_people_changes', { afterChange: 0, limit: 5000 })).next_after_change;
  await server.invoke('db_lock');
  await server.stop({ keep: true });
  const driver = await startWebDriver(buildDir, { ...process.env, XDG_DATA_HOME: dataDir });
  const runs = [];
  try {
    for (let i = 0; i <= LAUNCHES; i += 1) {
      const session = await driver.launch();
      try {
        const field = await session.find('//input[@type="password"]');
        await session.type(field, PASSWORD);
        await session.find('//button[normalize-space()="Войти"]');
        const r = await session.script(UNLOCK_SCRIPT, [], 120_000);
        if (r.error) throw new Error(r.error);
        await new Promise((resolve) => setTimeout(resolve, 500));
        const alone = await session.script(READ_ONLY_SCRIPT, [PEOPLE_PAGE, RANGES_IN_FLIGHT], 120_000);
        if (alone.error) throw new Error(alone.error);
        r.readOnly = alone.ms;
        r.reads = alone.reads;
        if (i > 0) runs.push(r);
      } finally {
        await session.end();
      }
    }
  } finally {
    driver.stop();
  }
  const result = {
    cases: N,
    changeNumbers: rows,
    launches: LAUNCHES,
    drawnAfterUnlockMs: runs.map((r) => r.drawn - r.unlock),
    readyAfterDrawnMs: runs.map((r) => r.ready - r.drawn),
    readyAfterUnlockMs: runs.map((r) => r.ready - r.unlock),
    readsOfTheList: runs.map((r) => r.reads),
    readOnlyMs: runs.map((r) => r.readOnly),
  };
  console.log(`${N} cases (${rows} change numbers) in the window; ${LAUNCHES} launches after a warm-up`);
  console.log(`the first screen drawn after the unlock click: ${range(result.drawnAfterUnlockMs)} ms`);
  console.log(`the guard ready after the first screen drew: ${range(result.readyAfterDrawnMs)} ms; after the click ${range(result.readyAfterUnlockMs)} ms`);
  console.log(
    `floor: the same pages read through the window's bridge with nothing learned: ${range(result.readOnlyMs)} ms in ${median(result.readsOfTheList)} reads`,
  );
  await writeResult('people_in_window.json', result);
} finally {
  await server.stop();
}

#!/usr/bin/env node
// The session's first Word export against its later ones, in headless
// Chromium: a journal of 1,000 entries of 4Б packed to .docx bytes through
// the page's own modules (the document library loaded on the first export, as
// the screens load it). Each round opens four fresh pages: "cold" exports at
// once; "unlock" is the gate: the library loaded once the password field is
// shown, the password typed in TYPE_MS, the warm-up started as the gate starts
// it while an unlock of UNLOCK_MS is under way, and the export as soon as the
// unlock is answered (no idle time after the workspace opens); "busy" starts the warm-up as the workspace does and keeps the page
// busy for WORK_MS with tasks of about 10 ms one after another (no idle
// period), then exports; "warm" first waits for the warm-up to end. Per page:
// the first export, the median of the next four, their ratio; medians and
// the largest ratio over the rounds are printed and written to
// test-results/bench/word_export_page.json. Every step has a time limit.
//   node bench/page/word_export_page.mjs [ROUNDS] [ROWS]      (default 7 1000)
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { build } from 'vite';
import { launchBrowser, limited, median, root, withStepLimits, writeResult } from './pageBench.mjs';

const [ROUNDS = 7, ROWS = 1000] = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const LATER = 4;
const WORK_MS = Number(process.env.WORK_MS ?? 5000);
const UNLOCK_MS = Number(process.env.UNLOCK_MS ?? 250);
const TYPE_MS = Number(process.env.TYPE_MS ?? 1500);
const KINDS = (process.env.KINDS ?? 'cold,unlock,busy,warm').split(',');
const ORIGIN = 'http://bench.invalid';

async function bundle() {
  const out = await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-bench-word-'));
  await build({
    configFile: false,
    logLevel: 'warn',
    root,
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: true,
      lib: { entry: path.join(root, 'bench/page/word_export_entry.js'), formats: ['es'], fileName: () => 'word.js' },
    },
  });
  await fs.writeFile(path.join(out, 'index.html'), '<!doctype html><meta charset="utf-8"><script type="module" src="/word.js"></script>');
  return out;
}

async function session(browser, dir, kind) {
  const context = await browser.newContext();
  await context.route(`${ORIGIN}/**`, async (route) => {
    const file = path.join(dir, new URL(route.request().url()).pathname);
    const type = file.endsWith('.html') ? 'text/html' : 'text/javascript';
    await route.fulfill({ body: await fs.readFile(file), contentType: type });
  });
  const page = withStepLimits(await context.newPage());
  try {
    await limited('page load', async () => {
      await page.goto(`${ORIGIN}/index.html`);
      await page.waitForFunction(() => typeof window.benchExport === 'function');
    });
    let warmMs = null;
    let warmed = null;
    if (kind === 'warm') warmMs = await limited('warm-up', () => page.evaluate(() => window.benchWarm()));
    if (kind === 'unlock') await limited('unlock', () => page.evaluate(([t, u]) => window.benchUnlock(t, u), [TYPE_MS, UNLOCK_MS]));
    if (kind === 'busy') warmed = (await limited('busy page', () => page.evaluate((ms) => window.benchBusy(ms), WORK_MS), WORK_MS + 60_000)).warmed;
    const runs = [];
    for (let i = 0; i <= LATER; i += 1) runs.push((await limited(`export ${i + 1}`, () => page.evaluate((n) => window.benchExport(n), ROWS))).ms);
    const later = median(runs.slice(1));
    return { warmMs, warmed, first: runs[0], later, ratio: runs[0] / later };
  } finally {
    await context.close();
  }
}

const dir = await bundle();
const browser = await launchBrowser();
try {
  const kinds = KINDS;
  const rounds = Object.fromEntries(kinds.map((k) => [k, []]));
  for (let r = 0; r < ROUNDS; r += 1) {
    // The kinds take turns at going first.
    for (let k = 0; k < kinds.length; k += 1) {
      const kind = kinds[(r + k) % kinds.length];
      rounds[kind].push(await session(browser, dir, kind));
    }
  }
  const summary = {
    rows: ROWS,
    rounds: ROUNDS,
    work_ms: WORK_MS,
    type_ms: TYPE_MS,
    unlock_ms: UNLOCK_MS,
    load: (await fs.readFile('/proc/loadavg', 'utf8')).split(' ').slice(0, 3).map(Number),
  };
  for (const [kind, list] of Object.entries(rounds)) {
    summary[kind] = {
      first_median_ms: Math.round(median(list.map((x) => x.first))),
      later_median_ms: Math.round(median(list.map((x) => x.later))),
      first_over_later_median: Number(median(list.map((x) => x.ratio)).toFixed(2)),
      first_over_later_range: [Math.min(...list.map((x) => x.ratio)), Math.max(...list.map((x) => x.ratio))].map((v) => Number(v.toFixed(2))),
      ...(kind === 'warm' ? { warm_up_median_ms: Math.round(median(list.map((x) => x.warmMs))) } : {}),
      ...(kind === 'busy' ? { warmed_while_busy: list.filter((x) => x.warmed).length } : {}),
    };
  }
  console.log(JSON.stringify(summary, null, 2));
  await writeResult('word_export_page.json', summary);
} finally {
  await browser.close();
  await fs.rm(dir, { recursive: true, force: true });
}

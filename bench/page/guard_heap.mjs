#!/usr/bin/env node
// What the guard keeps of a large profile's people in the window's engine
// (JavaScriptCore), measured without a window: the page's modules bundled
// with bench/page/guard_heap_entry.js, run by build/bench/guard_heap_jsc,
// which reads the engine's live heap after full collections (deterministic,
// where the window's resident set moves with when the engine collects).
// The profile people_in_window.mjs reads (N cases, default 10,000), its
// ranges' answers saved as the back end gives them; side by side with the
// floor, the same run with the one empty page of a profile whose list is
// emptied; the two in turn, `runs` times.
//
//   make bench && taskset -c 12-14 node bench/page/guard_heap.mjs [N] [runs]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { build } from 'vite';
import { nameTablePlugin } from '../../web/build/nameTable.js';
import { PEOPLE_PAGE } from '../../web/common/privacy/knownPeople.js';
import { PASSWORD, buildDir, median, root, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';

const N = Number(process.argv[2] ?? 10000);
const RUNS = Number(process.argv[3] ?? 5);
const work = await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-guard-heap-'));

async function saveAnswers(folder) {
  const server = await startServer();
  try {
    const slug = await seedProfile(server.invoke, { config: { registry_enabled: true } });
    await runSeedTool('seed_cases', [slug, PASSWORD, String(N), 'people'], server.dataDir);
    await fs.mkdir(folder);
    for (let i = 0, lastId = Infinity; i * PEOPLE_PAGE < lastId; i += 1) {
      const afterId = i * PEOPLE_PAGE;
      const res = await fetch(`${server.baseURL}/__invoke`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ cmd: 'db_list_people_changes', args: { afterChange: 0, limit: PEOPLE_PAGE, afterId, throughId: afterId + PEOPLE_PAGE } }),
      });
      const text = await res.text();
      const answer = text.slice('{"ok":'.length, -1);
      lastId = JSON.parse(answer).last_id;
      await fs.writeFile(path.join(folder, `${String(i).padStart(2, '0')}.json`), answer);
    }
  } finally {
    await server.stop();
  }
}

const range = (xs, digits = 1) => `${median(xs).toFixed(digits)} (${Math.min(...xs).toFixed(digits)}–${Math.max(...xs).toFixed(digits)})`;
const load = () => execFileSync('cat', ['/proc/loadavg']).toString().split(' ').slice(0, 3).join(' ');

try {
  const answers = path.join(work, 'answers');
  await saveAnswers(answers);
  await build({
    configFile: false,
    root,
    logLevel: 'error',
    plugins: [nameTablePlugin()],
    build: {
      outDir: path.join(work, 'bundle'),
      emptyOutDir: true,
      minify: false,
      modulePreload: false,
      rollupOptions: {
        input: path.join(root, 'bench/page/guard_heap_entry.js'),
        output: { codeSplitting: false, format: 'iife', entryFileNames: 'guard.js' },
      },
    },
  });
  const bundle = path.join(work, 'bundle', 'guard.js');
  const once = (mode) => JSON.parse(execFileSync(path.join(buildDir, 'bench', 'guard_heap_jsc'), [bundle, `${mode}:${answers}`]).toString());
  once('full');
  once('empty');
  const pairs = [];
  const loads = [load()];
  for (let i = 0; i < RUNS; i += 1) {
    const first = i % 2 === 0 ? 'full' : 'empty';
    const a = once(first);
    const b = once(first === 'full' ? 'empty' : 'full');
    pairs.push(first === 'full' ? { full: a, empty: b } : { full: b, empty: a });
    loads.push(load());
  }
  const above = (at, key) => pairs.map((p) => p.full[at][key] - p.empty[at][key]);
  const result = {
    cases: N,
    runs: RUNS,
    load: loads,
    heapAboveFloorMB: { loaded: above('loaded', 'heapMB'), ready: above('ready', 'heapMB'), filed: above('filed', 'heapMB') },
    rssAboveFloorMiB: { ready: above('ready', 'rssMiB'), filed: above('filed', 'rssMiB') },
    rssSettledAboveFloorMiB: { ready: above('ready', 'rssSettledMiB'), filed: above('filed', 'rssSettledMiB') },
    rssBeforeGcAboveFloorMiB: { ready: above('ready', 'rssBeforeGcMiB'), filed: above('filed', 'rssBeforeGcMiB') },
    readyMs: pairs.map((p) => p.full.readyMs),
    readyFloorMs: pairs.map((p) => p.empty.readyMs),
  };
  console.log(`${N} cases in JavaScriptCore, ${RUNS} pairs after a warm-up pair; load ${loads.join(' | ')}`);
  console.log(
    `live heap above the floor, after full collections: loaded ${range(result.heapAboveFloorMB.loaded, 2)} MB, ready ${range(result.heapAboveFloorMB.ready, 2)} MB, words filed ${range(result.heapAboveFloorMB.filed, 2)} MB`,
  );
  console.log(
    `resident set above the floor before the collections (what the engine left on its own): ready ${range(result.rssBeforeGcAboveFloorMiB.ready)} MiB, words filed ${range(result.rssBeforeGcAboveFloorMiB.filed)} MiB`,
  );
  console.log(`resident set above the floor: ready ${range(result.rssAboveFloorMiB.ready)} MiB, words filed ${range(result.rssAboveFloorMiB.filed)} MiB`);
  console.log(
    `the same two seconds later: ready ${range(result.rssSettledAboveFloorMiB.ready)} MiB, words filed ${range(result.rssSettledAboveFloorMiB.filed)} MiB`,
  );
  console.log(`read and filed to ready: ${range(result.readyMs, 0)} ms (floor ${range(result.readyFloorMs, 0)} ms)`);
  await writeResult('guard_heap.json', result);
} finally {
  await fs.rm(work, { recursive: true, force: true });
}

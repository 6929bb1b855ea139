#!/usr/bin/env node
// The outgoing guard's read of every person of a profile after unlock, the
// paged road (readProfilePeople: db_list_people_sources, 200 cases a page)
// side by side with the road it replaced, which is its floor of comparison
// (the case list, then four commands per case, four cases in flight:
// tests/support/perCasePeople.mjs). Both run in node through the e2e
// server's bridge (kovrel-e2e-server on loopback, one HTTP call per command,
// as the page's e2e runs have it), with the page's own person readers:
//
//   node bench/page/known_people_bench.mjs [SIZES…]     (default 1000 10000)
//
// Each profile holds SIZE cases seeded by `build/bench/seed_cases … people`.
// The two roads alternate (a warm-up pair, then 5 pairs; 3 at 10,000 and
// more); both must find the same people. Medians are printed and written to
// test-results/bench/known_people_bench.json. The guard's taking of the list
// (setKnownPeople, the same after either road) is timed once apart. Needs
// `make bench`.
import { performance } from 'node:perf_hooks';
import { resetKnownPeople, setKnownPeople } from '../../web/common/privacy/guard.js';
import { readProfilePeople } from '../../web/common/privacy/knownPeople.js';
import { perCaseProfilePeople } from '../../tests/support/perCasePeople.mjs';
import { PASSWORD, limited, median, runSeedTool, seedProfile, startServer, writeResult } from './pageBench.mjs';

const sizes = process.argv
  .slice(2)
  .map(Number)
  .filter((n) => n > 0);
const SIZES = sizes.length ? sizes : [1000, 10000];

// The old readProfilePeople whole: the configuration, the cases, the leads.
async function perCaseRoad(call) {
  const config = await call('terminal_get_config', {}).catch(() => null);
  const isCommercial = config?.org_type === 'commercial';
  const ofCases = await perCaseProfilePeople(call, isCommercial);
  await call('inbox_list_leads', { centerId: null, limit: 200 }).catch(() => []);
  return ofCases;
}

// The calls and the time spent waiting on them, for the paged road's split
// between the back end and the page.
function counting(invoke) {
  const tally = { calls: 0, ms: 0, bytes: 0 };
  const call = async (cmd, args) => {
    tally.calls += 1;
    const t0 = performance.now();
    const answer = await invoke(cmd, args);
    tally.ms += performance.now() - t0;
    if (cmd === 'db_list_people_sources') tally.bytes += JSON.stringify(answer).length;
    return answer;
  };
  return { call, tally };
}

const personSet = (people) => new Set(people.map((p) => JSON.stringify(p)));

async function measure(n) {
  const server = await startServer();
  try {
    const slug = await seedProfile(server.invoke);
    await runSeedTool('seed_cases', [slug, PASSWORD, String(n), 'people'], server.dataDir);
    const pairs = n >= 10000 ? 3 : 5;
    const oldMs = [];
    const newMs = [];
    const ratios = [];
    let oldCalls = 0;
    let paged = null;
    for (let k = 0; k <= pairs; k += 1) {
      const before = counting(server.invoke);
      let t0 = performance.now();
      const oldPeople = await perCaseRoad(before.call);
      const oldTime = performance.now() - t0;
      const after = counting(server.invoke);
      t0 = performance.now();
      const { people } = await readProfilePeople(after.call);
      const newTime = performance.now() - t0;
      // The same people (the leads aside, which both read alike).
      const a = personSet(oldPeople);
      const b = personSet(people);
      if (a.size !== b.size || [...a].some((p) => !b.has(p))) throw new Error(`the roads found different people: ${a.size} against ${b.size}`);
      if (k === 0) continue; // warm-up pair
      oldMs.push(oldTime);
      newMs.push(newTime);
      ratios.push(oldTime / newTime);
      oldCalls = before.tally.calls;
      paged = { calls: after.tally.calls, waitMs: after.tally.ms, bytes: after.tally.bytes, people: people.length };
    }
    // What follows either road: the guard takes the list (builds its matcher).
    const { people } = await readProfilePeople(server.invoke);
    const t0 = performance.now();
    setKnownPeople(people);
    const takeMs = performance.now() - t0;
    resetKnownPeople();
    return { cases: n, pairs, takeMs, oldMs: median(oldMs), newMs: median(newMs), speedup: median(ratios), oldCalls, ...paged };
  } finally {
    await server.stop();
  }
}

const results = [];
for (const n of SIZES) {
  const r = await limited(`${n} cases`, () => measure(n), 3_600_000);
  results.push(r);
  console.log(
    `${n} cases: per-case road ${(r.oldMs / 1000).toFixed(2)} s (${r.oldCalls} calls), paged road ${(r.newMs / 1000).toFixed(3)} s ` +
      `(${r.calls} calls, ${(r.bytes / 1e6).toFixed(1)} MB of pages, last run's bridge waits ${(r.waitMs / 1000).toFixed(3)} s), ` +
      `${r.speedup.toFixed(1)}x per pair (median of ${r.pairs}), ${r.people} people, taken by the guard in ${r.takeMs.toFixed(0)} ms`,
  );
}
await writeResult('known_people_bench.json', results);

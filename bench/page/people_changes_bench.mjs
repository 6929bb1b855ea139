#!/usr/bin/env node
// The outgoing guard's list of people through the real dispatcher (a pipe to
// kovrel-invoke, the page's modules run in node), on a profile of N cases
// (default 10,000) with 20 KB artifacts and a family of its own in each
// (bench/seed_cases … people):
//
//   node bench/page/people_changes_bench.mjs [N] [pairs]
//
// Side by side, pair by pair, each with its floor:
// - the check before a guarded request when nothing changed (one
//   db_list_people_changes call that answers no row) against the same
//   request with no check;
// - a person stored by a command and learned by the next guarded request,
//   against that request when nothing changed;
// - one new person applied with the profile's people known, against a row
//   of someone known already;
// - the whole list read and learned, against the same pages read alone.
// Needs `make bench` (build/bench/seed_cases).
import { execFileSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { nameDictionaryForNode } from '../../tools/name_table.mjs';
import { applyPeopleChanges, guardBody, guardStatus, peopleRefresh, setPeopleRefresh } from '../../web/common/privacy/guard.js';
import { PEOPLE_PAGE, RANGES_IN_FLIGHT, startKnownPeople, stopKnownPeople } from '../../web/common/privacy/knownPeople.js';
import { loadNameDictionary } from '../../web/common/privacy/nameDictionary.js';
import { loadPersonMatcher } from '../../web/common/privacy/personMatcher.js';
import { completeSpecialistSetup } from '../../tests/e2e/fixtures.mjs';
import { installDispatcherBridge } from './dispatcherBridge.mjs';
import { PASSWORD, buildDir, median, readPeopleAlone, runSeedTool } from './pageBench.mjs';

const N = Number(process.argv[2] ?? 10000);
const PAIRS = Number(process.argv[3] ?? 25);
const load = () =>
  execFileSync('uptime')
    .toString()
    .trim()
    .replace(/.*load average: /, '');

const bridge = installDispatcherBridge(buildDir, 'kovrel-people-bench-');
const call = (cmd, args = {}) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
const range = (xs, d = 2) => `${median(xs).toFixed(d)} (${Math.min(...xs).toFixed(d)}–${Math.max(...xs).toFixed(d)})`;

// Target and floor alternate (the floor first in every other pair); the
// figures are the medians of each side and of the per-pair differences.
async function pairs(count, target, floor) {
  const t = [];
  const f = [];
  const d = [];
  const time = async (fn) => {
    const t0 = performance.now();
    await fn();
    return performance.now() - t0;
  };
  await target();
  await floor();
  for (let i = 0; i < count; i += 1) {
    let a;
    let b;
    if (i % 2 === 0) {
      a = await time(target);
      b = await time(floor);
    } else {
      b = await time(floor);
      a = await time(target);
    }
    t.push(a);
    f.push(b);
    d.push(a - b);
  }
  return { target: t, floor: f, diff: d };
}

try {
  await completeSpecialistSetup(call, { password: PASSWORD });
  const [profile] = await call('db_list_profiles');
  await runSeedTool('seed_cases', [profile.slug, PASSWORD, String(N), 'people'], bridge.dataDir);
  await call('db_unlock_profile', { profileSlug: profile.slug, password: PASSWORD });
  await loadNameDictionary(nameDictionaryForNode);
  await loadPersonMatcher();
  const loads = [load()];

  // The whole list, read and learned, against the same pages read alone.
  const readAll = () => readPeopleAlone((args) => call('db_list_people_changes', args), PEOPLE_PAGE, RANGES_IN_FLIGHT);
  const whole = await pairs(Math.min(PAIRS, 5), () => startKnownPeople(call), readAll);
  await startKnownPeople(call);
  const people = guardStatus().people;
  loads.push(load());

  // The check before a request when nothing changed.
  const body = { message: 'Журавлгорбунова Дарья опять опоздала, мама просила перезвонить.' };
  const send = () => guardBody(body, ['message']);
  const withoutCheck = async () => {
    const refresh = peopleRefresh();
    setPeopleRefresh(null);
    try {
      await send();
    } finally {
      setPeopleRefresh(refresh);
    }
  };
  const check = await pairs(PAIRS, send, withoutCheck);
  loads.push(load());

  // A person stored by a command, learned by the next request.
  let n = 0;
  const passport = '{"x_stage":"X1_Intake","y_level":"Y1_Normal","m_modality":[],"executor_role":"psychologist","org_scale":"Individual","topic_tags":[]}';
  const storedThenSent = async () => {
    n += 1;
    const caseId = `bench-new-${n}`;
    await call('db_insert_case', {
      caseId,
      taxonomyPassportJson: passport,
      notesSanitized: '',
      aliases: [{ alias_id: `${caseId}-a`, role: 'student', role_no: 1, real_name: `Новенькая${'абвгдежзик'[n % 10]}${n} Зарема` }],
    });
    const t0 = performance.now();
    await send();
    return performance.now() - t0;
  };
  const learned = [];
  const unchanged = [];
  for (let i = 0; i < PAIRS; i += 1) {
    learned.push(await storedThenSent());
    const t0 = performance.now();
    await send();
    unchanged.push(performance.now() - t0);
  }
  loads.push(load());

  // One new person applied, against someone known already.
  let k = 0;
  const one = await pairs(
    PAIRS,
    () => {
      k += 1;
      applyPeopleChanges([
        {
          key: `bench:new:${k}`,
          names: [`Незнакомцева${k} Алсу Ринатовна`],
          marker: '[Ученик №1]',
          birthDates: ['2013-05-05'],
          phones: [`7917${1000000 + k}`],
        },
      ]);
    },
    () => {
      k += 1;
      applyPeopleChanges([{ key: `bench:known:${k}`, names: ['Журавлгорбунова Дарья'], marker: '[Ученик №1]' }]);
    },
  );
  loads.push(load());

  console.log(`${N} cases, ${people} rows of people known; load ${loads.join(' | ')}`);
  console.log(`the whole list read and learned: ${range(whole.target, 0)} ms; floor, the pages read alone: ${range(whole.floor, 0)} ms`);
  console.log(
    `a guarded request when nothing changed: ${range(check.target)} ms; floor without the check ${range(check.floor)} ms; the check per pair ${range(check.diff)} ms`,
  );
  console.log(
    `the request after a command stored a new person: ${range(learned)} ms; floor, the next one (nothing changed) ${range(unchanged)} ms; per pair ${range(learned.map((x, i) => x - unchanged[i]))} ms`,
  );
  console.log(`one new person applied: ${range(one.target, 3)} ms; floor, a known one ${range(one.floor, 3)} ms`);
} finally {
  stopKnownPeople();
  await bridge.close();
}

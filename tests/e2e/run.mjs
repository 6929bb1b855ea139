#!/usr/bin/env node
// Page end-to-end tests: headless Chromium (Debian's) driven by playwright-core
// against the built page and the real dispatcher, both served on loopback by
// kovrel-e2e-server.
//
//   node tests/e2e/run.mjs [FILE.e2e.mjs…]
//
// Every exported async function of tests/e2e/*.e2e.mjs is one test. Each test
// gets its own server (fresh data folder) and browser context, and receives
//   { page, context, baseURL, dataDir, invoke, queueDialogs, dialogLog, screenshot,
//     startInstallation, declarePeople }
// (startInstallation starts another server on a fresh data folder and gives
// its baseURL, dataDir, invoke, queueDialogs and dialogLog; restartServer
// ends the test's server as closing the application would and starts a new
// one on the same data folder, giving the same tools for it: the page must
// then load again from the new baseURL.)
// A file may export e2eSetup (run once before its tests; it may answer
// { distDir } to serve another build of the page) and e2eTeardown. A test
// that needs more than the common time limit says so in its timeoutMs
// property (the office-suite checks do); one that needs other browser
// context options gives them in its contextOptions property (the
// accessibility scan injects its checker past the page's script policy). A
// page call naming a command or an argument key the dispatcher does not have
// fails the test, unless the test sets callsUnknownCommands (the bridge's own
// error test does).
// After each test, every request the remote fakes received during it (path,
// query, headers, body) is checked by the privacy oracle (oracle.mjs) against
// the people the test declared with declarePeople({names, forms, phones,
// emails, birthDates, addresses}, …), each in every form the oracle derives
// of it; a hit fails the test, unless known-gaps.mjs lists
// it. A test whose data folders store a name it did not declare fails too.
// A screenshot of every test lands in test-results/e2e/. The last line reads
// "e2e: N passed, M failed"; the exit status is non-zero when a test failed.
// Where the machine gives a network namespace and has two cores or more, the
// files run in two or three runs side by side (KOVREL_E2E_RUNS sets how
// many), each with its own browser in a namespace of its own, taking the
// next file as it finishes one, the largest files first.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { KNOWN_GAPS, knownGapOf, staleGaps } from './known-gaps.mjs';
import { describeLeak, leaksIn } from './oracle.mjs';
import { takeJournal } from './remote-fake.mjs';
import { storedNames, undeclaredNames } from './stored-people.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const buildDir = path.resolve(root, process.env.KOVREL_BUILD_DIR ?? 'build');
const serverBin = path.join(buildDir, 'kovrel-e2e-server');
const distDir = path.resolve(root, process.env.KOVREL_DIST_DIR ?? 'dist');
const resultsDir = path.join(root, 'test-results', 'e2e');
const TEST_TIMEOUT_MS = Number(process.env.KOVREL_E2E_TIMEOUT_MS ?? 60_000);

function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// A server on `folder`, or on a fresh data folder.
async function startServer(dist = distDir, folder = null) {
  const dataDir = folder ?? (await fs.mkdtemp(path.join(os.tmpdir(), 'kovrel-e2e-')));
  // The test's folders are thrown away: their profiles are keyed cheaply.
  const child = spawn(serverBin, ['--port', '0', '--dist', dist, '--throwaway-keys'], {
    env: { ...process.env, XDG_DATA_HOME: dataDir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const baseURL = await withTimeout(
    new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
        if (m) resolve(m[1]);
      });
      child.on('exit', (code) => reject(new Error(`kovrel-e2e-server exited (${code}): ${stderr}`)));
      child.on('error', reject);
    }),
    10_000,
    'starting kovrel-e2e-server',
  );
  // Ends the process and leaves its data folder.
  const halt = async () => {
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      await withTimeout(new Promise((r) => child.once('exit', r)), 5_000, 'stopping server').catch(() => child.kill('SIGKILL'));
    }
  };
  const stop = async () => {
    await halt();
    await fs.rm(dataDir, { recursive: true, force: true });
  };
  return { baseURL, dataDir, halt, stop, stderr: () => stderr };
}

async function postJson(url, body) {
  const res = await fetch(url, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify(body),
  });
  return res.json();
}

// What a test may do with one installation's server.
function serverTools(server) {
  return {
    baseURL: server.baseURL,
    dataDir: server.dataDir,
    // A command through the same bridge endpoint the page uses.
    invoke: async (cmd, args = {}) => {
      const body = await postJson(`${server.baseURL}/__invoke`, { cmd, args });
      if ('ok' in body) return body.ok;
      throw new Error(body.err);
    },
    // Answers of the next file dialogs (a path, a list of paths, or null to
    // cancel) and yes/no questions (true/false), in order.
    queueDialogs: ({ paths = [], answers = [] } = {}) => postJson(`${server.baseURL}/__test/dialog`, { paths, answers }),
    // What the page asked of the native side: file dialogs, messages, opened links.
    dialogLog: async () => (await fetch(`${server.baseURL}/__test/log`)).json(),
  };
}

function safeName(text) {
  return text.replace(/[^A-Za-z0-9_.-]+/g, '_');
}

// The privacy check after a test: the stored names it did not declare, and
// what of its declared people the remote fakes received. Gives the failure
// text, or null; known gaps seen are added to `gapsSeen`.
async function privacyCheck(label, requests, declared, invokes, gapsSeen) {
  const problems = [];
  for (const invoke of invokes) {
    const { names, unreadable } = await storedNames(invoke);
    const missing = undeclaredNames(names, declared);
    if (missing.length > 0) {
      problems.push(
        `the test stores people it does not declare to the privacy oracle: ${missing.map((n) => JSON.stringify(n)).join(', ')}` +
          ' (pass them to declarePeople({names, phones, emails, birthDates, addresses}))',
      );
    }
    if (unreadable && requests.length > 0 && declared.length === 0) {
      problems.push(`the stored people could not be read to see whether the test must declare any (${unreadable}); declare them with declarePeople(…)`);
    }
  }
  const leaks = [];
  for (const leak of leaksIn(requests, declared)) {
    const gap = knownGapOf(label, leak);
    if (gap) gapsSeen.add(gap);
    else leaks.push(leak);
  }
  if (leaks.length > 0) problems.push(`identifying data left the machine:\n${leaks.map((l) => `  ${describeLeak(l)}`).join('\n')}`);
  return problems.length > 0 ? problems.join('\n') : null;
}

async function runTest(browser, shim, file, name, fn, setup = {}, gapsSeen = new Set()) {
  let server = await startServer(setup.distDir);
  // The servers the test's own data folder was served by, the first one
  // and those of each restart.
  const halted = [];
  const context = await browser.newContext({ viewport: { width: 1180, height: 760 }, ...(fn.contextOptions ?? {}) });
  const page = await context.newPage();
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await context.addInitScript({ content: shim });
  // The scripts the shell's plugins add to every page (alert/confirm, links).
  const pageScripts = await (await fetch(`${server.baseURL}/__test/page-scripts`)).text();
  await context.addInitScript({ content: pageScripts });
  const shot = path.join(resultsDir, `${safeName(path.basename(file, '.e2e.mjs'))}--${safeName(name)}`);
  // Further installations (own server, fresh data folder) a test may start,
  // for instance to restore a backup on "another computer".
  const others = [];
  // The people the test stores or types, for the privacy oracle.
  const declared = [];
  const t = {
    page,
    context,
    ...serverTools(server),
    startInstallation: async () => {
      const other = await startServer(setup.distDir);
      others.push(other);
      return serverTools(other);
    },
    restartServer: async () => {
      await server.halt();
      halted.push(server);
      server = await startServer(setup.distDir, server.dataDir);
      return serverTools(server);
    },
    declarePeople: (...people) => {
      declared.push(...people.flat());
    },
    screenshot: (suffix) => page.screenshot({ path: `${shot}--${safeName(suffix)}.png` }),
  };
  const started = Date.now();
  let error = null;
  takeJournal();
  try {
    await withTimeout(
      Promise.resolve().then(() => fn(t)),
      fn.timeoutMs ?? TEST_TIMEOUT_MS,
      name,
    );
  } catch (e) {
    error = e;
  }
  // The page named a command or an argument key the dispatcher does not have.
  const violations = [...halted, server, ...others].flatMap((s) => s.stderr().split('\n')).filter((l) => l.startsWith('contract violation: '));
  if (!error && violations.length && !fn.callsUnknownCommands) error = new Error(violations.join('\n'));
  // Requests still on their way when the test ended count too.
  await new Promise((r) => setTimeout(r, 200));
  const label = `${path.basename(file)} › ${name}`;
  const invokes = [serverTools(server).invoke, ...others.map((o) => serverTools(o).invoke)];
  const privacy = await privacyCheck(label, takeJournal(), declared, invokes, gapsSeen);
  // The check's text says all there is; its stack would only point here.
  if (privacy && !error) error = Object.assign(new Error(privacy), { stack: privacy });
  else if (privacy) error = Object.assign(new Error(privacy), { stack: `${error?.stack ?? error}\n${privacy}` });
  await page.screenshot({ path: `${shot}.png`, fullPage: true }).catch(() => {});
  await context.close().catch(() => {});
  for (const other of others) await other.stop();
  await server.stop();
  return { error, ms: Date.now() - started, pageErrors, serverLog: [...halted, server].map((s) => s.stderr()).join('') };
}

// The files in the order they are handed out: the largest first, so that
// when the runs go side by side the last ones to start are short.
async function filesInOrder(args) {
  if (args.length) return args.map((f) => path.resolve(f));
  const names = (await fs.readdir(here)).filter((f) => f.endsWith('.e2e.mjs'));
  const sized = await Promise.all(names.map(async (f) => ({ file: path.join(here, f), size: (await fs.stat(path.join(here, f))).size })));
  return sized.sort((a, b) => b.size - a.size || a.file.localeCompare(b.file)).map((f) => f.file);
}

function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.KOVREL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

// Runs the files that `nextFile` hands out (null when none is left) in one
// browser; `report` takes each test's lines. Gives the counts, the tests
// that ran and the known gaps seen.
async function runFiles(nextFile, report) {
  const shim = await fs.readFile(path.join(here, 'bridge-shim.js'), 'utf8');
  const browser = await launchBrowser();
  let passed = 0;
  let failed = 0;
  const gapsSeen = new Set();
  const ran = new Set();
  try {
    for (let file = await nextFile(); file !== null; file = await nextFile()) {
      const mod = await import(pathToFileURL(file).href);
      const hooks = new Set(['e2eSetup', 'e2eTeardown']);
      const setup = mod.e2eSetup ? ((await mod.e2eSetup()) ?? {}) : {};
      try {
        for (const [name, fn] of Object.entries(mod)) {
          if (typeof fn !== 'function' || hooks.has(name)) continue;
          const label = `${path.basename(file)} › ${name}`;
          ran.add(label);
          const r = await runTest(browser, shim, file, name, fn, setup, gapsSeen);
          const lines = [];
          if (r.error) {
            failed += 1;
            lines.push(`FAIL ${label} (${r.ms} ms)`);
            lines.push(String(r.error?.stack ?? r.error).replace(/^/gm, '    '));
            for (const e of r.pageErrors) lines.push(`    page error: ${e}`);
            if (r.serverLog.trim()) lines.push(r.serverLog.replace(/^/gm, '    server: '));
          } else {
            passed += 1;
            lines.push(`ok   ${label} (${r.ms} ms)`);
          }
          report(lines.join('\n'));
        }
      } finally {
        await mod.e2eTeardown?.();
      }
    }
  } finally {
    await browser.close();
  }
  return { passed, failed, ran, gapsSeen };
}

// What a run of side-by-side files tells the runner that started it, one
// line each on its standard output; other lines pass through.
const MESSAGE = '\u0001e2e ';

// A run that takes its files from the runner that started it, one at a time.
async function worker() {
  const lines = createInterface({ input: process.stdin })[Symbol.asyncIterator]();
  const send = (message) => process.stdout.write(`${MESSAGE}${JSON.stringify(message)}\n`);
  const nextFile = async () => {
    send({ next: true });
    const { value, done } = await lines.next();
    return done || value === '' ? null : value;
  };
  const r = await runFiles(nextFile, (text) => send({ text }));
  await lines.return();
  send({ end: { passed: r.passed, failed: r.failed, ran: [...r.ran], gaps: [...r.gapsSeen].map((g) => KNOWN_GAPS.indexOf(g)) } });
}

// Side by side, each run in a network namespace of its own (the inbox binds
// a fixed port): where the machine allows one and has the cores for it.
function sideBySideRuns() {
  const asked = Number(process.env.KOVREL_E2E_RUNS ?? NaN);
  const cores = os.availableParallelism();
  const wanted = Number.isInteger(asked) && asked > 0 ? asked : cores >= 6 ? 3 : cores >= 2 ? 2 : 1;
  if (wanted < 2) return 1;
  const probe = spawnSync('unshare', ['-n', 'ip', 'link', 'set', 'lo', 'up'], { stdio: 'ignore' });
  return probe.status === 0 ? wanted : 1;
}

// Hands the files out to `count` runs; gives what they found together.
async function runSideBySide(files, count) {
  const queue = [...files];
  const totals = { passed: 0, failed: 0, ran: new Set(), gapsSeen: new Set() };
  const one = (n) =>
    new Promise((resolve) => {
      const child = spawn(
        'unshare',
        ['-n', 'bash', '-c', 'ip link set lo up && exec "$@"', 'bash', process.execPath, fileURLToPath(import.meta.url), '--worker'],
        {
          stdio: ['pipe', 'pipe', 'inherit'],
        },
      );
      let ended = false;
      createInterface({ input: child.stdout }).on('line', (line) => {
        if (!line.startsWith(MESSAGE)) return console.log(line);
        const message = JSON.parse(line.slice(MESSAGE.length));
        if (message.next) {
          const file = queue.shift();
          if (file) child.stdin.write(`${file}\n`);
          else child.stdin.end('\n');
        }
        if (message.text) console.log(message.text);
        if (message.end) {
          ended = true;
          totals.passed += message.end.passed;
          totals.failed += message.end.failed;
          for (const label of message.end.ran) totals.ran.add(label);
          for (const i of message.end.gaps) if (KNOWN_GAPS[i]) totals.gapsSeen.add(KNOWN_GAPS[i]);
        }
      });
      child.on('close', (code) => {
        if (!ended) {
          totals.failed += 1;
          console.log(`FAIL e2e run ${n} ended (${code}) before it had run its files`);
        }
        resolve();
      });
    });
  await Promise.all(Array.from({ length: count }, (_, n) => one(n + 1)));
  return totals;
}

async function main() {
  if (process.argv[2] === '--worker') return worker();
  const files = await filesInOrder(process.argv.slice(2));
  await fs.mkdir(resultsDir, { recursive: true });
  const count = Math.min(sideBySideRuns(), files.length);
  let r;
  if (count > 1) {
    console.log(`(${files.length} files in ${count} runs side by side)`);
    r = await runSideBySide(files, count);
  } else {
    const queue = [...files];
    r = await runFiles(
      async () => queue.shift() ?? null,
      (text) => console.log(text),
    );
  }
  let { failed } = r;
  // A known gap of a test that ran and no longer leaks is a mend to record:
  // its entry goes, so that the gap cannot come back unseen.
  for (const gap of staleGaps(r.ran, r.gapsSeen)) {
    failed += 1;
    console.log(`FAIL known gap no longer seen (remove it from tests/e2e/known-gaps.mjs): ${gap.test}: ${gap.kind} ${gap.value}`);
  }
  for (const gap of r.gapsSeen) console.log(`known gap ${gap.test}: ${gap.kind} ${gap.value} (${gap.why})`);
  console.log(`e2e: ${r.passed} passed, ${failed} failed`);
  process.exitCode = failed > 0 ? 1 : 0;
}

main().catch((e) => {
  console.error(e?.stack ?? e);
  console.log('e2e: 0 passed, 1 failed');
  process.exitCode = 1;
});

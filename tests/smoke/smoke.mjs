// Drives the application through WebKitWebDriver (W3C WebDriver over HTTP):
//   node tests/smoke/smoke.mjs APP OUT_DIR     (DISPLAY must be set)
import { spawn } from 'node:child_process';
import fs from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';

const [app, outDir] = process.argv.slice(2);
const checks = [];

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, fn, ms) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
}

function check(name, ok, detail = '') {
  checks.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` — ${detail}` : ''}`);
}

async function main() {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'inherit'],
    detached: true,
  });
  // The driver and the application it starts share a process group: end it
  // however this script ends.
  const endDriver = () => {
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {}
  };
  process.on('exit', endDriver);
  for (const sig of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    process.on(sig, () => {
      endDriver();
      process.exit(1);
    });
  }
  const base = `http://127.0.0.1:${port}`;
  const wd = async (method, route, body) => {
    const res = await fetch(`${base}${route}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(30_000),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value ?? json)}`);
    return json.value;
  };
  let session = null;
  // One run of the application under automation.
  const start = async () => {
    const created = await wd('POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: app, args: ['--automation'] } },
      },
    });
    session = created.sessionId;
    const s = `/session/${session}`;
    return {
      s,
      run: (script, args = []) => wd('POST', `${s}/execute/sync`, { script, args }),
      runAsync: (script, args = []) => wd('POST', `${s}/execute/async`, { script, args }),
    };
  };
  const stop = async () => {
    if (session) await wd('DELETE', `/session/${session}`).catch(() => {});
    session = null;
  };
  try {
    await waitFor('WebKitWebDriver', async () => (await wd('GET', '/status')).ready, 15_000);
    const { s, run, runAsync } = await start();
    check('the application starts under automation', Boolean(session));

    const url = await waitFor('the page address', async () => {
      const u = await wd('GET', `${s}/url`);
      return u.startsWith('kovrel://') ? u : null;
    }, 15_000);
    check('the page loads through the shell scheme', url === 'kovrel://localhost/index.html', url);

    const shown = await waitFor(
      'the profile gate',
      () => run('return Boolean(document.querySelector("section.card.gate"));'),
      20_000,
    ).catch(() => false);
    check('the page renders its profile gate', shown === true);

    const answers = await runAsync(`
      const done = arguments[arguments.length - 1];
      const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args })
        .then((v) => JSON.stringify({ ok: v }), (e) => JSON.stringify({ err: e.message }));
      Promise.all([
        call('app_version', {}),
        call('app_meta', {}),
        call('app_meta', {}),
        call('app_meta', {}),
        call('no_such_command', {}),
        call('plugin:fs|write_file', { path: '/tmp/x' }),
        call('plugin:fs|read_file', { path: '/etc/passwd' }),
      ]).then(done);`);
    const meta = {
      ok: { name: 'kovrel-terminal', version: '0.0.1', crate_built: 'Kovrel Terminal — desktop app for school specialists.' },
    };
    const expected = [
      { ok: '0.0.1' },
      meta,
      meta,
      meta,
      { err: 'Command no_such_command not found' },
      { err: 'Command plugin:fs|write_file not allowed by ACL' },
      { err: 'forbidden path: /etc/passwd' },
    ];
    // Compared as JSON text made in the page: record keys arrive in field order.
    const want = expected.map((e) => JSON.stringify(e));
    check('commands round-trip through the bridge', JSON.stringify(answers) === JSON.stringify(want),
      answers.join(' '));

    const policy = await runAsync(`
      const done = arguments[arguments.length - 1];
      const seen = [];
      document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true;';
      document.head.appendChild(s);
      fetch('https://example.invalid/').then(() => 'fetched', () => 'refused').then((fetched) =>
        setTimeout(() => done({ inlineRan: window.__inlineRan === true, fetched, seen }), 500));`);
    check('an inline script is refused by the policy',
      policy.inlineRan === false &&
        (policy.seen.includes('script-src-elem') || policy.seen.includes('script-src')),
      JSON.stringify(policy));
    check('a fetch outside connect-src is refused by the policy',
      policy.fetched === 'refused' && policy.seen.includes('connect-src'), JSON.stringify(policy));

    const size = await run('return [window.innerWidth, window.innerHeight];');
    check('the window opens at 1180 x 760', size[0] === 1180 && size[1] === 760, size.join(' x '));

    await wd('POST', `${s}/window/rect`, { width: 500, height: 400 }).catch(() => {});
    await sleep(500);
    const shrunk = await run('return [window.innerWidth, window.innerHeight];');
    check('the window cannot be made smaller than 920 x 600', shrunk[0] >= 920 && shrunk[1] >= 600,
      shrunk.join(' x '));
    await wd('POST', `${s}/window/rect`, { width: 1180, height: 760 }).catch(() => {});
    await sleep(300);

    const png = await wd('GET', `${s}/screenshot`);
    await fs.writeFile(path.join(outDir, 'application.png'), Buffer.from(png, 'base64'));

    // Local storage of the page's origin survives a restart.
    await run('localStorage.setItem("kovrel_smoke", "kept");');
    await stop();
    const second = await start();
    await waitFor('the page after a restart', async () =>
      (await wd('GET', `${second.s}/url`)).startsWith('kovrel://'), 15_000);
    const kept = await second.run('return localStorage.getItem("kovrel_smoke");');
    check('local storage persists between runs', kept === 'kept', String(kept));
  } catch (e) {
    check('smoke run', false, e.message);
  } finally {
    await stop();
    endDriver();
  }
  const failed = checks.filter((c) => !c.ok).length;
  console.log(`smoke: ${checks.length - failed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}

main();

// The application's own window for the page benchmarks: WebKitWebDriver
// (W3C WebDriver over HTTP on loopback) starting build/kovrel-terminal with
// --automation, in the environment given (XDG_DATA_HOME names the data
// folder). Needs a display: run under xvfb-run.
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Calls `fn` until it gives a truthy value, for up to `ms`.
export async function retry(what, fn, ms) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      const v = await fn();
      if (v) return v;
    } catch (e) {
      if (Date.now() > end) throw new Error(`${what}: ${e.message}`, { cause: e });
    }
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The driver, once it is ready: `wd(method, route, body, ms)` answers a
// WebDriver call's value; `launch()` starts the application in a new
// session and gives its route prefix with `find(xpath)`, `type(element,
// text)`, `script(source, args, ms)` (an async script) and `end()`;
// `stop()` ends the driver; `pid` is the driver's process (the application runs under it).
export async function startWebDriver(buildDir, env) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'ignore', 'inherit'], detached: true });
  const base = `http://127.0.0.1:${port}`;
  const wd = async (method, route, body, ms = 60_000) => {
    const res = await fetch(`${base}${route}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body && JSON.stringify(body),
      signal: AbortSignal.timeout(ms),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value ?? json)}`);
    return json.value;
  };
  const stop = () => {
    try {
      process.kill(-driver.pid, 'SIGTERM');
    } catch {
      // already gone
    }
  };
  try {
    await retry('WebKitWebDriver', async () => (await wd('GET', '/status')).ready, 15_000);
  } catch (e) {
    stop();
    throw e;
  }
  const launch = async () => {
    const id = (
      await wd('POST', '/session', {
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: path.join(buildDir, 'kovrel-terminal'), args: ['--automation'] } } },
      })
    ).sessionId;
    const s = `/session/${id}`;
    return {
      s,
      find: (xpath) => retry(xpath, async () => (await wd('POST', `${s}/elements`, { using: 'xpath', value: xpath }, 10_000))[0]?.[ELEMENT], 60_000),
      type: (element, text) => wd('POST', `${s}/element/${element}/value`, { text }),
      script: (source, args = [], ms = 30_000) => wd('POST', `${s}/execute/async`, { script: source, args }, ms),
      end: () => wd('DELETE', s).catch(() => {}),
    };
  };
  return { wd, launch, stop, pid: driver.pid };
}

// The page's command bridge for the benchmarks run in node: a pipe to the
// headless tool (kovrel-invoke) with the real dispatcher, on a fresh data
// folder; installed as window.webkit.messageHandlers.kovrel.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';

export function installDispatcherBridge(buildDir, prefix) {
  const dataDir = mkdtempSync(path.join(tmpdir(), prefix));
  const env = { ...process.env, XDG_DATA_HOME: dataDir };
  const child = spawn(path.join(buildDir, 'kovrel-invoke'), [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    const answer = JSON.parse(line);
    const { resolve, reject } = waiting.shift();
    if (Object.hasOwn(answer, 'err')) reject(new Error(answer.err));
    else resolve(answer.ok);
  });
  globalThis.window = {
    webkit: {
      messageHandlers: {
        kovrel: {
          postMessage: ({ cmd, args }) =>
            new Promise((resolve, reject) => {
              waiting.push({ resolve, reject });
              child.stdin.write(`${JSON.stringify({ cmd, args })}\n`);
            }),
        },
      },
    },
  };
  return {
    dataDir,
    env,
    close: async () => {
      child.stdin.end();
      await new Promise((r) => child.on('close', r));
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

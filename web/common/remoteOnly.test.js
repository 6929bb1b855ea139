import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const REMOTE = path.join(web, 'common', 'remote.js');
// A fetch of the page's own, or one passed in under remote.js's option name,
// called in any way; the browser's other senders; and what sends an address
// out without them: a picture, a window or the page's own location, a
// worker's script.
const SENDERS = new RegExp(
  [
    /\bfetch(?:Impl)?\s*(?:\?\.\s*)?\(/,
    /\bfetch(?:Impl)?\s*\.\s*(?:call|apply|bind)\b/,
    /\bReflect\.apply\s*\(\s*(?:globalThis\.|window\.)?fetch/,
    /\bXMLHttpRequest\b|\bsendBeacon\b|\bnew\s+WebSocket\b|\bEventSource\b/,
    /\bnew\s+Image\b|\bwindow\.open\s*\(|\blocation\.(?:href\s*=|assign\s*\(|replace\s*\()/,
    /\bimportScripts\s*\(|\bnew\s+(?:Shared)?Worker\s*\(/,
  ]
    .map((r) => r.source)
    .join('|'),
);

function pageSources(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      if (entry.name !== 'build' && entry.name !== 'public' && entry.name !== 'node_modules') pageSources(full, out);
    } else if (/\.(m?js|jsx)$/.test(entry.name) && !/\.test\.(m?js|jsx)$/.test(entry.name) && !/(^|[\\/])testing[\\/]/.test(path.relative(web, full))) {
      out.push(full);
    }
  }
  return out;
}

describe('the one way out', () => {
  it('leaves every request to a remote host to remote.js', () => {
    const offenders = pageSources(web)
      .filter((file) => file !== REMOTE)
      .flatMap((file) =>
        fs
          .readFileSync(file, 'utf8')
          .split('\n')
          .map((line, i) => ({ file: path.relative(web, file), line: i + 1, text: line.trim() }))
          .filter(({ text }) => !text.startsWith('//') && !text.startsWith('*') && SENDERS.test(text)),
      );
    expect(offenders).toEqual([]);
  });
});

// The page's raster icons, rendered at build time from its SVG icon with
// rsvg-convert (Debian's librsvg2-bin): /favicon.png, 100 x 93 with the
// square icon centred, and /favicon.ico with 16, 32 and 48 pixel images.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { packIco } from './icons.js';

const run = promisify(execFile);

async function render(svg, args) {
  try {
    const { stdout } = await run('rsvg-convert', [...args, svg], { encoding: 'buffer', maxBuffer: 16 << 20 });
    return stdout;
  } catch (e) {
    throw new Error(`rsvg-convert failed on ${svg} (install librsvg2-bin): ${e.message}`, { cause: e });
  }
}

export function faviconsPlugin(publicDir) {
  const svg = path.join(publicDir, 'favicon.svg');
  return {
    name: 'kovrel-favicons',
    apply: 'build',
    async generateBundle() {
      const [png, ...sizes] = await Promise.all([
        render(svg, ['-w', '93', '-h', '93', '--page-width', '100', '--page-height', '93', '--left', '3.5']),
        ...[16, 32, 48].map((n) => render(svg, ['-w', String(n), '-h', String(n)])),
      ]);
      this.emitFile({ type: 'asset', fileName: 'favicon.png', source: png });
      this.emitFile({ type: 'asset', fileName: 'favicon.ico', source: packIco(sizes) });
    },
  };
}

// The first frame's style sheet (chunks.js, firstSheet) as a file of its own,
// which the built index.html links in its head in place of the page's sheet
// (firstFrameScript). It is not imported by any script, so none of its rules
// is in the page's sheet. The development server's page runs the entry
// script itself and gets the file linked as it is, ahead of the rules the
// scripts import. The sheet is minified for the same browsers as the page's
// (build.cssTarget), so that it holds what its rules would in that sheet.
import crypto from 'node:crypto';
import fs from 'node:fs/promises';
import path from 'node:path';
import { transform } from 'lightningcss';
import { firstScript, firstSheet } from './chunks.js';

// Lightning CSS's names of the browsers of a build target ("safari16.4").
const BROWSERS = { chrome: 'chrome', edge: 'edge', firefox: 'firefox', safari: 'safari', ios: 'ios_saf', opera: 'opera' };

// Lightning CSS's targets for the bundler's CSS target, as the page's sheet
// is built for: each browser's lowest version, major and minor.
export function cssTargets(target) {
  const targets = {};
  for (const entry of [target ?? []].flat()) {
    const m = String(entry).match(/^([a-z]+)(\d+)(?:\.(\d+))?/);
    if (!m || !BROWSERS[m[1]]) throw new Error(`first frame's sheet: unknown CSS target ${entry}`);
    const version = (Number(m[2]) << 16) | (Number(m[3] ?? 0) << 8);
    const name = BROWSERS[m[1]];
    if (!(name in targets) || version < targets[name]) targets[name] = version;
  }
  return targets;
}

// The built sheet's address, named after the first frame's chunk.
export const isFirstSheet = (fileName) => fileName.startsWith(`assets/${firstScript}-`) && fileName.endsWith('.css');

export function firstSheetPlugin(root) {
  const file = path.join(root, firstSheet);
  let serve = false;
  let options = {};
  return {
    name: 'kovrel-first-sheet',
    configResolved(config) {
      serve = config.command === 'serve';
      options = { ...config.css.lightningcss, targets: cssTargets(config.build.cssTarget) };
    },
    async buildStart() {
      if (serve) return;
      this.addWatchFile(file);
      const { code } = transform({ ...options, filename: file, code: await fs.readFile(file), minify: true });
      const hash = crypto.createHash('sha256').update(code).digest('base64url').slice(0, 8);
      this.emitFile({ type: 'asset', fileName: `assets/${firstScript}-${hash}.css`, source: code });
    },
    transformIndexHtml(html) {
      if (!serve) return html;
      return { html, tags: [{ tag: 'link', attrs: { rel: 'stylesheet', href: `/${firstSheet}` }, injectTo: 'head-prepend' }] };
    },
  };
}

import os from 'node:os';
import path from 'node:path';
import { defineConfig, loadEnv } from 'vite';
import react from '@vitejs/plugin-react';
import { contentSecurityPolicy, readHosts } from './web/common/hosts.js';
import { chunkStems, codeSplitting, firstFrameScript } from './web/build/chunks.js';
import { firstSheetPlugin, isFirstSheet } from './web/build/firstSheet.js';
import { foldChunksPlugin } from './web/build/foldChunks.js';
import { inlineRuntimePlugin } from './web/build/inlineRuntime.js';
import { faviconsPlugin } from './web/build/favicons.js';
import { schemaImagesPlugin } from './web/build/schemaImages.js';
import { nameTablePlugin } from './web/build/nameTable.js';

const root = path.resolve('web');

// Writes the content security policy, built from the host settings, into
// index.html and has it run the first frame's script with the first frame's
// style sheet, which loads the page's sheet and the entry script.
function pagePolicy(env) {
  const policy = contentSecurityPolicy(readHosts(env));
  return {
    name: 'kovrel-page-policy',
    transformIndexHtml: {
      order: 'post',
      handler(html, ctx) {
        const meta = `<meta http-equiv="Content-Security-Policy" content="${policy}" />`;
        const withMeta = html.replace(/(<meta name="viewport"[^>]*>)/, `$1\n    ${meta}`);
        const sheet = Object.keys(ctx.bundle ?? {}).find(isFirstSheet);
        return firstFrameScript(withMeta, sheet ? `/${sheet}` : null);
      },
    },
  };
}

export default defineConfig(({ mode }) => {
  const env = { ...loadEnv(mode, root, 'VITE_'), ...process.env };
  return {
    root: 'web',
    base: '/',
    plugins: [
      react(),
      firstSheetPlugin(root),
      nameTablePlugin(),
      pagePolicy(env),
      inlineRuntimePlugin(),
      foldChunksPlugin({ keep: (name) => chunkStems.includes(name), holder: 'mod-workspaces' }),
      faviconsPlugin(path.join(root, 'public')),
      schemaImagesPlugin(),
    ],
    build: {
      outDir: process.env.KOVREL_PAGE_OUT_DIR || '../dist',
      emptyOutDir: true,
      cssCodeSplit: false,
      rolldownOptions: {
        output: {
          codeSplitting: codeSplitting(),
          // The page's style sheet is named after the entry, like the entry script
          // (the first frame's is named by web/build/firstSheet.js).
          assetFileNames: (asset) =>
            (asset.names?.[0] ?? asset.name ?? '').endsWith('.css') ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
        },
      },
    },
    test: {
      root: '.',
      include: ['web/**/*.test.js'],
      setupFiles: ['web/common/privacy/testSetup.js'],
      // A test's first guarded request loads the dictionary of names (half a
      // megabyte of table, about a second on a loaded machine).
      testTimeout: 20000,
      // Worker threads start far quicker than processes, and every core
      // runs one (by default a core is left idle, half the machine on two).
      pool: 'threads',
      maxWorkers: os.availableParallelism(),
      // Node has not every newer built-in that the browser build of pdf.js
      // uses; its legacy build is the same reader with them filled in.
      alias: {
        'pdfjs-dist/build/pdf.mjs': 'pdfjs-dist/legacy/build/pdf.mjs',
        'pdfjs-dist/build/pdf.worker.mjs': 'pdfjs-dist/legacy/build/pdf.worker.mjs',
      },
    },
  };
});

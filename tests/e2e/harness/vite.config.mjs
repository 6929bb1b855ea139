// Build of the harness page, with the page's content security policy made
// from the same host settings as the application's.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { contentSecurityPolicy, readHosts } from '../../../web/common/hosts.js';
import { nameTablePlugin } from '../../../web/build/nameTable.js';

const here = path.dirname(fileURLToPath(import.meta.url));

// Another harness page builds with the same settings from its own folder.
export function harnessConfig(root) {
  return defineConfig({
    root,
    base: '/',
    logLevel: 'error',
    plugins: [
      react(),
      nameTablePlugin(),
      {
        name: 'harness-policy',
        transformIndexHtml: (html) =>
          html.replace(
            /(<meta name="viewport"[^>]*>)/,
            `$1\n    <meta http-equiv="Content-Security-Policy" content="${contentSecurityPolicy(readHosts(process.env))}" />`,
          ),
      },
    ],
    build: { outDir: process.env.KOVREL_PAGE_OUT_DIR, emptyOutDir: true },
  });
}

export default harnessConfig(here);

// Reads the built page in dist/ (make builds it before the tests run) and
// checks the chunk layout: exactly the named chunks, and each chunk importing
// statically only what it may.
import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { ENTRY_META, SHEET_META } from '../shell/entryScript.js';
import { allowedImports, chunkOf, entryChunks, firstScript } from './chunks.js';

const dist = path.resolve(process.env.KOVREL_PAGE_OUT_DIR || 'dist');
const assets = path.join(dist, 'assets');

function stem(file) {
  const m = path.basename(file).match(/^(index|mod-[a-z]+)-[\w-]+\.js$/);
  return m ? m[1] : null;
}

// Static imports and re-exports of a built script; dynamic import() calls are
// not static and are left out.
export function staticImports(code) {
  const found = [];
  for (const m of code.matchAll(/\b(?:import|export)\s*(?:[\w$*{}\s,]*?\bfrom\s*)?["'](\.{0,2}\/[^"']+)["']/g)) found.push(m[1]);
  return found;
}

function builtScripts() {
  if (!fs.existsSync(assets)) throw new Error(`no built page in ${dist}: build it first (make web)`);
  return fs.readdirSync(assets).filter((f) => f.endsWith('.js'));
}

describe('chunk rule by folder', () => {
  it.each([
    ['/r/web/common/invoke.js', 'mod-first'],
    ['/r/web/shell/firstFrameStart.js', 'mod-first'],
    ['/r/web/shell/gate/gateView.js', 'mod-first'],
    ['/r/web/shell/gate/ProfileGate.jsx', null],
    ['/r/web/common/viewReact.jsx', 'mod-gate'],
    ['/r/web/common/useCommand.jsx', 'mod-gate'],
    ['/r/web/common/updates/ProfileTransferHelp.jsx', 'mod-ai'],
    ['/r/web/common/updates/transferHelpView.js', 'mod-first'],
    ['/r/web/common/updates/UpdatesPanel.jsx', 'mod-ai'],
    ['/r/web/common/ai/aiSession.js', 'mod-gate'],
    ['\0vite/preload-helper.js', 'mod-gate'],
    ['\0vite/modulepreload-polyfill.js', null],
    ['/r/web/common/catalogue/modules.js', 'mod-rollup'],
    ['/r/web/common/products/products.js', 'mod-first'],
    ['/r/web/common/cases/aipanel/AiSectionPanel.jsx', 'mod-ai'],
    ['/r/web/common/documents/x/Deep.jsx', 'mod-documents'],
    ['/r/web/common/ai/aiClient.js', 'mod-ai'],
    ['/r/web/common/word/wordExport.js', 'mod-ai'],
    ['/r/web/common/dictation/DictationButton.jsx', 'mod-ai'],
    ['/r/web/common/cases/artifactsStore.js', 'mod-ai'],
    ['/r/web/ai/aiworkspace/AiWorkspace.jsx', null],
    ['/r/web/cases/CaseConsultationJournal.jsx', null],
    ['/r/node_modules/docx/dist/index.mjs', 'mod-documents'],
    ['/r/web/common/reader/documentText.js', 'mod-reader'],
    ['/r/node_modules/mammoth/lib/index.js', 'mod-reader'],
    ['/r/node_modules/pdfjs-dist/build/pdf.worker.mjs', 'mod-reader'],
    ['/r/web/common/namedict/nameTable.js', 'mod-names'],
    ['/r/web/common/namedict/table.generated.js', 'mod-names'],
    ['/r/web/ai/screens.jsx', null],
    ['/r/web/cases/reception/NewScreen.jsx', 'mod-reception'],
    ['/r/web/cases/inbox/events.js', 'mod-inbox'],
    ['/r/web/cases/screens.jsx', null],
    ['/r/web/registry/manager/sitePaths.js', 'mod-manager'],
    ['/r/web/registry/reporting/research.js', 'mod-reporting'],
    ['/r/web/registry/rollup/network.js', 'mod-rollup'],
    ['/r/web/planning/ipr/IprArchitectDemo.jsx', 'mod-ipr'],
    ['/r/web/shell/AppRoot.jsx', null],
    ['/r/web/shell/AfterGate.jsx', null],
    ['/r/node_modules/react/index.js', 'mod-gate'],
    ['/r/node_modules/react-dom/client.js', 'mod-gate'],
    ['/r/node_modules/scheduler/index.js', 'mod-gate'],
    ['/r/node_modules/lvovich/lib/index.js', 'mod-privacy'],
    ['/r/web/common/privacy/names.js', 'mod-privacy'],
    ['/r/web/common/privacy/nameForms.js', 'mod-privacy'],
    ['/r/web/common/privacy/latinNames.js', 'mod-privacy'],
    ['/r/web/common/privacy/plainText.js', 'mod-privacy'],
    ['/r/web/common/privacy/knownNames.js', 'mod-privacy'],
    ['/r/node_modules/iuliia/dist/esm/index.js', 'mod-privacy'],
    ['/r/web/common/privacy/guard.js', 'mod-ai'],
    ['/r/web/common/privacy/sanitize.js', 'mod-ai'],
    ['/r/node_modules/leaflet/dist/leaflet-src.js', null],
    ['C:\\r\\web\\cases\\consumer\\consumerHandoff.js', 'mod-consumer'],
  ])('%s goes to %s', (file, chunk) => {
    expect(chunkOf(file)).toBe(chunk);
  });

  it('reads static imports and skips dynamic ones', () => {
    const code = 'import{a as b}from"./mod-ai-X.js";import"./mod-rollup-Y.js";export{c}from"./mod-inbox-Z.js";const l=()=>import("./mod-ipr-W.js");';
    expect(staticImports(code)).toEqual(['./mod-ai-X.js', './mod-rollup-Y.js', './mod-inbox-Z.js']);
  });
});

describe('built page', () => {
  it('has the entry script and the named chunks, nothing else', () => {
    const stems = builtScripts().map(stem);
    expect(stems).not.toContain(null);
    expect([...stems].sort()).toEqual(Object.keys(allowedImports).sort());
  });

  it('imports between chunks only what each chunk may', () => {
    const seen = {};
    for (const file of builtScripts()) {
      const code = fs.readFileSync(path.join(assets, file), 'utf8');
      // The entry script reads its own exports in the code folded into it.
      seen[stem(file)] = [...new Set(staticImports(code).map(stem))].filter((s) => s !== stem(file)).sort();
    }
    for (const [chunk, imports] of Object.entries(seen)) {
      const allowed = allowedImports[chunk];
      expect(
        imports.filter((i) => !allowed.includes(i)),
        `${chunk} imports`,
      ).toEqual([]);
    }
    expect(seen['mod-first']).toEqual([]);
    expect(seen['mod-gate']).toEqual(['mod-first']);
    expect(seen.index).toEqual([firstScript, ...entryChunks].sort());
  });

  it('loads with the page only the first frame, the entry script and mod-gate', () => {
    const files = builtScripts();
    const reached = new Set();
    const visit = (file) => {
      if (reached.has(file)) return;
      reached.add(file);
      const code = fs.readFileSync(path.join(assets, file), 'utf8');
      for (const imported of staticImports(code)) visit(path.basename(imported));
    };
    const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
    // The entry script, which the first frame's script loads, by its name in the page.
    for (const m of html.matchAll(/(?:src|href|content)="\/assets\/([^"]+\.js)"/g)) visit(m[1]);
    expect([...reached].filter((f) => !files.includes(f))).toEqual([]);
    expect([...reached].map(stem).sort()).toEqual(['index', 'mod-first', 'mod-gate']);
  });

  it.each(['mod-names', 'mod-privacy', 'mod-workspaces'])('keeps %s off the launch path: no chunk imports it, index.html does not preload it', (chunk) => {
    expect(builtScripts().filter((f) => stem(f) === chunk)).toHaveLength(1);
    for (const file of builtScripts()) {
      const code = fs.readFileSync(path.join(assets, file), 'utf8');
      expect(staticImports(code).map(stem), file).not.toContain(chunk);
    }
    expect(fs.readFileSync(path.join(dist, 'index.html'), 'utf8')).not.toContain(chunk);
  });

  it("runs the first frame's script alone, names the entry script and preloads nothing", () => {
    const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
    expect(html).not.toContain('modulepreload');
    expect([...html.matchAll(/<script[^>]*src="([^"]+)"/g)].map((m) => stem(m[1]))).toEqual([firstScript]);
    const entry = html.match(new RegExp(`<meta name="${ENTRY_META}" content="([^"]+)"`))?.[1];
    expect(stem(entry)).toBe('index');
    expect(builtScripts()).toContain(path.basename(entry));
  });

  it("links the first frame's sheet alone and names the page's, which holds none of its rules", () => {
    const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
    const linked = [...html.matchAll(/<link rel="stylesheet"[^>]*href="\/assets\/([^"]+)"/g)].map((m) => m[1]);
    expect(linked).toEqual([expect.stringMatching(new RegExp(`^${firstScript}-[\\w-]+\\.css$`))]);
    const page = html.match(new RegExp(`<meta name="${SHEET_META}" content="/assets/([^"]+)"`))?.[1];
    expect(page).toMatch(/^index-[\w-]+\.css$/);
    // A rule as the minifier writes it: selectors and declarations up to its "}".
    const rules = (file) => new Set(fs.readFileSync(path.join(assets, file), 'utf8').match(/[^{}]+\{[^{}]*\}/g));
    const pageRules = rules(page);
    expect([...rules(linked[0])].filter((r) => pageRules.has(r))).toEqual([]);
  });
});

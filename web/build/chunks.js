// The page's chunks are decided by folder: a file belongs to the chunk of the
// deepest folder listed below that holds it (a row may also name a single
// file, which then counts as the deepest), and every other file of web/
// lands in the entry script. A new file therefore joins its chunk by where it
// is put; this table changes only when a chunk gains a folder, or when the
// profile gate comes to need another file of web/common.
//
// The page runs with index.html one script, mod-first: the gate's first
// frame, drawn without React (web/shell/firstFrameStart.js and what it
// imports). Once that frame is painted it loads the entry script (the root
// and the profile gate, web/shell/gate/), which imports mod-gate: what the
// gate needs of web/common, with React. Everything
// else is loaded by the root once React has drawn the gate
// (web/shell/AppRoot.jsx): it imports the script that holds what the unlock
// opens (mod-workspaces), which imports the chunks marked "after the gate"
// below.
//
//   folder                  chunk           loaded
//   the first frame's       mod-first       first, index.html's one script
//   files (firstFiles)
//   the gate's files of     mod-gate        with the entry (React and Vite's preload
//   web/common (gateFiles)                  helper go here too)
//   web/common/             mod-ai          after the gate
//   web/cases/reception/    mod-reception   after the gate
//   web/common/catalogue/   mod-rollup      after the gate
//   web/registry/rollup/    mod-rollup      after the gate
//   web/cases/inbox/        mod-inbox       after the gate
//   web/registry/manager/   mod-manager     after the gate
//   web/registry/reporting/ mod-reporting   after the gate
//   web/cases/consumer/     mod-consumer    after the gate
//   web/planning/ipr/       mod-ipr         on first use
//   web/common/documents/   mod-documents   on first use (the docx package too)
//   web/common/reader/      mod-reader      on first use (mammoth and pdf.js too)
//   web/common/namedict/    mod-names       after unlock (the dictionary of names)
//   the person matcher      mod-privacy     after unlock (web/common/privacy/names.js
//                                           and the files only it uses; lvovich and
//                                           iuliia too)
//   the rest that the entry mod-workspaces  after the gate (what the unlock opens:
//   loads with import()                     web/shell/AfterGate.jsx, the workspaces,
//                                           the set-up screens, the map library; the
//                                           files of the entry script that nothing of
//                                           the gate imports; web/build/foldChunks.js)
//
// What each chunk may import statically (none but mod-workspaces, which runs
// after the entry script, imports it):
// mod-first and mod-names nothing; mod-gate mod-first; mod-inbox and
// mod-manager mod-first, mod-gate, mod-ai and mod-reception; mod-reporting
// mod-first, mod-gate, mod-ai and mod-rollup; the entry script mod-first and
// mod-gate; mod-workspaces the entry script and its chunks; every other chunk
// mod-first, mod-gate and mod-ai.

import { ENTRY_META, SHEET_META } from '../shell/entryScript.js';

// The files of the gate's first frame (web/shell/firstFrameStart.js) and
// what they import: no React, nothing of another chunk.
export const firstFiles = Object.freeze([
  'shell/firstFrameStart.js',
  'shell/entryScript.js',
  'shell/gate/firstFrame.js',
  'shell/gate/gateView.js',
  'shell/gate/gateState.js',
  'shell/gate/gateLogic.js',
  'shell/frameView.js',
  'shell/headerTexts.js',
  'shell/textLimits.js',
  'shell/afterFirstFrame.js',
  'common/view.js',
  'common/invoke.js',
  'common/errorTexts.js',
  'common/edition.js',
  'common/hosts.js',
  'common/updates/dataFolder.js',
  'common/updates/transferHelpView.js',
  'common/products/products.js',
]);

// The style sheet of the first frame: the rules of the gate and of the frame
// around it, which the built page links in its head (firstSheet.js). The
// rest of the page's rules are in the one sheet of the entry script's
// imports and their chunks, which the first frame's script links once the
// frame is painted.
export const firstSheet = 'shell/gate.css';

// The files of web/common that the profile gate and the root around it
// import (web/shell/main.jsx, AppRoot.jsx, gate/), and what they import.
// (Those the first frame needs too are in firstFiles.)
export const gateFiles = Object.freeze([
  'common/useCommand.jsx',
  'common/commandData.js',
  'common/fields.jsx',
  'common/dateField.js',
  'common/useScreenFocus.jsx',
  'common/screenFocus.js',
  'common/beforeClose.js',
  'common/ai/aiSession.js',
  'common/ids.js',
  'common/viewReact.jsx',
]);

export const chunkFolders = Object.freeze([
  ...firstFiles.map((file) => [file, 'mod-first']),
  ...gateFiles.map((file) => [file, 'mod-gate']),
  ['common/', 'mod-ai'],
  ['cases/reception/', 'mod-reception'],
  ['common/catalogue/', 'mod-rollup'],
  ['registry/rollup/', 'mod-rollup'],
  ['cases/inbox/', 'mod-inbox'],
  ['registry/manager/', 'mod-manager'],
  ['registry/reporting/', 'mod-reporting'],
  ['cases/consumer/', 'mod-consumer'],
  ['planning/ipr/', 'mod-ipr'],
  ['common/documents/', 'mod-documents'],
  ['common/reader/', 'mod-reader'],
  ['common/namedict/', 'mod-names'],
  ['common/privacy/names.js', 'mod-privacy'],
  ['common/privacy/nameForms.js', 'mod-privacy'],
  ['common/privacy/everydayForms.js', 'mod-privacy'],
  ['common/privacy/ordinaryNames.js', 'mod-privacy'],
  ['common/privacy/latinNames.js', 'mod-privacy'],
  ['common/privacy/nameContacts.js', 'mod-privacy'],
  ['common/privacy/knownNames.js', 'mod-privacy'],
  ['common/privacy/plainText.js', 'mod-privacy'],
]);

// Packages bundled into a chunk rather than the entry script.
export const chunkPackages = Object.freeze([
  ['mod-gate', ['react', 'react-dom', 'scheduler']],
  ['mod-privacy', ['lvovich', 'iuliia']],
  ['mod-documents', ['docx']],
  ['mod-reader', ['mammoth', 'pdfjs-dist']],
]);

// The bundler's own modules put into a chunk: Vite's preload helper, which
// every import() of a chunk calls, goes with React.
export const chunkHelpers = Object.freeze([['mod-gate', ['\0vite/preload-helper.js']]]);

// Which chunks each chunk may import statically; "index" is the entry script.
export const allowedImports = Object.freeze({
  'mod-first': [],
  'mod-gate': ['mod-first'],
  'mod-ai': ['mod-first', 'mod-gate'],
  'mod-reception': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-rollup': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-consumer': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-ipr': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-documents': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-reader': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-names': [],
  'mod-privacy': ['mod-first', 'mod-gate', 'mod-ai'],
  'mod-inbox': ['mod-first', 'mod-gate', 'mod-ai', 'mod-reception'],
  'mod-manager': ['mod-first', 'mod-gate', 'mod-ai', 'mod-reception'],
  'mod-reporting': ['mod-first', 'mod-gate', 'mod-ai', 'mod-rollup'],
  index: ['mod-first', 'mod-gate'],
  'mod-workspaces': ['index', 'mod-first', 'mod-gate', 'mod-ai', 'mod-reception', 'mod-rollup', 'mod-inbox', 'mod-manager', 'mod-reporting', 'mod-consumer'],
});

// The stems of the chunks besides the entry script.
export const chunkStems = Object.freeze([...new Set(chunkFolders.map(([, chunk]) => chunk))]);

// The chunks the entry script imports statically besides the first frame's.
export const entryChunks = ['mod-gate'];

// The chunk that index.html runs as its one script: the gate's first frame.
// The entry script is named in the page (entryScript.js) rather than run by it,
// and that chunk loads it once the first frame is painted, so React's code is
// run only after the gate is on the screen.
export const firstScript = 'mod-first';

const normal = (id) => id.replaceAll('\\', '/');

// The chunk of a module id (an absolute file path), or null for the entry.
export function chunkOf(id) {
  const helper = chunkHelpers.find(([, ids]) => ids.includes(id));
  if (helper) return helper[0];
  const file = normal(id);
  const pkg = file.match(/\/node_modules\/((?:@[^/]+\/)?[^/]+)\//);
  if (pkg) {
    const hit = chunkPackages.find(([, names]) => names.includes(pkg[1]));
    return hit ? hit[0] : null;
  }
  const at = file.lastIndexOf('/web/');
  if (at < 0) return null;
  const rel = file.slice(at + '/web/'.length);
  let best = null;
  for (const [folder, chunk] of chunkFolders) {
    if (rel.startsWith(folder) && (best === null || folder.length > best[0].length)) best = [folder, chunk];
  }
  return best ? best[1] : null;
}

export function codeSplitting() {
  return {
    groups: chunkStems.map((name) => ({ name, test: (id) => chunkOf(id) === name })),
  };
}

const PRELOAD_LINK = /<link rel="modulepreload"[^>]*href="\/assets\/([^"]+)"[^>]*>\n?\s*/g;
const ENTRY_SCRIPT = /<script type="module"[^>]*src="(\/assets\/index-[^"]+\.js)"[^>]*><\/script>/;
const PAGE_SHEET = /<link rel="stylesheet"[^>]*href="(\/assets\/index-[^"]+\.css)"[^>]*>/;

// Puts the first frame's script where index.html has the entry script's and
// names the entry script in a meta element. The preload links go: the entry
// script's chunks are fetched when it is loaded, after the first frame is
// painted, and fetched earlier they would be parsed while it is drawn. With
// `sheet`, the address of the first frame's style sheet, the page's sheet
// is named in a meta element too and the head links the first frame's
// instead, so that the first frame waits for none of the other rules. A page
// without the first frame's chunk or the entry script is left as it is.
export function firstFrameScript(html, sheet = null) {
  const links = [...html.matchAll(PRELOAD_LINK)];
  const first = links.find((m) => m[1].startsWith(`${firstScript}-`));
  const entry = html.match(ENTRY_SCRIPT);
  if (!first || !entry) return html;
  const indent = html.slice(0, entry.index).match(/\n(\s*)$/)?.[1] ?? '    ';
  let out = html;
  let names = `<meta name="${ENTRY_META}" content="${entry[1]}" />`;
  const page = sheet ? out.match(PAGE_SHEET) : null;
  if (page) {
    names += `\n${indent}<meta name="${SHEET_META}" content="${page[1]}" />`;
    out = out.replace(page[0], `<link rel="stylesheet" crossorigin href="${sheet}">`);
  }
  out = out.replace(entry[0], `${names}\n${indent}<script type="module" crossorigin src="/assets/${first[1]}"></script>`);
  for (const m of links) out = out.replace(m[0], '');
  return out;
}

// The page's chunks are decided by folder: a file belongs to the chunk of the
// deepest folder listed below that holds it (a row may also name a single
// file, which then counts as the deepest), and every other file of web/
// lands in the entry script. A new file therefore joins its chunk by where it
// is put; this table changes only when a chunk gains a folder.
//
//   folder                  chunk           loaded
//   web/common/             mod-ai          with the entry (React goes here too)
//   web/common/products/    mod-reception   with the entry
//   web/cases/reception/    mod-reception   with the entry
//   web/common/catalogue/   mod-rollup      with the entry
//   web/registry/rollup/    mod-rollup      with the entry
//   web/cases/inbox/        mod-inbox       with the entry
//   web/registry/manager/   mod-manager     with the entry
//   web/registry/reporting/ mod-reporting   with the entry
//   web/cases/consumer/     mod-consumer    with the entry
//   web/planning/ipr/       mod-ipr         on first use
//   web/common/documents/   mod-documents   on first use (the docx package too)
//   web/common/reader/      mod-reader      on first use (mammoth and pdf.js too)
//   web/common/namedict/    mod-names       after unlock (the dictionary of names)
//   the person matcher      mod-privacy     after unlock (web/common/privacy/names.js
//                                           and the files only it uses; lvovich and
//                                           iuliia too)
//   the rest that the entry mod-workspaces  on first use (the workspaces, the set-up
//   loads with import()                     screens, the map library: the files of
//                                           the entry script that nothing before the
//                                           profile gate imports; web/build/foldChunks.js)
//
// What each chunk may import statically (no chunk imports the entry script):
// mod-ai and mod-names nothing; mod-inbox and mod-manager mod-ai and
// mod-reception; mod-reporting mod-ai and mod-rollup; mod-workspaces the
// entry script and its chunks; every other chunk mod-ai only.
export const chunkFolders = Object.freeze([
  ['common/', 'mod-ai'],
  ['common/products/', 'mod-reception'],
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
  ['mod-ai', ['react', 'react-dom', 'scheduler']],
  ['mod-privacy', ['lvovich', 'iuliia']],
  ['mod-documents', ['docx']],
  ['mod-reader', ['mammoth', 'pdfjs-dist']],
]);

// Which chunks each chunk may import statically; "index" is the entry script.
export const allowedImports = Object.freeze({
  'mod-ai': [],
  'mod-reception': ['mod-ai'],
  'mod-rollup': ['mod-ai'],
  'mod-consumer': ['mod-ai'],
  'mod-ipr': ['mod-ai'],
  'mod-documents': ['mod-ai'],
  'mod-reader': ['mod-ai'],
  'mod-names': [],
  'mod-privacy': ['mod-ai'],
  'mod-inbox': ['mod-ai', 'mod-reception'],
  'mod-manager': ['mod-ai', 'mod-reception'],
  'mod-reporting': ['mod-ai', 'mod-rollup'],
  index: ['mod-ai', 'mod-reception', 'mod-rollup', 'mod-inbox', 'mod-manager', 'mod-reporting', 'mod-consumer'],
  'mod-workspaces': ['index', 'mod-ai', 'mod-reception', 'mod-rollup', 'mod-inbox', 'mod-manager', 'mod-reporting', 'mod-consumer'],
});

// The stems of the chunks besides the entry script.
export const chunkStems = Object.freeze([...new Set(chunkFolders.map(([, chunk]) => chunk))]);

// The chunks the entry script imports statically, in the order of their
// preload links in index.html.
export const preloadOrder = ['mod-ai', 'mod-reception', 'mod-rollup', 'mod-inbox', 'mod-manager', 'mod-reporting', 'mod-consumer'];

const normal = (id) => id.replaceAll('\\', '/');

// The chunk of a module id (an absolute file path), or null for the entry.
export function chunkOf(id) {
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

// Puts the modulepreload links of index.html into the fixed order.
export function orderPreloadLinks(html) {
  const link = /<link rel="modulepreload"[^>]*href="\/assets\/([^"]+)"[^>]*>\n?\s*/g;
  const found = [...html.matchAll(link)];
  if (found.length === 0) return html;
  const rank = (file) => {
    const i = preloadOrder.findIndex((stem) => file.startsWith(`${stem}-`));
    return i < 0 ? preloadOrder.length : i;
  };
  const sorted = [...found].sort((a, b) => rank(a[1]) - rank(b[1])).map((m) => m[0].trim());
  let out = html;
  for (const m of found) out = out.replace(m[0], '');
  const indent = html.slice(0, found[0].index).match(/\n(\s*)$/)?.[1] ?? '    ';
  const at = found[0].index;
  return out.slice(0, at) + sorted.join(`\n${indent}`) + `\n${indent}` + out.slice(at);
}

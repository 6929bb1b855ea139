// Which source files make up each named chunk of the page. The entry script
// holds everything else. Groups are listed so that a chunk's own imports
// belong to groups before it, which keeps each chunk's imports as intended:
// mod-ai imports nothing; the others import mod-ai and, for mod-inbox and
// mod-manager, mod-reception, for mod-reporting, mod-rollup.
export const chunkGroups = [
  ['mod-ai', [/node_modules\/(react|react-dom|scheduler)\//, /\/web\/common\//, /\/web\/ai\/(AiWorkspace\.jsx|bookingUrl\.js)$/]],
  ['mod-reception', [/\/web\/shell\/catalogue\/products\.js$/, /\/web\/cases\/ReceptionJournal\.jsx$/]],
  ['mod-rollup', [/\/web\/shell\/catalogue\/modules\.js$/, /\/web\/registry\/(RollupPanel\.jsx|network\.js)$/]],
  ['mod-consumer', [/\/web\/cases\/(ConsumerBridgeCard\.jsx|consumerHandoff\.js)$/]],
  ['mod-inbox', [/\/web\/cases\/(InboxPanel\.jsx|events\.js)$/]],
  ['mod-manager', [/\/web\/registry\/(SiteCard\.jsx|SiteWidgetsSection\.jsx|sitePortal\.js|sitePaths\.js|fields\.jsx)$/]],
  ['mod-reporting', [/\/web\/registry\/(ReportingPanel\.jsx|research\.js)$/]],
  ['mod-ipr', [/\/web\/planning\/IprArchitectDemo\.jsx$/]],
  ['mod-documents', [/\/web\/ai\/DocumentUploadCard\.jsx$/]],
];

// The chunks the entry script imports statically, in the order of their
// preload links in index.html.
export const preloadOrder = ['mod-ai', 'mod-reception', 'mod-rollup', 'mod-inbox', 'mod-manager', 'mod-reporting', 'mod-consumer'];

const normal = (id) => id.replaceAll('\\', '/');

export function codeSplitting() {
  return {
    groups: chunkGroups.map(([name, tests], i) => ({
      name,
      priority: chunkGroups.length - i,
      test: (id) => tests.some((t) => t.test(normal(id))),
    })),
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

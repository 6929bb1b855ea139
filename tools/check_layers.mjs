#!/usr/bin/env node
// Checks that imports point one way, on both sides, and that the back end's
// namespaces follow its folders.
//
//   node tools/check_layers.mjs
//
// Back end: a folder of src/ includes only the folders below it
// (core < payloads < db < lib < local_api < shell). Page: a feature folder of
// web/ (cases, planning, registry, ai) imports only web/common/ and itself;
// web/common/ imports nothing outside itself; web/shell/ composes them all.
import fs from 'node:fs';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const problems = [];

function walk(dir, test) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return walk(p, test);
    return test(e.name) ? [p] : [];
  });
}

// Back end.
const LAYERS = ['core', 'payloads', 'db', 'lib', 'local_api', 'shell'];
const layerOf = (rel) => LAYERS.indexOf(rel.split('/')[0]);
for (const file of walk(path.join(root, 'src'), (n) => /\.(cpp|h)$/.test(n))) {
  const rel = path.relative(path.join(root, 'src'), file);
  const own = layerOf(rel);
  if (own < 0) continue; // src/main.cpp stands above every folder
  fs.readFileSync(file, 'utf8')
    .split('\n')
    .forEach((line, i) => {
      const m = line.match(/^\s*#\s*include\s+"([^"]+)"/);
      if (!m) return;
      const target = layerOf(m[1]);
      if (target > own) problems.push(`src/${rel}:${i + 1}: ${LAYERS[own]} includes ${m[1]} from ${LAYERS[target]}, a folder above it`);
    });
}

// Namespaces follow the folders: each folder's files open its own namespace
// (kovrel, or kovrel::payloads and kovrel::shell) or one nested in it, and no
// namespace is named after another folder.
const NAMESPACE = { core: 'kovrel', payloads: 'kovrel::payloads', db: 'kovrel', lib: 'kovrel', local_api: 'kovrel', shell: 'kovrel::shell' };
for (const file of walk(path.join(root, 'src'), (n) => /\.(cpp|h)$/.test(n))) {
  const rel = path.relative(path.join(root, 'src'), file);
  const own = LAYERS[layerOf(rel)];
  if (!own) continue;
  fs.readFileSync(file, 'utf8')
    .split('\n')
    .forEach((line, i) => {
      const m = line.match(/^\s*namespace\s+([\w:]+)\s*\{/);
      if (!m) return;
      const parts = m[1].split('::');
      const outside = parts[0] === 'kovrel' && !`${m[1]}::`.startsWith(`${NAMESPACE[own]}::`);
      const other = parts.find((p) => LAYERS.includes(p) && p !== own);
      if (outside || other) problems.push(`src/${rel}:${i + 1}: namespace ${m[1]} in src/${own}, whose namespace is ${NAMESPACE[own]}`);
    });
}

// Page.
const FEATURES = ['cases', 'planning', 'registry', 'ai'];
const web = path.join(root, 'web');
const areaOf = (abs) => path.relative(web, abs).split(path.sep)[0];
const IMPORT = /(?:\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])(\.{1,2}\/[^'"]+)\1/g;
for (const file of walk(web, (n) => /\.(js|jsx)$/.test(n) && !/\.test\.jsx?$/.test(n))) {
  const own = areaOf(file);
  if (own === 'shell' || own === 'build') continue;
  const text = fs.readFileSync(file, 'utf8');
  for (const m of text.matchAll(IMPORT)) {
    const target = areaOf(path.resolve(path.dirname(file), m[2]));
    const allowed = own === 'common' ? target === 'common' : target === own || target === 'common';
    if (!allowed && (FEATURES.includes(own) || own === 'common')) {
      const line = text.slice(0, m.index).split('\n').length;
      problems.push(`web/${path.relative(web, file)}:${line}: ${own} imports ${m[2]} from web/${target}/`);
    }
  }
}

for (const p of problems) console.error(p);
if (problems.length) {
  console.error(`layers: ${problems.length} imports or namespaces out of place`);
  process.exit(1);
}
console.log("layers: every import points down, every namespace is its folder's");

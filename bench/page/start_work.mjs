#!/usr/bin/env node
// What the scripts loaded with the page do while they are evaluated, before
// the profile gate: for the entry script and the seven chunks it imports, the
// top-level statements that run code (calls, object and array literals built
// at load), their count and size in characters, the largest listed. Function
// declarations, functions and plain constants are not work; a call whose one
// argument is a function (a value built on first use, a lazy component, the
// bundler's wrapper of a CommonJS module) is not either.
//   node bench/page/start_work.mjs [DIST] [TOP]      (default dist, 8)
import fs from 'node:fs';
import path from 'node:path';
import * as acorn from 'acorn';
import { limitedSync } from './pageBench.mjs';

const [dist = 'dist', topText = '8'] = process.argv.slice(2);
const assets = path.join(dist, 'assets');
const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
const scripts = [...html.matchAll(/(?:src|href)="\/assets\/([^"]+\.js)"/g)].map((m) => m[1]);

const quiet = new Set(['FunctionExpression', 'ArrowFunctionExpression', 'Literal', 'Identifier', 'ClassExpression']);
const isFn = (n) => n && (n.type === 'ArrowFunctionExpression' || n.type === 'FunctionExpression');
function isWork(node) {
  if (!node || quiet.has(node.type)) return false;
  if (node.type === 'TemplateLiteral') return node.expressions.length > 0;
  if (node.type === 'CallExpression' && node.arguments.length === 1 && isFn(node.arguments[0])) return false;
  return true;
}

function workOf(code) {
  const ast = acorn.parse(code, { ecmaVersion: 'latest', sourceType: 'module' });
  const found = [];
  for (const st of ast.body) {
    if (['ImportDeclaration', 'ExportAllDeclaration', 'FunctionDeclaration', 'ClassDeclaration'].includes(st.type)) continue;
    if (st.type === 'ExportNamedDeclaration' && !st.declaration) continue;
    const decl = st.type === 'ExportNamedDeclaration' ? st.declaration : st;
    if (decl.type === 'FunctionDeclaration' || decl.type === 'ClassDeclaration') continue;
    if (decl.type === 'VariableDeclaration') {
      for (const d of decl.declarations) if (isWork(d.init)) found.push(d);
    } else if (!(decl.type === 'ExpressionStatement' && !isWork(decl.expression))) found.push(decl);
  }
  return found.map((n) => ({ size: n.end - n.start, text: code.slice(n.start, n.start + 100).replace(/\s+/g, ' ') }));
}

const rows = [];
for (const file of scripts) {
  const code = fs.readFileSync(path.join(assets, file), 'utf8');
  const work = limitedSync(file, () => workOf(code)).sort((a, b) => b.size - a.size);
  rows.push({
    file,
    bytes: Buffer.byteLength(code),
    statements: work.length,
    chars: work.reduce((s, w) => s + w.size, 0),
    largest: work.slice(0, Number(topText)),
  });
}
for (const r of rows) {
  console.log(`${r.file}: ${r.bytes} bytes, ${r.statements} top-level statements doing work, ${r.chars} characters`);
  for (const w of r.largest) console.log(`  ${String(w.size).padStart(7)}  ${w.text}`);
}
const sum = (k) => rows.reduce((s, r) => s + r[k], 0);
console.log(`before the gate: ${sum('bytes')} bytes in ${rows.length} scripts; ${sum('statements')} statements doing work, ${sum('chars')} characters`);

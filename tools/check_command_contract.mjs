#!/usr/bin/env node
// Checks the page's command calls against the dispatcher's binding rows.
//
//   node tools/check_command_contract.mjs COMMANDS.json [web]
//
// COMMANDS.json is what `kovrel-invoke --list-commands` prints. Every command
// table of the page (a `…_COMMANDS` object of names) and every `invoke(…)`
// call whose name is a text or a table member must name a command the
// dispatcher has; where the arguments are written as an object, each key must
// be one that command reads. Calls built at run time are left to the e2e
// server, which checks every call the tests make.
import fs from 'node:fs';
import path from 'node:path';
import * as espree from 'espree';

const [commandsFile, webDir = 'web'] = process.argv.slice(2);
if (!commandsFile) {
  console.error('usage: check_command_contract.mjs COMMANDS.json [web]');
  process.exit(2);
}
const rows = JSON.parse(fs.readFileSync(commandsFile, 'utf8'));
const contract = new Map(rows.map((r) => [r.name, new Set(r.args.map((a) => a.key))]));

function sources(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return e.name === 'node_modules' ? [] : sources(p);
    return /\.jsx?$/.test(e.name) && !/\.test\.jsx?$/.test(e.name) ? [p] : [];
  });
}

function walk(node, visit) {
  if (!node || typeof node.type !== 'string') return;
  visit(node);
  for (const [k, v] of Object.entries(node)) {
    if (k === 'parent') continue;
    if (Array.isArray(v)) v.forEach((c) => walk(c, visit));
    else if (v && typeof v === 'object') walk(v, visit);
  }
}

const keyName = (p) => (p.key.type === 'Identifier' ? p.key.name : String(p.key.value));

// NAME_COMMANDS = Object.freeze({ member: 'command', … }) or a plain object.
function commandTable(decl) {
  if (decl.id.type !== 'Identifier' || !/_COMMANDS$/.test(decl.id.name) || !decl.init) return null;
  let obj = decl.init;
  if (obj.type === 'CallExpression' && obj.arguments[0]?.type === 'ObjectExpression') obj = obj.arguments[0];
  if (obj.type !== 'ObjectExpression') return null;
  const members = new Map();
  for (const p of obj.properties) {
    if (p.type === 'Property' && p.value.type === 'Literal' && typeof p.value.value === 'string') {
      members.set(keyName(p), { name: p.value.value, loc: p.loc });
    }
  }
  return { name: decl.id.name, members };
}

const files = sources(webDir).map((file) => ({
  file,
  ast: espree.parse(fs.readFileSync(file, 'utf8'), {
    ecmaVersion: 'latest',
    sourceType: 'module',
    ecmaFeatures: { jsx: true },
    loc: true,
  }),
}));

const problems = [];
const tables = new Map();
for (const { file, ast } of files) {
  walk(ast, (n) => {
    if (n.type !== 'VariableDeclarator') return;
    const t = commandTable(n);
    if (!t) return;
    tables.set(t.name, t.members);
    for (const { name, loc } of t.members.values()) {
      if (!contract.has(name)) problems.push(`${file}:${loc.start.line}: ${t.name} names ${name}, which the dispatcher does not have`);
    }
  });
}

let checked = 0;
for (const { file, ast } of files) {
  walk(ast, (n) => {
    if (n.type !== 'CallExpression' || n.callee.type !== 'Identifier' || n.callee.name !== 'invoke') return;
    const [first, second] = n.arguments;
    let name = null;
    if (first?.type === 'Literal' && typeof first.value === 'string') name = first.value;
    else if (first?.type === 'MemberExpression' && first.object.type === 'Identifier' && tables.has(first.object.name) && !first.computed) {
      name = tables.get(first.object.name).get(first.property.name)?.name ?? null;
      if (name === null) problems.push(`${file}:${n.loc.start.line}: ${first.object.name}.${first.property.name} is no member of its table`);
    }
    if (name === null || name.startsWith('plugin:')) return;
    checked += 1;
    const keys = contract.get(name);
    if (!keys) {
      problems.push(`${file}:${n.loc.start.line}: invoke names ${name}, which the dispatcher does not have`);
      return;
    }
    if (second?.type !== 'ObjectExpression') return;
    for (const p of second.properties) {
      if (p.type !== 'Property' || p.computed) continue;
      if (!keys.has(keyName(p))) problems.push(`${file}:${p.loc.start.line}: ${name} has no argument key ${keyName(p)}`);
    }
  });
}

for (const p of problems) console.error(p);
if (problems.length) process.exit(1);
console.log(`command contract: ${checked} page calls and ${tables.size} command tables match ${contract.size} commands`);

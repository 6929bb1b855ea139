// The page's command calls checked against the dispatcher's binding rows
// (the "commands" of what `kovrel-invoke --list-commands` prints): the name, each argument key,
// the keys a command requires, and each value's kind, and for a record
// argument the same for its fields. A value that cannot be followed passes;
// a value that can is checked in each of its possible forms.
import path from 'node:path';
import { members, readPage } from './page_calls.mjs';

// The value kinds each listed kind takes (records are objects, lists arrays).
const ACCEPTS = {
  text: ['str', 'text'],
  int: ['num'],
  number: ['num'],
  bool: ['bool'],
  texts: ['arr'],
  flags: ['obj'],
  record: ['obj'],
  records: ['arr'],
};

const KIND_WORDS = { str: 'a text', text: 'a text', num: 'a number', bool: 'a boolean', obj: 'an object', arr: 'a list', null: 'null', fn: 'a function' };

// Problems of one value against one listed key ({key, kind, required,
// fields?}); `what` names it in the message.
function checkValue(value, entry, what) {
  const problems = [];
  const forms = members(value);
  const known = forms.filter((v) => !['unknown', 'undef', 'caller', 'union'].includes(v.t));
  // A null or a missing value among others may be a path the page guards;
  // one that is all there can be is a slip.
  if (entry.required && forms.length > 0 && forms.every((v) => v.t === 'undef')) problems.push(`${what} is required but left out`);
  if (entry.required && forms.length > 0 && forms.every((v) => v.t === 'null' || v.t === 'undef') && forms.some((v) => v.t === 'null')) {
    problems.push(`${what} is required but null`);
  }
  for (const v of known) {
    if (v.t === 'null') continue;
    const accepted = ACCEPTS[entry.kind];
    if (accepted && !accepted.includes(v.t)) problems.push(`${what} must be ${entry.kind}, not ${KIND_WORDS[v.t] ?? v.t}`);
    else if (entry.kind === 'texts' && v.t === 'arr') {
      for (const item of members(v.of)) {
        if (['num', 'bool', 'obj', 'arr'].includes(item.t)) problems.push(`${what} must be a list of texts, not of ${KIND_WORDS[item.t]}s`);
      }
    }
    if (entry.fields && (entry.kind === 'record' || entry.kind === 'records')) {
      const records = entry.kind === 'records' && v.t === 'arr' ? members(v.of) : [v];
      for (const r of records) if (r.t === 'obj') problems.push(...checkObject(r, entry.fields, (k) => `${what}.${k}`, `${what} has no field`));
    }
  }
  return problems;
}

// An object of arguments or fields against its listed keys.
function checkObject(o, entries, name, noKey) {
  const problems = [];
  const byKey = new Map(entries.map((s) => [s.key, s]));
  for (const [key, p] of o.props) {
    const entry = byKey.get(key);
    if (!entry) {
      problems.push(`${noKey} ${key}`);
      continue;
    }
    problems.push(...checkValue(p.optional ? { t: 'union', of: [...members(p.value), { t: 'undef' }] } : p.value, entry, name(key)));
  }
  if (!o.open) {
    for (const entry of entries) if (entry.required && !o.props.has(entry.key)) problems.push(`${name(entry.key)} is required but left out`);
  }
  return problems;
}

function where(call, root) {
  const at = (file, loc) => `${path.relative(root, file) || file}:${loc.start.line}`;
  const via = call.stack.slice(0, 2).map((s) => at(s.file, s.loc));
  return via.length > 0 ? `${at(call.file, call.loc)} (called from ${via.join(', ')})` : at(call.file, call.loc);
}

// {problems, checked, sites, named, chosenAtRunTime, tables, files}: every
// problem as "file:line: text", and what was seen: calls checked (a call
// inside a helper once for each caller), call sites whose command is known,
// the distinct commands named, and the sites whose command is never known.
export function checkPage(rows, webDir, { files, root = '.' } = {}) {
  const contract = new Map(rows.map((r) => [r.name, r.args]));
  const page = readPage(webDir, { files });
  const problems = new Set();
  const named = new Set();
  let checked = 0;
  const sites = new Map();
  for (const call of page.calls) {
    const names = members(call.name);
    const known = names.filter((n) => n.t === 'str');
    const site = `${call.file}:${call.loc.start.line}:${call.loc.start.column}`;
    sites.set(site, (sites.get(site) ?? false) || known.length > 0);
    if (known.length < names.length && names.some((n) => n.t === 'undef') && call.nameNode?.type === 'MemberExpression') {
      problems.add(`${where(call, root)}: the command name ${call.nameNode.object.name ?? ''}.${call.nameNode.property.name ?? ''} is no member of its table`);
    }
    for (const { v: name } of known) {
      if (name.startsWith('plugin:')) continue;
      const entries = contract.get(name);
      if (!entries) {
        problems.add(`${where(call, root)}: the page calls ${name}, which the dispatcher does not have`);
        continue;
      }
      checked += 1;
      named.add(name);
      const args = members(call.args);
      for (const a of args) {
        const given = a.t === 'undef' ? { t: 'obj', props: new Map(), open: false } : a;
        if (given.t !== 'obj') continue;
        for (const p of checkObject(given, entries, (k) => `argument ${k}`, 'there is no argument key')) problems.add(`${where(call, root)}: ${name}: ${p}`);
      }
    }
  }
  // Every member of a command table names a command, called or not.
  for (const t of page.tables) {
    for (const v of members(t.value)) {
      if (v.t === 'str' && !contract.has(v.v) && !v.v.startsWith('plugin:')) {
        problems.add(`${path.relative(root, t.file) || t.file}:${t.loc.start.line}: ${t.table}.${t.member} names ${v.v}, which the dispatcher does not have`);
      }
    }
  }
  // A text that names a command by its prefix must name one that exists,
  // wherever it stands (a table, a list, a comparison).
  for (const m of page.mentions) {
    if (/^db_[a-z0-9_]+$/.test(m.value) && !contract.has(m.value)) {
      problems.add(`${path.relative(root, m.file) || m.file}:${m.loc.start.line}: ${m.value} names no command of the dispatcher`);
    }
  }
  return {
    problems: [...problems].sort(),
    checked,
    named,
    sites: [...sites.values()].filter(Boolean).length,
    chosenAtRunTime: [...sites.values()].filter((seen) => !seen).length,
    tables: new Set(page.tables.map((t) => t.table)).size,
    files: page.fileCount,
  };
}

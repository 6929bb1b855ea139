// Every command call the page makes, found by following values through its
// code instead of by the shape of one call: `invoke(…)`, the `call = invoke`
// parameters and `deps.invoke`, wrappers that pass a name on (`write(cmd,
// args)`), command tables (`…_COMMANDS.member`), tables handed to a helper
// that builds the calls (`recordCommands({ list: 'db_…', … })`), and names
// mapped over a list (`READS.map((cmd) => invoke(cmd))`).
//
// It is a small abstract interpreter over the page's modules (espree trees):
// a value is a known text, some text, a number, a boolean, null, undefined,
// an object with known members, a list, a function with the scope it was
// made in, the command bridge itself, or unknown. Every function is read
// once on its own (its parameters unknown, their defaults taken) and once
// more for each call whose arguments are known, so a call inside a helper
// is seen with the names and arguments each caller gives. Where a value
// cannot be followed it is unknown, and checks that need it are skipped;
// the e2e server checks those calls as the tests make them.
import fs from 'node:fs';
import path from 'node:path';
import * as espree from 'espree';

const UNKNOWN = Object.freeze({ t: 'unknown' });
const TEXT = Object.freeze({ t: 'text' });
const NUM = Object.freeze({ t: 'num' });
const BOOL = Object.freeze({ t: 'bool' });
const TRUE = Object.freeze({ t: 'bool', v: true });
const FALSE = Object.freeze({ t: 'bool', v: false });
const truth = (v) => (v ? TRUE : FALSE);
const NULL = Object.freeze({ t: 'null' });
const UNDEF = Object.freeze({ t: 'undef' });
const CALLER = Object.freeze({ t: 'caller' });

const str = (v) => ({ t: 'str', v });
// props: Map key → {value, optional}; open: members that cannot be known.
const obj = (props = new Map(), open = false) => ({ t: 'obj', props, open });
// items: the members one by one when known, else null; of: any member.
const arr = (items, of = null) => ({ t: 'arr', items, of: of ?? union(...(items ?? [])) });

function union(...values) {
  const out = [];
  for (const v of values.flatMap((x) => (x?.t === 'union' ? x.of : [x ?? UNKNOWN]))) {
    if (
      !out.some(
        (o) =>
          o === v || (o.t === v.t && (v.t === 'str' || v.t === 'bool' ? o.v === v.v : ['text', 'num', 'null', 'undef', 'unknown', 'caller'].includes(v.t))),
      )
    )
      out.push(v);
  }
  if (out.length === 0) return UNDEF;
  return out.length === 1 ? out[0] : { t: 'union', of: out };
}

export const members = (v) => (v?.t === 'union' ? v.of : [v ?? UNKNOWN]);

function sourcesOf(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) return ['node_modules', 'testing'].includes(e.name) ? [] : sourcesOf(p);
    return /\.jsx?$/.test(e.name) && !/\.test\.jsx?$/.test(e.name) ? [p] : [];
  });
}

// Trees by source text: a page read again with one file changed parses that
// file only.
const trees = new Map();
function parse(text) {
  let ast = trees.get(text);
  if (!ast) {
    ast = espree.parse(text, { ecmaVersion: 'latest', sourceType: 'module', ecmaFeatures: { jsx: true }, loc: true });
    trees.set(text, ast);
  }
  return ast;
}

// Texts that may name a command, a plugin or a key.
const NAME_LIKE = /^(?:plugin:\S+|[A-Za-z_][A-Za-z0-9_]*)$/;

const FUNCTION_TYPES = new Set(['FunctionDeclaration', 'FunctionExpression', 'ArrowFunctionExpression']);

// The child nodes of a node, skipping what is not code.
function children(node) {
  const out = [];
  for (const [k, v] of Object.entries(node)) {
    if (k === 'loc' || k === 'range' || k === 'parent') continue;
    if (Array.isArray(v)) for (const c of v) if (c && typeof c.type === 'string') out.push(c);
    if (v && typeof v.type === 'string') out.push(v);
  }
  return out;
}

// The nodes of a function body (or a module) without those of nested
// functions, and those nested functions; made once per body.
const flatBodies = new WeakMap();
function flatten(node) {
  let flat = flatBodies.get(node);
  if (flat) return flat;
  flat = { nodes: [], functions: [] };
  const stack = [node];
  while (stack.length) {
    const n = stack.pop();
    flat.nodes.push(n);
    for (const c of children(n)) {
      if (FUNCTION_TYPES.has(c.type)) flat.functions.push(c);
      else stack.push(c);
    }
  }
  flatBodies.set(node, flat);
  return flat;
}

// Visits the nodes of a body without entering nested functions, which are
// handed to `onFunction`.
function visitBody(node, visit, onFunction) {
  const flat = flatten(node);
  for (const n of flat.nodes) visit(n);
  for (const f of flat.functions) onFunction(f);
}

class Scope {
  constructor(parent, file) {
    this.parent = parent;
    this.file = file;
    this.vars = new Map();
  }
  declare(name, thunk) {
    const list = this.vars.get(name) ?? [];
    list.push(thunk);
    this.vars.set(name, list);
  }
  lookup(name) {
    for (let s = this; s; s = s.parent) if (s.vars.has(name)) return s.vars.get(name);
    return null;
  }
}

// A memoised value with a guard against cycles (a cycle reads as unknown).
function lazy(compute) {
  let state = 0;
  let value;
  return () => {
    if (state === 2) return value;
    if (state === 1) return UNKNOWN;
    state = 1;
    value = compute();
    state = 2;
    return value;
  };
}

const keyOfProperty = (p, ev) => {
  if (!p.computed) return p.key.type === 'Identifier' ? p.key.name : String(p.key.value);
  const k = ev(p.key);
  return k.t === 'str' ? k.v : null;
};

// The command bridge: the one module whose `invoke` posts a command to the
// back end.
const BRIDGE_MODULE = path.join('common', 'invoke.js');

// {calls, mentions, tables, fileCount}: every command call found ({file,
// loc, stack, name, args, nameNode, argNode}: name and args as values), every
// text literal of the page ({file, loc, value}) and every member of a
// `…_COMMANDS` table ({file, loc, table, member, value}). `files` (path → source) stands in
// for the folder's files.
export function readPage(webDir, { files } = {}) {
  const sources = files ?? Object.fromEntries(sourcesOf(webDir).map((f) => [f, fs.readFileSync(f, 'utf8')]));
  const bridgeFile = path.join(webDir, BRIDGE_MODULE);
  const modules = new Map();
  const calls = [];
  const mentions = [];
  const tables = [];
  const analysed = new Set();
  const callMemo = new WeakMap();
  const MAX_DEPTH = 10;
  let ids = 0;

  function moduleOf(file) {
    if (modules.has(file)) return modules.get(file);
    if (!(file in sources)) return null;
    const ast = parse(sources[file]);
    const scope = new Scope(null, file);
    const mod = { file, ast, scope, exports: new Map(), starFrom: [] };
    modules.set(file, mod);
    scope.id = ++ids;
    hoist(ast, scope, mod);
    if (file === bridgeFile) {
      scope.vars.set('invoke', [() => CALLER]);
      mod.exports.set('invoke', () => CALLER);
    }
    return mod;
  }

  function resolveImport(from, specifier) {
    if (!specifier.startsWith('.')) return null;
    const base = path.join(path.dirname(from), specifier);
    for (const f of [base, `${base}.js`, `${base}.jsx`, path.join(base, 'index.js')]) if (f in sources) return f;
    return null;
  }

  function exported(file, name, seen = new Set()) {
    const mod = moduleOf(file);
    if (!mod || seen.has(`${file}#${name}`)) return UNKNOWN;
    seen.add(`${file}#${name}`);
    const e = mod.exports.get(name);
    if (e) return e();
    for (const other of mod.starFrom) {
      const v = exported(other, name, seen);
      if (v !== UNKNOWN) return v;
    }
    return UNKNOWN;
  }

  // Binds the names of a pattern to parts of a value given lazily.
  function bindPattern(pattern, thunk, scope) {
    switch (pattern.type) {
      case 'Identifier':
        scope.declare(pattern.name, lazy(thunk));
        break;
      case 'AssignmentPattern': {
        const ev = (n) => evaluate(n, scope);
        bindPattern(
          pattern.left,
          () => {
            const v = thunk();
            return v.t === 'undef' || v.t === 'unknown' ? ev(pattern.right) : v;
          },
          scope,
        );
        break;
      }
      case 'ObjectPattern':
        for (const p of pattern.properties) {
          if (p.type === 'RestElement') bindPattern(p.argument, () => UNKNOWN, scope);
          else {
            const key = keyOfProperty(p, (n) => evaluate(n, scope));
            bindPattern(p.value, () => (key === null ? UNKNOWN : member(thunk(), key)), scope);
          }
        }
        break;
      case 'ArrayPattern':
        pattern.elements.forEach((el, i) => {
          if (!el) return;
          if (el.type === 'RestElement') bindPattern(el.argument, () => UNKNOWN, scope);
          else bindPattern(el, () => member(thunk(), i), scope);
        });
        break;
      case 'RestElement':
        bindPattern(pattern.argument, () => UNKNOWN, scope);
        break;
      default:
        break;
    }
  }

  // Declares what a body declares (var, let, const, functions, classes,
  // imports and exports), without entering nested functions. Block scopes
  // are folded into the function's: a name declared twice is either value.
  function hoist(body, scope, mod) {
    const fnScope = scope;
    visitBody(
      body,
      (n) => {
        if (n.type === 'VariableDeclaration') {
          for (const d of n.declarations) {
            const assigned = n.kind === 'const' ? [] : assignmentsTo(body, d.id);
            bindPattern(d.id, () => union(d.init ? evaluate(d.init, fnScope) : UNDEF, ...assigned.map((a) => evaluate(a, fnScope))), fnScope);
          }
        } else if (n.type === 'ClassDeclaration' && n.id) fnScope.declare(n.id.name, () => UNKNOWN);
        else if (n.type === 'ForOfStatement' && n.left.type === 'VariableDeclaration') {
          for (const d of n.left.declarations) bindPattern(d.id, () => elementOf(evaluate(n.right, fnScope)), fnScope);
        } else if (n.type === 'ForInStatement' && n.left.type === 'VariableDeclaration') {
          for (const d of n.left.declarations) bindPattern(d.id, () => TEXT, fnScope);
        } else if (n.type === 'CatchClause' && n.param) bindPattern(n.param, () => UNKNOWN, fnScope);
        else if (mod && n.type === 'ImportDeclaration') {
          const target = resolveImport(mod.file, n.source.value);
          for (const s of n.specifiers) {
            const name = s.type === 'ImportDefaultSpecifier' ? 'default' : s.type === 'ImportNamespaceSpecifier' ? null : (s.imported.name ?? s.imported.value);
            fnScope.declare(
              s.local.name,
              lazy(() => (target === null || name === null ? UNKNOWN : exported(target, name))),
            );
          }
        } else if (mod && n.type === 'ExportNamedDeclaration') {
          const d = n.declaration;
          if (d?.type === 'VariableDeclaration') for (const v of d.declarations) exportNames(v.id, mod);
          else if (d?.id) mod.exports.set(d.id.name, () => valueOfName(d.id.name, fnScope));
          const target = n.source ? resolveImport(mod.file, n.source.value) : null;
          for (const s of n.specifiers ?? []) {
            const local = s.local.name ?? s.local.value;
            const as = s.exported.name ?? s.exported.value;
            mod.exports.set(as, n.source ? () => (target ? exported(target, local) : UNKNOWN) : () => valueOfName(local, fnScope));
          }
        } else if (mod && n.type === 'ExportAllDeclaration' && !n.exported) {
          const target = resolveImport(mod.file, n.source.value);
          if (target) mod.starFrom.push(target);
        } else if (mod && n.type === 'ExportDefaultDeclaration') {
          const d = n.declaration;
          mod.exports.set(
            'default',
            lazy(() => (d.id ? valueOfName(d.id.name, fnScope) : evaluate(d, fnScope))),
          );
        }
      },
      (fn) => {
        if (fn.type === 'FunctionDeclaration' && fn.id) fnScope.declare(fn.id.name, () => closure(fn, fnScope));
      },
    );
  }

  function exportNames(pattern, mod) {
    if (pattern.type === 'Identifier') mod.exports.set(pattern.name, () => valueOfName(pattern.name, mod.scope));
    else if (pattern.type === 'ObjectPattern') pattern.properties.forEach((p) => exportNames(p.value ?? p.argument, mod));
    else if (pattern.type === 'ArrayPattern') pattern.elements.forEach((e) => e && exportNames(e, mod));
    else if (pattern.type === 'AssignmentPattern') exportNames(pattern.left, mod);
  }

  // The right-hand sides assigned to a plain name within a body.
  function assignmentsTo(body, id) {
    if (id.type !== 'Identifier') return [];
    const out = [];
    const find = (node) =>
      visitBody(
        node,
        (n) => {
          if (n.type === 'AssignmentExpression' && n.operator === '=' && n.left.type === 'Identifier' && n.left.name === id.name) out.push(n.right);
        },
        (fn) => find(fn.body),
      );
    find(body);
    return out;
  }

  // Members written into an object after it was made (`payload[key] = v`,
  // `args.x = v`): they may be there. A key that is a name taking several
  // texts (`for (const key of KEYS)`) is read once for each, so that the
  // value written under each key is the one that key gives.
  function memberWrites(body, name, scope) {
    const added = [];
    let open = false;
    visitBody(
      body,
      (n) => {
        if (n.type !== 'AssignmentExpression' || n.left.type !== 'MemberExpression') return;
        if (n.left.object.type !== 'Identifier' || n.left.object.name !== name) return;
        const property = n.left.property;
        const keys = members(n.left.computed ? evaluate(property, scope) : str(property.name));
        if (keys.some((x) => x.t !== 'str')) open = true;
        for (const x of keys) {
          if (x.t !== 'str') continue;
          let at = scope;
          if (n.left.computed && property.type === 'Identifier' && keys.length > 1) {
            at = new Scope(scope, scope.file);
            at.id = ++ids;
            at.declare(property.name, () => x);
          }
          added.push([x.v, n.right, at]);
        }
      },
      () => {},
    );
    return { added, open };
  }

  function closure(node, scope) {
    return { t: 'fn', node, scope };
  }

  function valueOfName(name, scope) {
    const found = scope.lookup(name);
    if (!found) return UNKNOWN;
    return union(...found.map((thunk) => thunk()));
  }

  function member(value, key) {
    return union(
      ...members(value).map((v) => {
        if (v.t === 'obj') {
          const p = v.props.get(String(key));
          if (p) return p.optional ? union(p.value, UNDEF) : p.value;
          return v.open ? UNKNOWN : UNDEF;
        }
        if (v.t === 'arr') {
          if (key === 'length') return NUM;
          if (typeof key === 'number') return v.items ? (v.items[key] ?? UNDEF) : v.of;
          return UNKNOWN;
        }
        if ((v.t === 'str' || v.t === 'text') && key === 'length') return NUM;
        return UNKNOWN;
      }),
    );
  }

  // Any member of a list (what `for … of` and a callback of `map` see).
  function elementOf(value) {
    return union(...members(value).map((v) => (v.t === 'arr' ? v.of : UNKNOWN)));
  }

  function objectOf(node, scope) {
    const props = new Map();
    let open = false;
    for (const p of node.properties) {
      if (p.type === 'SpreadElement') {
        const spread = evaluate(p.argument, scope);
        const whole = members(spread);
        for (const s of whole) {
          if (s.t === 'obj') {
            for (const [k, v] of s.props) props.set(k, whole.length > 1 ? { value: v.value, optional: true } : v);
            open ||= s.open;
          } else if (!['undef', 'null', 'bool'].includes(s.t)) open = true;
        }
        continue;
      }
      const key = keyOfProperty(p, (n) => evaluate(n, scope));
      if (key === null) {
        open = true;
        continue;
      }
      const value = FUNCTION_TYPES.has(p.value.type) ? closure(p.value, scope) : evaluate(p.value, scope);
      props.set(key, { value, optional: false, loc: p.loc });
    }
    return obj(props, open);
  }

  const TEXT_METHODS = new Set([
    'trim',
    'trimStart',
    'trimEnd',
    'toLowerCase',
    'toUpperCase',
    'toLocaleLowerCase',
    'toLocaleUpperCase',
    'padStart',
    'padEnd',
    'replace',
    'replaceAll',
    'join',
    'toISOString',
    'toFixed',
    'toString',
    'normalize',
    'repeat',
    'substring',
    'toLocaleDateString',
    'toLocaleString',
  ]);
  const BOOL_METHODS = new Set(['includes', 'some', 'every', 'startsWith', 'endsWith', 'test', 'has', 'isArray', 'isInteger', 'isFinite', 'hasOwn']);
  const NUM_METHODS = new Set([
    'indexOf',
    'lastIndexOf',
    'findIndex',
    'getTime',
    'now',
    'round',
    'floor',
    'ceil',
    'max',
    'min',
    'abs',
    'trunc',
    'parseInt',
    'parseFloat',
    'getFullYear',
    'getMonth',
    'getDate',
    'getHours',
    'getMinutes',
    'valueOf',
  ]);

  function evalCall(node, scope, stack) {
    let memo = callMemo.get(node);
    if (!memo) callMemo.set(node, (memo = new Map()));
    if (memo.has(scope.id)) return memo.get(scope.id);
    memo.set(scope.id, UNKNOWN);
    const value = evalCallNow(node, scope, stack);
    memo.set(scope.id, value);
    return value;
  }

  function evalCallNow(node, scope, stack) {
    const ev = (n) => evaluate(n, scope, stack);
    const argValues = () => node.arguments.map((a) => (a.type === 'SpreadElement' ? UNKNOWN : FUNCTION_TYPES.has(a.type) ? closure(a, scope) : ev(a)));
    const callee = node.callee;
    // Built-ins whose answers matter to the values the page passes.
    if (callee.type === 'MemberExpression' && !callee.computed) {
      const method = callee.property.name;
      const objName = callee.object.type === 'Identifier' ? callee.object.name : null;
      if (objName === 'Object' && !scope.lookup('Object')) {
        const [a] = argValues();
        if (method === 'freeze') return a ?? UNDEF;
        if (method === 'entries' || method === 'keys' || method === 'values') {
          return union(
            ...members(a).map((o) => {
              if (o.t !== 'obj' || o.open) return arr(null, UNKNOWN);
              const list = [...o.props].map(([k, p]) => (method === 'keys' ? str(k) : method === 'values' ? p.value : arr([str(k), p.value])));
              return arr(list);
            }),
          );
        }
        if (method === 'fromEntries') {
          return union(
            ...members(a).map((list) => {
              if (list.t !== 'arr' || !list.items) return obj(new Map(), true);
              const props = new Map();
              let open = false;
              for (const pair of list.items) {
                const k = member(pair, 0);
                const keys = members(k);
                if (keys.some((x) => x.t !== 'str')) open = true;
                for (const x of keys) if (x.t === 'str') props.set(x.v, { value: member(pair, 1), optional: keys.length > 1 });
              }
              return obj(props, open);
            }),
          );
        }
        if (method === 'assign') return obj(new Map(), true);
      }
      if (objName === 'JSON' && method === 'stringify') {
        argValues();
        return TEXT;
      }
      if (objName === 'Promise' && (method === 'all' || method === 'allSettled')) return argValues()[0] ?? UNKNOWN;
      if (method === 'map' || method === 'flatMap' || method === 'forEach' || method === 'filter' || method === 'find') {
        const receiver = ev(callee.object);
        const [cb] = argValues();
        const results = members(receiver).map((r) => {
          if (r.t !== 'arr') return UNKNOWN;
          const each = r.items ? r.items : [r.of];
          const out = each.map((item) => (cb?.t === 'fn' ? callFunction(cb, [item, NUM], node, stack) : UNKNOWN));
          if (method === 'filter') return r;
          if (method === 'find') return union(...each, UNDEF);
          if (method === 'forEach') return UNDEF;
          if (method === 'flatMap') return arr(null, union(...out.map(elementOf)));
          return r.items ? arr(out) : arr(null, out[0]);
        });
        return union(...results);
      }
      if (TEXT_METHODS.has(method)) {
        ev(callee.object);
        argValues();
        return TEXT;
      }
      if (BOOL_METHODS.has(method)) {
        const receiver = ev(callee.object);
        const [needle] = argValues();
        if (method === 'includes' && receiver.t === 'arr' && receiver.items?.every((i) => i.t === 'str') && needle?.t === 'str') {
          return truth(receiver.items.some((i) => i.v === needle.v));
        }
        return BOOL;
      }
      if (NUM_METHODS.has(method)) {
        ev(callee.object);
        argValues();
        return NUM;
      }
    }
    if (callee.type === 'Identifier' && !scope.lookup(callee.name)) {
      argValues();
      if (callee.name === 'String') return TEXT;
      if (callee.name === 'Number' || callee.name === 'parseInt' || callee.name === 'parseFloat') return NUM;
      if (callee.name === 'Boolean') return BOOL;
      return UNKNOWN;
    }
    const fnValue = ev(callee);
    const args = argValues();
    const results = [];
    for (const f of members(fnValue)) {
      if (f.t === 'caller') {
        calls.push({
          file: scope.file,
          loc: node.loc,
          stack,
          name: args[0] ?? UNDEF,
          args: node.arguments.length > 1 ? args[1] : UNDEF,
          argNode: node.arguments[1] ?? null,
          nameNode: node.arguments[0] ?? null,
        });
        results.push(UNKNOWN);
      } else if (f.t === 'fn') results.push(callFunction(f, args, node, stack, scope));
      else results.push(UNKNOWN);
    }
    return union(...results);
  }

  // A value as a key of the readings of a function (deep enough for a
  // table of names and keys).
  const signature = (v, depth = 0) => {
    if (depth > 3) return '?';
    switch (v.t) {
      case 'str':
        return JSON.stringify(v.v);
      case 'obj':
        return `{${[...v.props].map(([k, p]) => `${k}:${signature(p.value, depth + 1)}`).join(',')}${v.open ? ',…' : ''}}`;
      case 'arr':
        return v.items ? `[${v.items.map((x) => signature(x, depth + 1)).join(',')}]` : `[${signature(v.of, depth + 1)}…]`;
      case 'union':
        return v.of.map((x) => signature(x, depth + 1)).join('|');
      case 'fn':
        return `fn${v.node.loc.start.line}:${v.node.loc.start.column}@${v.scope.id}`;
      default:
        return v.t;
    }
  };

  const runs = new Map();

  // The value a function gives for the given arguments, reading its body
  // for them (once per distinct set of arguments).
  function callFunction(f, given, site, stack = [], callerScope = null) {
    if (stack.length >= MAX_DEPTH) return UNKNOWN;
    // A text that cannot be a command name or a key (a label, a sentence)
    // reads as some text: a helper called with many labels is read once.
    const args = given.map((a) => (a.t === 'str' && !NAME_LIKE.test(a.v) ? TEXT : a));
    const key = `${f.node.loc.start.line}:${f.node.loc.start.column}@${f.scope.id}|${args.map((a) => signature(a)).join(';')}`;
    const fileKey = `${f.scope.file}|${key}`;
    if (runs.has(fileKey)) return runs.get(fileKey)();
    const scope = new Scope(f.scope, f.scope.file);
    scope.id = ++ids;
    const here = callerScope ? [{ file: callerScope.file, loc: site.loc }, ...stack] : stack;
    let result = () => UNKNOWN;
    runs.set(fileKey, () => result());
    f.node.params.forEach((p, i) => bindPattern(p, () => args[i] ?? UNDEF, scope));
    if (f.node.type !== 'ArrowFunctionExpression') scope.declare('arguments', () => UNKNOWN);
    if (f.node.id && f.node.type === 'FunctionExpression') scope.declare(f.node.id.name, () => f);
    const body = f.node.body;
    if (body.type === 'BlockStatement') hoist(body, scope, null);
    scope.body = body;
    walk(body, scope, here);
    result = lazy(() => {
      if (body.type !== 'BlockStatement') return evaluate(body, scope, here);
      const returns = [];
      visitBody(
        body,
        (n) => {
          if (n.type === 'ReturnStatement') returns.push(n.argument ? evaluate(n.argument, scope, here) : UNDEF);
        },
        () => {},
      );
      return union(...returns);
    });
    return result();
  }

  // Reads every call of a body (nested functions on their own, with their
  // parameters unknown).
  function walk(body, scope, stack) {
    visitBody(
      body,
      (n) => {
        if (n.type === 'CallExpression' || n.type === 'NewExpression') evaluate(n, scope, stack);
        else if (n.type === 'Literal' && typeof n.value === 'string') mentions.push({ file: scope.file, loc: n.loc, value: n.value });
        else if (n.type === 'VariableDeclarator' && n.id.type === 'Identifier' && /_COMMANDS$/.test(n.id.name) && n.init) {
          for (const v of members(evaluate(n.init, scope, stack))) {
            if (v.t !== 'obj') continue;
            for (const [member, p] of v.props) tables.push({ file: scope.file, loc: p.loc ?? n.loc, table: n.id.name, member, value: p.value });
          }
        }
      },
      (fn) => {
        const key = `${fn.loc.start.line}:${fn.loc.start.column}@${scope.id}`;
        if (analysed.has(`${scope.file}|${key}`)) return;
        analysed.add(`${scope.file}|${key}`);
        callFunction(
          closure(fn, scope),
          fn.params.map(() => UNKNOWN),
          fn,
          stack,
        );
      },
    );
  }

  function evaluate(node, scope, stack = []) {
    const ev = (n) => evaluate(n, scope, stack);
    switch (node.type) {
      case 'Literal':
        if (typeof node.value === 'string') return str(node.value);
        if (typeof node.value === 'number') return NUM;
        if (typeof node.value === 'boolean') return truth(node.value);
        if (node.value === null) return NULL;
        return UNKNOWN;
      case 'TemplateLiteral':
        node.expressions.forEach(ev);
        return node.expressions.length === 0 ? str(node.quasis.map((q) => q.value.cooked).join('')) : TEXT;
      case 'Identifier': {
        if (node.name === 'undefined' && !scope.lookup('undefined')) return UNDEF;
        const v = valueOfName(node.name, scope);
        if (v === UNKNOWN && (node.name === 'invoke' || node.name === 'call')) return CALLER;
        const written = scope.lookup(node.name) ? bodyWritesOf(node.name, scope, v) : v;
        return written;
      }
      case 'ObjectExpression':
        return objectOf(node, scope);
      case 'ArrayExpression':
        if (node.elements.some((e) => e?.type === 'SpreadElement')) {
          const parts = node.elements.map((e) => (e?.type === 'SpreadElement' ? elementOf(ev(e.argument)) : e ? ev(e) : UNDEF));
          return arr(null, union(...parts));
        }
        return arr(node.elements.map((e) => (e ? (FUNCTION_TYPES.has(e.type) ? closure(e, scope) : ev(e)) : UNDEF)));
      case 'FunctionExpression':
      case 'ArrowFunctionExpression':
        return closure(node, scope);
      case 'ConditionalExpression': {
        // A test known from known texts (`field === 'case_id'`) picks its branch.
        const test = ev(node.test);
        if (test.t === 'bool' && test.v !== undefined) return ev(test.v ? node.consequent : node.alternate);
        return union(ev(node.consequent), ev(node.alternate));
      }
      case 'LogicalExpression': {
        const l = ev(node.left);
        if (l.t === 'bool' && l.v !== undefined && node.operator !== '??') {
          if (node.operator === '||') return l.v ? l : ev(node.right);
          return l.v ? ev(node.right) : l;
        }
        const r = ev(node.right);
        if (node.operator !== '??' && l.t === 'bool' && r.t === 'bool') return BOOL;
        return union(l, r);
      }
      case 'BinaryExpression': {
        const l = ev(node.left);
        const r = ev(node.right);
        if (['===', '!=='].includes(node.operator) && l.t === 'str' && r.t === 'str') return truth((l.v === r.v) === (node.operator === '==='));
        if (['==', '!=', '===', '!==', '<', '>', '<=', '>=', 'in', 'instanceof'].includes(node.operator)) return BOOL;
        if (node.operator === '+') {
          if (l.t === 'str' && r.t === 'str') return str(l.v + r.v);
          if ([l, r].some((x) => x.t === 'str' || x.t === 'text')) return TEXT;
          return l.t === 'num' && r.t === 'num' ? NUM : UNKNOWN;
        }
        return NUM;
      }
      case 'UnaryExpression':
        if (node.operator === '!') {
          const a = ev(node.argument);
          return a.t === 'bool' && a.v !== undefined ? truth(!a.v) : BOOL;
        }
        ev(node.argument);
        if (node.operator === 'typeof') return TEXT;
        if (node.operator === 'void') return UNDEF;
        return NUM;
      case 'UpdateExpression':
        return NUM;
      case 'AwaitExpression':
        return ev(node.argument);
      case 'ChainExpression':
        return ev(node.expression);
      case 'SequenceExpression':
        return node.expressions.map(ev).at(-1);
      case 'AssignmentExpression':
        return ev(node.right);
      case 'MemberExpression': {
        const o = ev(node.object);
        if (node.computed) {
          const k = ev(node.property);
          return union(...members(k).map((x) => (x.t === 'str' ? member(o, x.v) : x.t === 'num' ? elementOf(o) : UNKNOWN)));
        }
        return member(o, node.property.name);
      }
      case 'CallExpression':
        return evalCall(node, scope, stack);
      case 'NewExpression':
        node.arguments.forEach((a) => a.type !== 'SpreadElement' && !FUNCTION_TYPES.has(a.type) && ev(a));
        return UNKNOWN;
      case 'JSXElement':
      case 'JSXFragment':
        return UNKNOWN;
      default:
        return UNKNOWN;
    }
  }

  // An object made empty or literal in a body and filled member by member
  // there afterwards holds those members too.
  const writesMemo = new Map();
  function bodyWritesOf(name, scope, value) {
    if (!members(value).some((v) => v.t === 'obj')) return value;
    let s = scope;
    while (s && !s.vars.has(name)) s = s.parent;
    const body = s?.body;
    if (!body) return value;
    const key = `${s.id}|${name}`;
    if (writesMemo.has(key)) return writesMemo.get(key) ?? value;
    writesMemo.set(key, null);
    const w = memberWrites(body, name, s);
    let widened = value;
    if (w.added.length > 0 || w.open) {
      const added = w.added.map(([k, right, at]) => [k, evaluate(right, at)]);
      widened = union(
        ...members(value).map((v) => {
          if (v.t !== 'obj') return v;
          const props = new Map(v.props);
          for (const [k, written] of added) if (!props.has(k)) props.set(k, { value: written, optional: true });
          return obj(props, v.open || w.open);
        }),
      );
    }
    writesMemo.set(key, widened);
    return widened;
  }

  for (const file of Object.keys(sources)) {
    const mod = moduleOf(file);
    mod.scope.body = mod.ast;
    walk(mod.ast, mod.scope, []);
  }
  return { calls, mentions, tables, fileCount: Object.keys(sources).length };
}

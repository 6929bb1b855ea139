// Code that the entry script loads with import() but that has no chunk of
// its own in the page's layout (what the unlock opens, the workspaces, the
// set-up screens, the map library) is folded into one script, the workspaces
// chunk, as functions that run on first use: the page fetches and parses it
// only when the first of them is loaded, after the profile gate's first
// frame, and nothing of it is evaluated before it is needed. The folded code
// reads what it imported through namespace imports of the chunks (the entry
// script's own exports through an import of it), which the holder imports
// statically: they are loaded with it, not with the page. Each import() of
// the folded code becomes a call of its function.
import { createHash } from 'node:crypto';
import { dropPreloadDep } from './inlineRuntime.js';

const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

function specifiers(list) {
  return list
    .split(',')
    .map((s) => s.trim())
    .filter(Boolean)
    .map((s) => {
      const [name, local] = s.split(/\s+as\s+/);
      return { name, local: local ?? name };
    });
}

const key = (name) => (/^[A-Za-z_$][\w$]*$/.test(name) ? name : JSON.stringify(name));

// The code of a chunk as the body of a function returning its exports. namespaceOf
// gives the identifier that holds the namespace of an imported file.
export function chunkAsFunction(code, namespaceOf) {
  let body = code.replace(/import\s*\{([^}]*)\}\s*from\s*["'`]\.\/([^"'`]+)["'`];?/g, (_, list, file) => {
    const pattern = specifiers(list).map(({ name, local }) => `${key(name)}:${local}`);
    return `const{${pattern.join(',')}}=${namespaceOf(file)};`;
  });
  body = body.replace(/import\s*\*\s*as\s*([\w$]+)\s*from\s*["'`]\.\/([^"'`]+)["'`];?/g, (_, local, file) => `const ${local}=${namespaceOf(file)};`);
  body = body.replace(/import\s*["'`]\.\/([^"'`]+)["'`];?/g, '');
  if (/\bimport\s*[{*"'`]/.test(body.replace(/import\(/g, ''))) throw new Error('unexpected import in a folded chunk');
  const exported = [];
  body = body.replace(/export\s*\{([^}]*)\}\s*;?/g, (_, list) => {
    for (const { name, local } of specifiers(list)) exported.push(`${key(local)}:${name}`);
    return '';
  });
  body = body.replace(/export\s+default\s+([^;]+);?\s*$/, (_, expr) => {
    exported.push(`default:(${expr})`);
    return '';
  });
  if (/\bexport\b\s*[{*]|\bexport\s+default\b/.test(body)) throw new Error('unexpected export in a folded chunk');
  return `()=>{${body};return{${exported.join(',')}}}`;
}

// The host's code with the chunks of `folded` (file name -> code) folded into
// the holder script `holder` (a file name beside the host's): each becomes a
// function of the holder run once, on its first import() by the host or on
// the first run of a folded chunk that imports it. Gives the host's code, the
// holder's code and the files the holder imports.
export function foldInto(hostCode, folded, holder) {
  const base = (f) => f.slice(f.lastIndexOf('/') + 1);
  const ids = new Map([...folded.keys()].map((file, i) => [base(file), i]));
  const namespaces = new Map();
  const namespaceOf = (file) => {
    if (ids.has(file)) return `__fold_${ids.get(file)}()`;
    if (!namespaces.has(file)) namespaces.set(file, `__fold_ns${namespaces.size}`);
    return namespaces.get(file);
  };
  // Each import() of a folded file becomes a call of its function (in the
  // host through an import of the holder) and leaves that code's preload list.
  const rewriteCalls = (source, call) => {
    let out = source;
    for (const file of folded.keys()) {
      const found = new RegExp(`import\\(\\s*["'\`]\\./${escape(base(file))}["'\`]\\s*\\)`, 'g');
      out = dropPreloadDep(out.replace(found, call(ids.get(base(file)))), file);
    }
    return out;
  };
  const code = rewriteCalls(hostCode, (id) => `import("./${holder}").then((m)=>m.__fold_${id}())`);
  const defs = [];
  for (const [file, source] of folded) {
    const id = ids.get(base(file));
    const body = chunkAsFunction(
      rewriteCalls(source, (n) => `Promise.resolve().then(__fold_${n})`),
      namespaceOf,
    );
    defs.push(`let __fold_v${id};const __fold_${id}=()=>__fold_v${id}??=(${body})();`);
  }
  const heads = [...namespaces].map(([file, ns]) => `import*as ${ns} from"./${file}";`);
  const exported = [...ids.values()].map((id) => `__fold_${id}`).join(',');
  return { code, holderCode: `${heads.join('')}\n${defs.join('')}\nexport{${exported}};`, imports: [...namespaces.keys()] };
}

// The holder's file name in `dir`: its stem and a hash of its code.
export function holderName(dir, stem, code) {
  const hash = createHash('sha256').update(code).digest('base64url').slice(0, 8);
  return `${dir}${stem}-${hash}.js`;
}

export function foldChunksPlugin({ keep, holder }) {
  return {
    name: 'kovrel-fold-chunks',
    enforce: 'post',
    generateBundle: {
      order: 'post',
      handler(_, bundle) {
        const chunks = Object.values(bundle).filter((c) => c.type === 'chunk');
        const host = chunks.find((c) => c.isEntry);
        const extra = chunks.filter((c) => c !== host && !keep(c.name));
        if (!host || extra.length === 0) return;
        const extraFiles = new Set(extra.map((c) => c.fileName));
        for (const c of chunks) {
          if (c === host || extraFiles.has(c.fileName)) continue;
          const uses = [...c.imports, ...(c.dynamicImports ?? [])].filter((f) => extraFiles.has(f));
          if (uses.length) throw new Error(`${c.fileName} loads ${uses.join(', ')}, which has no chunk in the page's layout`);
        }
        const dir = host.fileName.slice(0, host.fileName.lastIndexOf('/') + 1);
        // The holder's name is known only from its code, which the host's
        // calls name: fold once with a placeholder, then with the name.
        const draft = foldInto(host.code, new Map(extra.map((c) => [c.fileName, c.code])), 'HOLDER');
        const fileName = holderName(dir, holder, draft.holderCode);
        const out = foldInto(host.code, new Map(extra.map((c) => [c.fileName, c.code])), fileName.slice(dir.length));
        host.code = out.code;
        host.dynamicImports = [...host.dynamicImports.filter((f) => !extraFiles.has(f)), fileName];
        for (const f of extraFiles) delete bundle[f];
        this.emitFile({ type: 'asset', fileName, source: out.holderCode });
      },
    },
  };
}

// Rolldown puts its small interop helpers (CommonJS wrapping, namespace
// objects) into a chunk of their own, which would add a script the page's
// chunk layout does not have. The helpers are pure functions, so each chunk
// that uses them gets its own copy and the runtime chunk is dropped.

const RUNTIME_FILE = /^assets\/rolldown-runtime-[^/]+\.js$/;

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

// The runtime's code as an expression whose value holds its exports.
export function runtimeFactory(code) {
  const m = code.match(/export\s*\{([^}]*)\}\s*;?\s*$/);
  if (!m) throw new Error('unexpected shape of the bundler runtime chunk');
  const body = code.slice(0, m.index);
  const exported = specifiers(m[1]).map(({ name, local }) => `${local}:${name}`);
  return `(()=>{${body};return{${exported.join(',')}}})()`;
}

export function inlineRuntimeImports(code, runtimeBase, factory) {
  const escaped = runtimeBase.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const named = new RegExp(`import\\s*\\{([^}]*)\\}\\s*from\\s*"\\./${escaped}";?`, 'g');
  const bare = new RegExp(`import\\s*"\\./${escaped}";?`, 'g');
  return code
    .replace(named, (_, list) => {
      const pattern = specifiers(list).map(({ name, local }) => `${name}:${local}`);
      return `const{${pattern.join(',')}}=${factory};`;
    })
    .replace(bare, '');
}

// Drops one path from Vite's preload dependency list and renumbers the lists
// that refer to it.
export function dropPreloadDep(code, path) {
  const list = code.match(/m\.f=\[([^\]]*)\]/);
  if (!list) return code;
  const paths = JSON.parse(`[${list[1]}]`);
  const gone = paths.indexOf(path);
  if (gone < 0) return code;
  const kept = paths.filter((p) => p !== path);
  const renumber = (i) => (i > gone ? i - 1 : i);
  return code.replace(list[0], `m.f=${JSON.stringify(kept)}`).replace(/__vite__mapDeps\(\[([\d,]*)\]\)/g, (_, ids) => {
    const next = ids
      .split(',')
      .filter(Boolean)
      .map(Number)
      .filter((i) => i !== gone)
      .map(renumber);
    return `__vite__mapDeps([${next.join(',')}])`;
  });
}

export function inlineRuntimePlugin() {
  return {
    name: 'kovrel-inline-runtime',
    enforce: 'post',
    generateBundle: {
      order: 'post',
      handler(_, bundle) {
        const file = Object.keys(bundle).find((f) => RUNTIME_FILE.test(f));
        if (!file) return;
        const base = file.slice('assets/'.length);
        const factory = runtimeFactory(bundle[file].code);
        for (const item of Object.values(bundle)) {
          if (item.type === 'chunk' && item.fileName !== file) {
            item.code = dropPreloadDep(inlineRuntimeImports(item.code, base, factory), file);
            item.imports = item.imports.filter((f) => f !== file);
          } else if (item.type === 'asset' && item.fileName.endsWith('.html')) {
            const html = String(item.source);
            item.source = html.replace(new RegExp(`\\s*<link rel="modulepreload"[^>]*${base}"[^>]*>`), '');
          }
        }
        delete bundle[file];
      },
    },
  };
}

import { describe, expect, it } from 'vitest';
import { ENTRY_META, SHEET_META } from '../shell/entryScript.js';
import { firstFrameScript } from './chunks.js';
import { cssTargets } from './firstSheet.js';
import { chunkAsFunction, foldInto } from './foldChunks.js';
import { dropPreloadDep, inlineRuntimeImports, runtimeFactory } from './inlineRuntime.js';

describe('page build helpers', () => {
  it("runs the first frame's chunk as the page's script, names the entry script for it and, given the first frame's sheet, the page's sheet", () => {
    const html = [
      '<title>t</title>',
      '    <script type="module" crossorigin src="/assets/index-A.js"></script>',
      '    <link rel="modulepreload" crossorigin href="/assets/mod-gate-2.js">',
      '    <link rel="modulepreload" crossorigin href="/assets/mod-first-1.js">',
      '    <link rel="stylesheet" href="/assets/index-B.css">',
    ].join('\n');
    const entry = `<meta name="${ENTRY_META}" content="/assets/index-A.js" /`;
    const script = '<script type="module" crossorigin src="/assets/mod-first-1.js"';
    // No preload: the entry script's chunks are fetched with it, after the first frame.
    for (const [sheet, tags] of [
      [null, [entry, script, '<link rel="stylesheet" href="/assets/index-B.css"']],
      [
        '/assets/mod-first-C.css',
        [entry, `<meta name="${SHEET_META}" content="/assets/index-B.css" /`, script, '<link rel="stylesheet" crossorigin href="/assets/mod-first-C.css"'],
      ],
    ]) {
      expect(firstFrameScript(html, sheet).match(/<(?:script|link|meta name)[^>]*/g), String(sheet)).toEqual(tags);
    }
    // A page without the first frame's chunk keeps its entry script and its sheet.
    const plain = '<script type="module" crossorigin src="/assets/index-A.js"></script>\n<link rel="stylesheet" href="/assets/index-B.css">';
    expect(firstFrameScript(plain, '/assets/mod-first-C.css')).toBe(plain);
  });

  it("minifies the first frame's sheet for the page's browsers", () => {
    expect(cssTargets(['chrome111', 'safari16.4', 'ios16.4', 'safari17'])).toEqual({
      chrome: 111 << 16,
      safari: (16 << 16) | (4 << 8),
      ios_saf: (16 << 16) | (4 << 8),
    });
    expect(() => cssTargets(['es2020'])).toThrow(/es2020/);
  });

  it('gives each chunk its own copy of the bundler helpers', async () => {
    const runtime = 'var a=1,b=(x)=>x+a;export{a as n,b as t};';
    const factory = runtimeFactory(runtime);
    const chunk = 'import{n as e,t}from"./rolldown-runtime-X.js";import"./rolldown-runtime-X.js";export const v=t(e);';
    const out = inlineRuntimeImports(chunk, 'rolldown-runtime-X.js', factory);
    expect(out).not.toContain('rolldown-runtime');
    const mod = await import(`data:text/javascript,${encodeURIComponent(out)}`);
    expect(mod.v).toBe(2);
  });

  it('drops a preload dependency and renumbers the lists', () => {
    const code = 'm.f=["assets/a.js","assets/rt.js","assets/b.js"];x(__vite__mapDeps([0,1,2]));y(__vite__mapDeps([2,1]));';
    expect(dropPreloadDep(code, 'assets/rt.js')).toBe('m.f=["assets/a.js","assets/b.js"];x(__vite__mapDeps([0,1]));y(__vite__mapDeps([1]));');
  });

  it('folds a loaded-later chunk into a function of the holder script that runs once, on first use', async () => {
    const folded =
      'import{a as x}from"./mod-ai-1.js";import{b as y}from"./index-H.js";globalThis.__runs=(globalThis.__runs??0)+1;const z=x+y;export{z as default,x as w};';
    const host = 'export const b=2;export const later=()=>import("./Later-9.js");';
    const { code, holderCode, imports } = foldInto(host, new Map([['assets/Later-9.js', folded]]), 'mod-workspaces-Q.js');
    expect(imports).toEqual(['mod-ai-1.js', 'index-H.js']);
    expect(code).not.toContain('Later-9');
    expect(code).toContain('import("./mod-workspaces-Q.js").then((m)=>m.__fold_0())');
    expect(holderCode).not.toContain('Later-9');
    expect(holderCode).toContain('import*as __fold_ns0 from"./mod-ai-1.js";');
    // The host's own exports are read through an import of it; here the
    // fixture stands in for both namespaces.
    const holder = new Function('__fold_ns0', '__fold_ns1', `${holderCode.replace(/import\*as [^;]*;/g, '').replace(/export\{([^}]*)\};/, 'return{$1};')}`)(
      { a: 40 },
      { b: 2 },
    );
    globalThis.__runs = 0;
    const later = () => Promise.resolve(holder).then((m) => m.__fold_0());
    const first = await later();
    const again = await later();
    expect(first).toEqual({ default: 42, w: 40 });
    expect(again).toBe(first);
    expect(globalThis.__runs).toBe(1);
  });

  it('keeps a default export expression of a folded chunk', () => {
    const fn = new Function(`return ${chunkAsFunction('var t=()=>7;export default t();', () => 'none')}`)();
    expect(fn()).toEqual({ default: 7 });
  });
});

import { describe, expect, it } from 'vitest';
import { orderPreloadLinks } from './chunks.js';
import { dropPreloadDep, inlineRuntimeImports, runtimeFactory } from './inlineRuntime.js';

describe('page build helpers', () => {
  it('puts the preload links into the fixed order', () => {
    const html = [
      '<script type="module" crossorigin src="/assets/index-A.js"></script>',
      '    <link rel="modulepreload" crossorigin href="/assets/mod-consumer-1.js">',
      '    <link rel="modulepreload" crossorigin href="/assets/mod-ai-2.js">',
      '    <link rel="modulepreload" crossorigin href="/assets/mod-rollup-3.js">',
      '    <link rel="stylesheet" href="/assets/index-B.css">',
    ].join('\n');
    const out = orderPreloadLinks(html);
    const order = [...out.matchAll(/href="\/assets\/(mod-[a-z]+)/g)].map((m) => m[1]);
    expect(order).toEqual(['mod-ai', 'mod-rollup', 'mod-consumer']);
    expect(out.indexOf('index-A.js')).toBeLessThan(out.indexOf('mod-ai'));
    expect(out.indexOf('mod-consumer')).toBeLessThan(out.indexOf('index-B.css'));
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
    expect(dropPreloadDep(code, 'assets/rt.js')).toBe(
      'm.f=["assets/a.js","assets/b.js"];x(__vite__mapDeps([0,1]));y(__vite__mapDeps([1]));',
    );
  });
});

// @vitest-environment happy-dom
// The data hook in a real React tree: each read is a promise the test answers
// by hand, so that the order of answers is the test's to choose.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { invalidate, useCommand } from './useCommand.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

// Reads the test answers itself: reads.at(-1).answer(data) or .fail(error).
function readLog() {
  const reads = [];
  const load = (...args) =>
    new Promise((resolve, reject) => {
      reads.push({ args, answer: resolve, fail: reject });
    });
  return { reads, load };
}

// Mounts one hook; `shown` is what it gave at the last render, `settled` what
// its onSettled heard.
function mountHook(initialProps) {
  const container = document.createElement('div');
  const root = createRoot(container);
  const probe = { shown: null, settled: [] };
  function Probe({ queryKey, load, enabled = true }) {
    probe.shown = useCommand(queryKey, load, { enabled, onSettled: (data, error) => probe.settled.push([data, error?.message ?? null]) });
    return null;
  }
  const render = (props) => act(() => root.render(createElement(Probe, props)));
  return {
    probe,
    render,
    mounted: render(initialProps).then(() => probe),
    unmount: () => act(() => root.unmount()),
  };
}

const settle = (fn) => act(async () => fn());

let cleanups = [];
afterEach(async () => {
  for (const c of cleanups) await c();
  cleanups = [];
});

async function mounted(props) {
  const hook = mountHook(props);
  await hook.mounted;
  cleanups.push(async () => {
    if (!hook.gone) await hook.unmount();
  });
  return {
    ...hook,
    unmount: async () => {
      hook.gone = true;
      await hook.unmount();
    },
  };
}

describe('useCommand', () => {
  it('reads when it mounts and shows the answer', async () => {
    const { reads, load } = readLog();
    const { probe } = await mounted({ queryKey: ['cases'], load });
    expect(reads).toHaveLength(1);
    expect(probe.shown).toMatchObject({ data: null, error: null, isLoading: true });
    await settle(() => reads[0].answer(['a']));
    expect(probe.shown).toMatchObject({ data: ['a'], error: null, isLoading: false });
    expect(probe.settled).toEqual([[['a'], null]]);
  });

  it('reads again when the key changes, not when an equal key is made anew', async () => {
    const { reads, load } = readLog();
    const { probe, render } = await mounted({ queryKey: ['cases', { tab: 'a' }], load });
    await settle(() => reads[0].answer(['a']));
    await render({ queryKey: ['cases', { tab: 'a' }], load });
    expect(reads).toHaveLength(1);
    await render({ queryKey: ['cases', { tab: 'b' }], load });
    expect(reads).toHaveLength(2);
    // Nothing of the key left behind is shown while the new one is read.
    expect(probe.shown).toMatchObject({ data: null, isLoading: true, answered: false, isFresh: false });
    await settle(() => reads[1].answer(['b']));
    expect(probe.shown).toMatchObject({ data: ['b'], isLoading: false, isFresh: true });
    // Back on the first key, its old answer is not shown as its own until read again.
    await render({ queryKey: ['cases', { tab: 'a' }], load });
    expect(probe.shown).toMatchObject({ data: null, answered: false });
  });

  it('drops an answer that a newer key overtook, and tells onSettled only of the one that counts', async () => {
    const { reads, load } = readLog();
    const { probe, render } = await mounted({ queryKey: ['journal', '4a'], load });
    await render({ queryKey: ['journal', '4b'], load });
    await settle(() => reads[1].answer(['4b row']));
    await settle(() => reads[0].answer(['4a row']));
    expect(probe.shown).toMatchObject({ data: ['4b row'], isLoading: false });
    expect(probe.settled).toEqual([[['4b row'], null]]);
  });

  it('drops an answer that a later reload of the same key overtook', async () => {
    const { reads, load } = readLog();
    const { probe } = await mounted({ queryKey: ['cases'], load });
    let first;
    await settle(() => {
      first = probe.shown.reload();
    });
    await settle(() => reads[1].answer(['new']));
    await settle(() => reads[0].answer(['old']));
    expect(probe.shown.data).toEqual(['new']);
    expect(probe.settled).toEqual([[['new'], null]]);
    // The overtaken read's own caller still gets what its read gave.
    expect(await first).toEqual(['new']);
  });

  it('after unmount hears no answer and reads nothing on invalidate', async () => {
    const { reads, load } = readLog();
    const hook = await mounted({ queryKey: ['cases', 'x'], load });
    await hook.unmount();
    await settle(() => reads[0].answer(['late']));
    expect(hook.probe.settled).toEqual([]);
    await settle(() => invalidate(['cases']));
    expect(reads).toHaveLength(1);
  });

  it('invalidate reads again every mounted key under the prefix, and settles when they have answered', async () => {
    const cases = readLog();
    const registry = readLog();
    const a = await mounted({ queryKey: ['cases', 'a'], load: cases.load });
    const r = await mounted({ queryKey: ['registry'], load: registry.load });
    await settle(() => {
      cases.reads[0].answer(['a1']);
      registry.reads[0].answer(['r1']);
    });
    let done = false;
    let all;
    await settle(() => {
      all = invalidate(['cases']).then(() => (done = true));
    });
    expect(cases.reads).toHaveLength(2);
    expect(registry.reads).toHaveLength(1);
    expect(done).toBe(false);
    await settle(async () => {
      cases.reads[1].answer(['a2']);
      await all;
    });
    expect(done).toBe(true);
    expect(a.probe.shown.data).toEqual(['a2']);
    expect(r.probe.shown.data).toEqual(['r1']);
  });

  it('a key left behind is no longer read by invalidate of its prefix', async () => {
    const { reads, load } = readLog();
    const { render } = await mounted({ queryKey: ['journal', '4a'], load });
    await render({ queryKey: ['other'], load });
    await settle(() => invalidate(['journal']));
    expect(reads).toHaveLength(2);
  });

  it('a failed read shows its error line, gives undefined and tells onSettled the error', async () => {
    const { reads, load } = readLog();
    const { probe } = await mounted({ queryKey: ['summary', 'c1'], load });
    await settle(() => reads[0].answer({ text: 'stored' }));
    let again;
    await settle(() => {
      again = probe.shown.reload();
    });
    await settle(() => reads[1].fail(new Error('DB is locked')));
    expect(await again).toBe(undefined);
    expect(probe.shown).toMatchObject({ error: 'DB is locked', isLoading: false });
    expect(probe.settled.at(-1)).toEqual([undefined, 'DB is locked']);
  });

  it('waits with enabled false until reload is called', async () => {
    const { reads, load } = readLog();
    const { probe } = await mounted({ queryKey: ['later'], load, enabled: false });
    expect(reads).toHaveLength(0);
    expect(probe.shown.isLoading).toBe(false);
    await settle(() => {
      probe.shown.reload('arg');
    });
    expect(reads[0].args).toEqual(['arg']);
  });
});

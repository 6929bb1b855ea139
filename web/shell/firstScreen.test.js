import { afterEach, describe, expect, it } from 'vitest';
import { invoke, whenCommandsQuiet } from '../common/invoke.js';
import { firstScreenSignal } from './firstScreen.js';

// A bridge whose answers the test releases one by one.
function heldBridge() {
  const held = [];
  globalThis.window = {
    webkit: { messageHandlers: { kovrel: { postMessage: ({ cmd }) => new Promise((resolve) => held.push(() => resolve(cmd))) } } },
  };
  return held;
}

const tick = () => new Promise((r) => setTimeout(r, 5));

afterEach(() => {
  delete globalThis.window;
});

describe('the first screen drawn', () => {
  it('waits for the reads of the first screen, chained ones too, before it resolves', async () => {
    const held = heldBridge();
    const marks = [];
    const win = { setTimeout, requestAnimationFrame: (f) => setTimeout(f, 1), performance: { mark: (name) => marks.push(name) } };
    const signal = firstScreenSignal({ win, limitMs: 10_000 });
    let drawn = false;
    signal.drawn.then(() => (drawn = true));
    // The screen's reads: one, and another started when the first is answered.
    invoke('db_dashboard_l1').then(() => invoke('db_research_monthly_metrics'));
    signal.shown();
    await tick();
    expect(drawn).toBe(false);
    held.shift()();
    await tick();
    expect(drawn).toBe(false);
    held.shift()();
    await tick();
    await tick();
    expect(drawn).toBe(true);
    expect(marks).toEqual(['kovrel:first-screen-drawn']);
  });

  it('resolves at the latest after its limit', async () => {
    const held = heldBridge();
    const win = { setTimeout, requestAnimationFrame: (f) => setTimeout(f, 1) };
    const signal = firstScreenSignal({ win, limitMs: 20 });
    const read = invoke('db_dashboard_l1');
    signal.shown();
    await expect(signal.drawn).resolves.toBeUndefined();
    held.shift()();
    await read;
  });

  it('finds the bridge quiet at once when nothing waits', async () => {
    heldBridge();
    await expect(whenCommandsQuiet()).resolves.toBeUndefined();
  });
});

import { describe, expect, it } from 'vitest';
import { afterFirstFrame } from './afterFirstFrame.js';

// A window whose frames, tasks and idle periods the test runs by hand.
function manualWindow({ idle }) {
  const queue = [];
  const win = {
    requestAnimationFrame: (f) => queue.push(['frame', f]),
    setTimeout: (f) => queue.push(['task', f]),
  };
  if (idle) win.requestIdleCallback = (f, options) => queue.push([`idle ${options.timeout}`, f]);
  const step = () => {
    const [kind, f] = queue.shift();
    f();
    return kind;
  };
  return { win, step, queue };
}

describe('after the first frame', () => {
  it.each([
    [true, ['frame', 'task', 'idle 100']],
    [false, ['frame', 'task']],
  ])('waits for the frame, a task after it and an idle period (idle callbacks: %s)', async (idle, steps) => {
    const { win, step, queue } = manualWindow({ idle });
    let done = false;
    afterFirstFrame({ win }).then(() => (done = true));
    const ran = [];
    while (queue.length > 0) {
      await Promise.resolve();
      expect(done).toBe(false);
      ran.push(step());
    }
    await Promise.resolve();
    expect(done).toBe(true);
    expect(ran).toEqual(steps);
  });
});

// When the first screen after an unlock has drawn: the screen has been
// painted, the reads it started have been answered (no command waits for
// its answer any more) and what they brought has been painted. Work that can
// wait starts then (the outgoing guard's list of people), so that it never
// holds back the first screen's reads; at the latest `limitMs` after the
// screen was shown.
import { whenCommandsQuiet } from '../common/invoke.js';

function nextFrame(win) {
  return new Promise((resolve) => {
    if (typeof win.requestAnimationFrame === 'function') win.requestAnimationFrame(() => resolve());
    else win.setTimeout(resolve, 16);
  });
}

// {drawn, shown}: call shown() once the first screen is put on the page;
// drawn resolves when it has drawn.
export function firstScreenSignal({ win = globalThis, limitMs = 3000 } = {}) {
  let resolve;
  const drawn = new Promise((r) => {
    resolve = r;
  });
  // The moment is marked in the page's performance timeline before anything
  // that waits for it runs (the benchmarks read it).
  drawn.then(() => win.performance?.mark?.('kovrel:first-screen-drawn'));
  let started = false;
  return {
    drawn,
    shown() {
      if (started) return;
      started = true;
      win.setTimeout(resolve, limitMs);
      nextFrame(win)
        .then(() => new Promise((r) => win.setTimeout(r, 0)))
        .then(() => whenCommandsQuiet(win))
        .then(() => nextFrame(win))
        .then(resolve);
    },
  };
}

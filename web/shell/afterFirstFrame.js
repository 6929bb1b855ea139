// Resolves once the page has drawn the frame after this call and has a
// moment to spare: the next frame's callback, a task after it (the frame is
// painted by then), and the next idle period, at most `limitMs` later (at
// once where the browser has no idle callbacks, or with `idle` false).
export function afterFirstFrame({ win = globalThis, limitMs = 100, idle: waitIdle = true } = {}) {
  return new Promise((resolve) => {
    const idle = () => (waitIdle && typeof win.requestIdleCallback === 'function' ? win.requestIdleCallback(() => resolve(), { timeout: limitMs }) : resolve());
    const afterPaint = () => win.setTimeout(idle, 0);
    if (typeof win.requestAnimationFrame === 'function') win.requestAnimationFrame(afterPaint);
    else afterPaint();
  });
}

// Waits for the page to be idle: the browser's next idle period where it has
// them (at the latest after timeoutMs), else a short pause.
export function whenIdle({ timeoutMs = 5000, fallbackMs = 1500, win = globalThis } = {}) {
  return new Promise((resolve) => {
    if (typeof win.requestIdleCallback === 'function') win.requestIdleCallback(() => resolve(), { timeout: timeoutMs });
    else win.setTimeout(resolve, fallbackMs);
  });
}

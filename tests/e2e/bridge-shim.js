// Stands in for the desktop shell's command bridge when the page runs in a
// browser against kovrel-e2e-server: postMessage({cmd, args}) goes to
// POST /__invoke and settles as the shell's reply does — resolves with the
// decoded result, rejects with an Error carrying the error text.
(() => {
  const postMessage = async (message) => {
    const { cmd, args } = message ?? {};
    const res = await fetch('/__invoke', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ cmd, args: args ?? {} }),
    });
    const body = await res.json();
    if (Object.prototype.hasOwnProperty.call(body, 'ok')) return body.ok;
    throw new Error(body.err);
  };
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ kovrel: Object.freeze({ postMessage }) }) }),
    configurable: false,
  });
})();

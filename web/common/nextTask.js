// Resolves in a task of its own, after the events already waiting (a click,
// a frame's work, another command's answer): a long run of work that awaits
// it between its steps keeps the page answering. A message on a channel of
// its own is not held back the way timers set inside timers are.
export function nextTask(win = globalThis) {
  return new Promise((resolve) => {
    if (typeof win.MessageChannel !== 'function') {
      win.setTimeout(resolve, 0);
      return;
    }
    const channel = new win.MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// The command bridge: every back-end command of the page passes through here.
export function invoke(command, args = {}, options) {
  const bridge = globalThis.window?.webkit?.messageHandlers?.kovrel;
  if (!bridge) return Promise.reject(new Error('command bridge is not available'));
  return bridge.postMessage({ cmd: command, args, options });
}

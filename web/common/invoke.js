// The command bridge: every back-end command of the page passes through here.
// The desktop shell answers window.webkit.messageHandlers.kovrel.postMessage
// with a promise that resolves with the decoded result or rejects with an
// Error carrying the back end's text.

function bridge() {
  return globalThis.window?.webkit?.messageHandlers?.kovrel ?? null;
}

export function hasBridge() {
  return bridge() !== null;
}

export const NO_BRIDGE_MESSAGE = 'command bridge is not available';

// Listeners told of every command that succeeded, with its arguments and
// answer (the privacy guard learns new names this way).
const doneListeners = new Set();

export function onCommandDone(listener) {
  doneListeners.add(listener);
  return () => doneListeners.delete(listener);
}

function told(command, args) {
  return (result) => {
    for (const listener of doneListeners) {
      try {
        listener(command, args, result);
      } catch {
        // A listener's fault never changes the command's answer.
      }
    }
    return result;
  };
}

export function invoke(command, args = {}, options) {
  const b = bridge();
  if (!b) return Promise.reject(new Error(NO_BRIDGE_MESSAGE));
  try {
    return Promise.resolve(b.postMessage({ cmd: command, args, options })).then(told(command, args));
  } catch (e) {
    return Promise.reject(e);
  }
}

function dialog(command, options) {
  const opts = options ?? {};
  if (opts !== null && typeof opts === 'object') Object.freeze(opts);
  return invoke(command, { options: opts }).then((path) => (typeof path === 'string' ? path : null));
}

// Native open dialog: the chosen path, or null when the user cancels.
export function openDialog(options = {}) {
  return dialog('plugin:dialog|open', options);
}

// Native save dialog: the chosen path, or null when the user cancels.
export function saveDialog(options = {}) {
  return dialog('plugin:dialog|save', options);
}

// How a failure is shown: an error object by its message, an absent value as
// nothing, anything else as text. Every screen and module words a failure's
// cause through this one function.
export function errorText(err) {
  if (err instanceof Error) return err.message;
  if (err && typeof err === 'object' && typeof err.message === 'string') return err.message;
  return err == null ? '' : String(err);
}

// The command bridge: every back-end command of the page passes through here.
// The desktop shell answers window.webkit.messageHandlers.kovrel.postMessage
// with a promise that resolves with the decoded result or rejects with an
// Error carrying the back end's text.
import { refusalInWords } from './errorTexts.js';

function bridge() {
  return globalThis.window?.webkit?.messageHandlers?.kovrel ?? null;
}

export function hasBridge() {
  return bridge() !== null;
}

export const NO_BRIDGE_MESSAGE = 'command bridge is not available';

// Commands still waiting for their answer, and those who wait for there to
// be none.
let inFlight = 0;
const quietListeners = new Set();

function answered() {
  inFlight -= 1;
  if (inFlight === 0) for (const listener of [...quietListeners]) listener();
}

// Commands that only read, by their names; any other command may write.
const READS = /^(db_list_|db_get_|app_|terminal_get_|installation_get_)/;
const writeListeners = new Set();

// Calls `listener` when a command that may write is sent, before it is;
// answers the function that stops it.
export function onPossibleWrite(listener) {
  writeListeners.add(listener);
  return () => writeListeners.delete(listener);
}

export function invoke(command, args = {}, options) {
  const b = bridge();
  if (!b) return Promise.reject(new Error(NO_BRIDGE_MESSAGE));
  if (!READS.test(String(command))) for (const listener of [...writeListeners]) listener(command);
  let answer;
  try {
    answer = Promise.resolve(b.postMessage({ cmd: command, args, options }));
  } catch (e) {
    return Promise.reject(e);
  }
  inFlight += 1;
  answer.then(answered, answered);
  return answer;
}

// Resolves once no command has been waiting for its answer for a whole turn
// of the event loop (a read that starts the next when it is answered counts
// as one run).
export function whenCommandsQuiet(win = globalThis) {
  return new Promise((resolve) => {
    const look = () => {
      if (inFlight > 0) {
        const onQuiet = () => {
          quietListeners.delete(onQuiet);
          look();
        };
        quietListeners.add(onQuiet);
      } else {
        win.setTimeout(() => (inFlight === 0 ? resolve() : look()), 0);
      }
    };
    look();
  });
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
// nothing, anything else as text, a refusal code in it as its sentence
// (errorTexts.js). Every screen and module words a failure's cause through
// this one function.
export function errorText(err) {
  if (err instanceof Error) return refusalInWords(err.message);
  if (err && typeof err === 'object' && typeof err.message === 'string') return refusalInWords(err.message);
  return err == null ? '' : refusalInWords(String(err));
}

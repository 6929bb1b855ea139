// Reads made ahead of the screen that shows them: a long read (the case list
// of a large profile takes most of a second) asked in a quiet moment after
// the workspace has drawn, so that the screen shows its rows at once. The
// screen's read takes the answer, or the read still under way, once; any
// command that may write drops every answer held, and the screen then reads
// anew, so what it shows is never older than its own read would be.
import { keyText } from './commandData.js';
import { onPossibleWrite } from './invoke.js';

const ahead = new Map();
// Keys the screen has read itself since the last possible write: reading
// them ahead would only read them again.
const readByScreen = new Set();
let unlisten = null;

function drop() {
  ahead.clear();
  readByScreen.clear();
  unlisten?.();
  unlisten = null;
}

// Reads `load()` ahead for `key` (once while an answer is held), unless the
// screen has read it already: the answer, or null.
export function readAhead(key, load) {
  const text = keyText(key);
  if (readByScreen.has(text)) return null;
  if (!ahead.has(text)) {
    unlisten ??= onPossibleWrite(drop);
    const answer = Promise.resolve().then(load);
    answer.catch(() => {
      if (ahead.get(text) === answer) ahead.delete(text);
    });
    ahead.set(text, answer);
  }
  return ahead.get(text);
}

// The screen's read of `key`: the answer read ahead when one is held (and
// taken, so the next read is its own), else `load()`; a read ahead that
// failed is read again.
export function readAheadOr(key, load) {
  const text = keyText(key);
  unlisten ??= onPossibleWrite(drop);
  readByScreen.add(text);
  const answer = ahead.get(text);
  if (!answer) return load();
  ahead.delete(text);
  return answer.catch(() => load());
}

// Once `after` has settled and no command has been waiting for a whole turn,
// in the page's next idle moment: `readAhead(key, load)`.
export async function readAheadWhenQuiet(key, load, { after = null, quiet, idle } = {}) {
  await Promise.resolve(after).catch(() => undefined);
  if (quiet) await quiet();
  if (idle) await idle();
  return readAhead(key, load);
}

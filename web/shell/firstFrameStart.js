// The page's first script: draws the profile gate's first frame as soon as
// the profile list is answered, before React's code is loaded, then, once
// that frame has been painted (or could not be drawn), links the page's
// style sheet and then loads the entry script (main.jsx), which takes the
// frame over. The built index.html runs this script alone, links only the
// gate's style sheet (gate.css) and names the page's sheet and the entry
// script, so neither the rest of the rules nor React's code comes before the
// gate is on the screen.
import { startFirstFrame } from './gate/firstFrame.js';
import { entryScriptOf, linkPageSheet } from './entryScript.js';

export const firstFrame = startFirstFrame(globalThis);

const entry = entryScriptOf(globalThis.document);
if (entry) {
  firstFrame
    .then((early) => early?.painted)
    .catch(() => {})
    .then(() => linkPageSheet(globalThis.document))
    .then(() => import(/* @vite-ignore */ entry));
}

// The page's first script: draws the profile gate's first frame as soon as
// the profile list is answered, before React's code is loaded, then, once
// that frame has been painted (or could not be drawn), loads the entry
// script (main.jsx), which takes the frame over. The built index.html runs
// this script alone and names the entry script, so none of React's code
// runs before the gate is on the screen.
import { startFirstFrame } from './gate/firstFrame.js';
import { entryScriptOf } from './entryScript.js';

export const firstFrame = startFirstFrame(globalThis);

const entry = entryScriptOf(globalThis.document);
if (entry) {
  firstFrame
    .then((early) => early?.painted)
    .catch(() => {})
    .then(() => import(/* @vite-ignore */ entry));
}

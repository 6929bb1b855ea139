// The page's first script: draws the profile gate's first frame as soon as
// the profile list is answered, before React's code is loaded. index.html
// runs it as a script of its own ahead of the entry script (main.jsx), which
// takes the frame over.
import { startFirstFrame } from './gate/firstFrame.js';

export const firstFrame = startFirstFrame(globalThis);

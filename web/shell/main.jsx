// Entry script: renders the application root into #root.
import 'leaflet/dist/leaflet.css';
import './styles.css';
import React, { StrictMode } from 'react';
import { createRoot, hydrateRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { flushBeforeClose } from '../common/beforeClose.js';
import AppRoot from './AppRoot.jsx';
import { firstFrame } from './firstFrameStart.js';
import { takeOverFirstFrame } from './gate/firstFrame.js';

// The desktop shell calls this when the window is being closed and closes
// it once the promise settles.
globalThis.kovrelBeforeClose = flushBeforeClose;

// The gate's first frame is drawn before this script runs, as soon as the
// profile list is answered (firstFrameStart.js); React takes it over with
// that list and the gate's state as the frame left it, in one task with the
// hand-over, rather than in a task of its own that the window's other work
// may come before (firstFrame.js).
takeOverFirstFrame(
  firstFrame,
  document.getElementById('root'),
  (firstProfiles, firstGate) => (
    <StrictMode>
      <AppRoot firstProfiles={firstProfiles} firstGate={firstGate} />
    </StrictMode>
  ),
  { createRoot, hydrateRoot, flushSync },
);

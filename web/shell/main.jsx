// Entry script: renders the application root into #root.
import 'leaflet/dist/leaflet.css';
import './styles.css';
import React, { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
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
// that list and the gate's state as the frame left it. The render runs at
// once, in the same task as the hand-over, rather than in a task of its own
// that the window's other work may come before.
const container = document.getElementById('root');
takeOverFirstFrame(firstFrame, container, (firstProfiles, firstGate) =>
  flushSync(() =>
    createRoot(container).render(
      <StrictMode>
        <AppRoot firstProfiles={firstProfiles} firstGate={firstGate} />
      </StrictMode>,
    ),
  ),
);

// Entry script: renders the application root into #root.
import 'leaflet/dist/leaflet.css';
import './styles.css';
import React, { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { flushBeforeClose } from '../common/beforeClose.js';
import AppRoot from './AppRoot.jsx';
import { listProfiles } from './gate/ProfileGate.jsx';

// The desktop shell calls this when the window is being closed and closes
// it once the promise settles.
globalThis.kovrelBeforeClose = flushBeforeClose;

// The profile list is asked for first and the page rendered once it is
// there, so the first frame is the gate ready for the password. The render
// runs at once, in the list's answer, rather than in a task of its own that
// the window's other work may come before.
listProfiles().then((firstProfiles) =>
  flushSync(() =>
    createRoot(document.getElementById('root')).render(
      <StrictMode>
        <AppRoot firstProfiles={firstProfiles} />
      </StrictMode>,
    ),
  ),
);

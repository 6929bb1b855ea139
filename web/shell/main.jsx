// Entry script: renders the application root into #root.
import 'leaflet/dist/leaflet.css';
import './styles.css';
import React, { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import AppRoot from './AppRoot.jsx';

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);

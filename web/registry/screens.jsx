// Workspace screens of the registry and the dashboards.
import React from 'react';
import ScreenCard from '../common/ScreenCard.jsx';
import { uiText } from '../common/edition.js';
import UpdatesPanel from '../shell/updates/UpdatesPanel.jsx';

export { default as RegistryScreen } from './list/RegistryScreen.jsx';

export function SpecialistDashboardScreen({ deepLinkMsg }) {
  return (
    <div className="workspace-panel-stack">
      <section className="card workspace-panel specialist-dashboard-header">
        <h2>{uiText('Дашборд', 'Dashboard')}</h2>
        {deepLinkMsg ? <p className="muted">{deepLinkMsg}</p> : null}
        <UpdatesPanel />
      </section>
    </div>
  );
}

export function ManagerDashboardScreen({ orgDisplayName }) {
  return (
    <ScreenCard title={uiText('Дашборд руководителя', 'Manager dashboard')}>
      <p className="muted">{orgDisplayName}</p>
    </ScreenCard>
  );
}

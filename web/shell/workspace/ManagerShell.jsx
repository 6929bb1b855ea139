// The manager's workspace: the dashboard and the settings.
import React, { useMemo } from 'react';
import { managerRoutes } from './routes.jsx';
import WorkspaceShell from './WorkspaceShell.jsx';

export default function ManagerShell({ territorial, ...data }) {
  const extras = useMemo(() => ({ territorial }), [territorial]);
  return <WorkspaceShell routes={managerRoutes} extras={extras} {...data} />;
}

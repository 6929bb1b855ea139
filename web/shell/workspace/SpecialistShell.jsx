// The specialist's workspace: the navigation rail and one screen at a time.
import React, { useMemo } from 'react';
import { specialistRoutes } from './routes.jsx';
import WorkspaceShell from './WorkspaceShell.jsx';

export default function SpecialistShell({ deepLinkMsg, ...data }) {
  const extras = useMemo(() => ({ deepLinkMsg }), [deepLinkMsg]);
  return <WorkspaceShell routes={specialistRoutes} extras={extras} {...data} />;
}

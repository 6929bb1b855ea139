// The manager's dashboard: the organisation's own figures (a centre's
// funnel, or a school's prevention levels, safety zone, pyramid and threat
// map), then the network roll-up and the AI analyst.
import React, { useMemo } from 'react';
import { uiText } from '../../common/edition.js';
import { useCommand } from '../../common/useCommand.jsx';
import RollupPanel from '../rollup/RollupPanel.jsx';
import ManagerAiAnalyst from './ManagerAiAnalyst.jsx';
import CenterSummary from './CenterSummary.jsx';
import PreventionLevels from './PreventionLevels.jsx';
import SchoolSummary from './SchoolSummary.jsx';
import { loadManagerDashboard, managerDashboardKey } from './api.js';
import { lastMonths, loadLeadFunnel, managerSubtitle, managerTitle, managerView, networkHeading, networkText, shownOrgName } from './managerDashboard.js';
import { LoadState } from './blocks.jsx';
import './dashboards.css';

export default function ManagerDashboardScreen({ terminalUserId, orgDisplayName, territorial = false, commercial = false }) {
  const months = useMemo(() => lastMonths(6), []);
  const query = useCommand(managerDashboardKey(commercial), () => Promise.all([loadManagerDashboard(), commercial ? loadLeadFunnel() : Promise.resolve(null)]));
  const { loading, error, dashboard, funnel, record } = managerView(query);

  const name = shownOrgName(dashboard, orgDisplayName);
  return (
    <div className="workspace-panel-stack manager-dashboard">
      <section className="card workspace-panel">
        <h2>{managerTitle({ commercial, territorial })}</h2>
        <p className="muted">{managerSubtitle({ record, orgDisplayName, commercial, territorial })}</p>
      </section>
      <LoadState loading={loading} loadingText={uiText('Загружаем сводку организации…', 'Loading organization summary...')} error={error} />
      {record && commercial ? <CenterSummary record={record} funnel={funnel} name={name} territorial={territorial} /> : null}
      {record && !commercial ? (
        <>
          <PreventionLevels totals={record.totals} />
          <SchoolSummary record={record} name={name} months={months} />
        </>
      ) : null}
      <section className="card dashboard-section manager-network">
        <h3>{networkHeading({ commercial, territorial })}</h3>
        <p className="muted">{networkText({ commercial, territorial })}</p>
        <RollupPanel terminalUserId={terminalUserId} territorial={territorial} commercial={commercial} />
      </section>
      <ManagerAiAnalyst terminalUserId={terminalUserId} />
    </div>
  );
}

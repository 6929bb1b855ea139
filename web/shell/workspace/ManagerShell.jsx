// The manager's workspace: the dashboard and the settings.
import React, { useEffect, useState } from 'react';
import { subscribeOpenFeedback } from '../../cases/inbox/events.js';
import { ManagerDashboardScreen } from '../../registry/screens.jsx';
import SettingsScreen from './SettingsScreen.jsx';
import WorkspaceNav from './WorkspaceNav.jsx';
import { managerNav } from './navLogic.js';

export default function ManagerShell({ meta, orgProfile, specialistProfile, terminalConfig, territorial, onConfigSaved }) {
  const [section, setSection] = useState('dashboard');
  const [requested, setRequested] = useState(null);

  useEffect(
    () =>
      subscribeOpenFeedback(() => {
        setSection('settings');
        setRequested('feedback');
      }),
    [],
  );

  const terminalUserId = terminalConfig?.terminal_user_id;
  return (
    <div className="workspace-shell">
      <WorkspaceNav items={managerNav()} activeId={section} onSelect={setSection} />
      <div className="workspace-main">
        {section === 'settings' ? (
          <SettingsScreen
            terminalUserId={terminalUserId}
            terminalConfig={terminalConfig}
            requestedSection={requested}
            onRequestedSectionHandled={() => setRequested(null)}
            onSaved={onConfigSaved}
            onTerminalConfigChange={(c) => onConfigSaved({ meta, orgProfile, specialistProfile, terminalConfig: c })}
          />
        ) : (
          <ManagerDashboardScreen
            terminalUserId={terminalUserId}
            orgDisplayName={orgProfile?.display_name}
            territorial={territorial}
            commercial={terminalConfig?.org_type === 'commercial'}
          />
        )}
      </div>
    </div>
  );
}

// The frame of both workspaces: the navigation rail over a route table and
// the screen of the current section, with the workspace value around it.
import React, { Suspense, useEffect, useMemo } from 'react';
import { subscribeOpenConsultationCase, subscribeOpenFeedback } from '../../cases/inbox/events.js';
import { uiText } from '../../common/edition.js';
import { invoke } from '../../common/invoke.js';
import PeopleLoadingNotice from '../../common/PeopleLoadingNotice.jsx';
import { useCommand } from '../../common/useCommand.jsx';
import { useScreenFocus } from '../../common/useScreenFocus.jsx';
import { WorkspaceProvider, useWorkspaceState } from './workspace.jsx';
import { inboxNoticeText } from './inboxNotice.js';
import { navItems, visibleSection } from './navLogic.js';
import WorkspaceNav from './WorkspaceNav.jsx';
import { inboxServerStatusKey } from '../api.js';
import { ModuleErrorBoundary } from '../loader/ModuleHost.jsx';

export default function WorkspaceShell({ routes, meta, orgProfile, specialistProfile, terminalConfig, onConfigSaved, extras }) {
  const data = useMemo(() => ({ meta, orgProfile, specialistProfile, terminalConfig }), [meta, orgProfile, specialistProfile, terminalConfig]);
  const ws = useWorkspaceState(data, onConfigSaved, extras);
  const { section, navigate, selectCase, requestSettingsSection } = ws;
  const items = useMemo(() => navItems(routes, terminalConfig), [routes, terminalConfig]);
  const shown = visibleSection(section, items);
  const opensCases = routes.some((r) => r.id === 'consultations');

  useEffect(() => {
    if (shown !== section) navigate(shown);
  }, [shown, section, navigate]);

  useEffect(() => {
    const offFeedback = subscribeOpenFeedback(() => {
      navigate('settings');
      requestSettingsSection('feedback');
    });
    const offCase = opensCases
      ? subscribeOpenConsultationCase((id) => {
          selectCase(id);
          navigate('consultations');
        })
      : () => {};
    return () => {
      offFeedback();
      offCase();
    };
  }, [opensCases, navigate, selectCase, requestSettingsSection]);

  // Once per workspace: whether the unlock could start the inbox server.
  const inboxStatus = useCommand(inboxServerStatusKey(), () => invoke('inbox_server_status')).data;
  const inboxNotice = inboxNoticeText(inboxStatus, uiText);

  // Each section's screen takes the focus on its heading, the first one too
  // (the gate or the set-up has just gone).
  const screenRef = useScreenFocus(shown);

  const route = routes.find((r) => r.id === shown);
  const Screen = route?.screen;
  return (
    <WorkspaceProvider value={ws}>
      <div className="workspace-shell">
        <WorkspaceNav items={items} activeId={shown} onSelect={navigate} />
        <div className="workspace-main" ref={screenRef}>
          {inboxNotice ? (
            <p className="error inbox-port-notice" role="status">
              {inboxNotice}
            </p>
          ) : null}
          <PeopleLoadingNotice />
          {/* A screen that throws takes only its own place: the rail and the
              other sections stay, and going to another section clears it. */}
          <ModuleErrorBoundary key={shown} title="Не удалось открыть раздел">
            <Suspense fallback={null}>{Screen ? <Screen {...route.inputs?.(ws)} /> : null}</Suspense>
          </ModuleErrorBoundary>
        </div>
      </div>
    </WorkspaceProvider>
  );
}

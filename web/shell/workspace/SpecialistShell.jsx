// The specialist's workspace: the navigation rail and one screen at a time.
import React, { useEffect, useMemo, useState } from 'react';
import { AcademyScreen, AiAssistantScreen } from '../../ai/screens.jsx';
import { subscribeOpenConsultationCase, subscribeOpenFeedback } from '../../cases/inbox/events.js';
import { CaseWorkspaceScreen, ConsultationJournalScreen } from '../../cases/screens.jsx';
import {
  AnnualReportScreen,
  CalendarScreen,
  GroupWorkScreen,
  IprScreen,
  SafeEnvironmentScreen,
  WorkloadScreen,
} from '../../planning/screens.jsx';
import { RegistryScreen, SpecialistDashboardScreen } from '../../registry/screens.jsx';
import { isModuleOn } from '../../common/catalogue/modules.js';
import SettingsScreen from './SettingsScreen.jsx';
import WorkspaceNav from './WorkspaceNav.jsx';
import { specialistNav, visibleSection } from './navLogic.js';

export default function SpecialistShell({ meta, orgProfile, specialistProfile, terminalConfig, deepLinkMsg, onConfigSaved }) {
  const [section, setSection] = useState('dashboard');
  const [activeCase, setActiveCase] = useState(null);
  const [subject, setSubject] = useState(null);
  const [requested, setRequested] = useState(null);
  const items = useMemo(() => specialistNav(terminalConfig), [terminalConfig]);
  const shown = visibleSection(section, items);

  useEffect(() => {
    if (shown !== section) setSection(shown);
  }, [shown, section]);

  useEffect(() => {
    const offFeedback = subscribeOpenFeedback(() => {
      setSection('settings');
      setRequested('feedback');
    });
    const offCase = subscribeOpenConsultationCase((id) => {
      setActiveCase(id);
      setSection('consultations');
    });
    return () => {
      offFeedback();
      offCase();
    };
  }, []);

  const cfg = terminalConfig;
  const terminalUserId = cfg?.terminal_user_id;
  const withConfig = (c) => onConfigSaved({ meta, orgProfile, specialistProfile, terminalConfig: c });
  const openCase = (id) => setActiveCase(id);

  let screen = null;
  switch (shown) {
    case 'dashboard':
      screen = <SpecialistDashboardScreen cfg={cfg} deepLinkMsg={deepLinkMsg} onNavigate={setSection} />;
      break;
    case 'case_workspace':
      screen = (
        <CaseWorkspaceScreen
          cfg={cfg}
          activeCaseId={activeCase}
          onCaseSelect={openCase}
          onCaseSaved={(id) => {
            setActiveCase(id);
            setSection('case_workspace');
          }}
          onNavigate={setSection}
        />
      );
      break;
    case 'calendar':
      screen = <CalendarScreen cfg={cfg} activeCaseId={activeCase} onCaseSelect={openCase} onNavigate={setSection} />;
      break;
    case 'registry':
      screen = (
        <RegistryScreen cfg={cfg} selectedSubjectId={subject} onSubjectSelect={setSubject} onRegistryEnabled={withConfig} />
      );
      break;
    case 'consultations':
      screen = (
        <ConsultationJournalScreen
          cfg={cfg}
          activeCaseId={activeCase}
          onCaseSelect={openCase}
          onRegistrySubjectSelect={setSubject}
          onOpenCaseWorkspace={() => setSection('case_workspace')}
          onOpenRegistry={() => setSection('registry')}
        />
      );
      break;
    case 'ipr':
      screen = isModuleOn(cfg, 'ipr') ? (
        <IprScreen
          cfg={cfg}
          registrySubjectId={subject}
          onRegistrySubjectSelect={setSubject}
          onOpenRegistry={() => setSection('registry')}
          terminalUserId={terminalUserId}
        />
      ) : null;
      break;
    case 'group_work':
      screen = <GroupWorkScreen terminalUserId={terminalUserId} cfg={cfg} />;
      break;
    case 'workload':
      screen = (
        <WorkloadScreen orgName={orgProfile?.display_name} specialistName={specialistProfile?.display_name} cfg={cfg} />
      );
      break;
    case 'analytical_report':
      screen = <AnnualReportScreen terminalUserId={terminalUserId} />;
      break;
    case 'safe_environment':
      screen = isModuleOn(cfg, 'safe_environment') ? <SafeEnvironmentScreen terminalUserId={terminalUserId} /> : null;
      break;
    case 'ai_consultant':
      screen = <AiAssistantScreen terminalUserId={terminalUserId} {...(activeCase ? { caseId: activeCase } : {})} />;
      break;
    case 'settings':
      screen = (
        <SettingsScreen
          terminalUserId={terminalUserId}
          terminalConfig={cfg}
          requestedSection={requested}
          onRequestedSectionHandled={() => setRequested(null)}
          onSaved={onConfigSaved}
          onTerminalConfigChange={withConfig}
        />
      );
      break;
    case 'academy':
      screen = <AcademyScreen />;
      break;
    default:
      screen = null;
  }

  return (
    <div className="workspace-shell">
      <WorkspaceNav items={items} activeId={shown} onSelect={setSection} />
      <div className="workspace-main">{screen}</div>
    </div>
  );
}

// The route table of both workspaces: one row per section of the navigation
// rail, in rail order. A row holds
//   id       the section id,
//   label    [Russian, English] caption,
//   icon     the NavIcon id,
//   cluster  'work' or 'ai' for the rail's clusters, absent otherwise,
//   visible  (terminalConfig) -> whether the item shows; absent: always,
//   screen   the component shown for the section (from its feature folder),
//   inputs   (workspace) -> the screen's props, from the value of useWorkspace.
// A new screen is plugged in by pointing its row's screen (and inputs) at it.
import { lazy } from 'react';
import { AcademyScreen, AiAssistantScreen } from '../../ai/screens.jsx';
import { CaseWorkspaceScreen, ConsultationJournalScreen } from '../../cases/screens.jsx';
import { isModuleOn } from '../../common/catalogue/modules.js';
import { AnnualReportScreen, CalendarScreen, GroupWorkScreen, IprScreen, SafeEnvironmentScreen, WorkloadScreen } from '../../planning/screens.jsx';
import { ManagerDashboardScreen, RegistryScreen, SpecialistDashboardScreen } from '../../registry/screens.jsx';
import { navigationTarget } from './navLogic.js';

// The settings (the set-up screens again) are evaluated only when first shown.
const SettingsScreen = lazy(() => import('./SettingsScreen.jsx'));

// Any one of the listed modules on shows the item.
const anyModule =
  (...ids) =>
  (cfg) =>
    ids.some((id) => isModuleOn(cfg, id));

const workloadInputs = (ws) => ({ orgName: ws.orgProfile?.display_name, specialistName: ws.specialistProfile?.display_name, cfg: ws.cfg });

// Navigation to a screen's target, which may name a section of the settings.
const goTo = (ws) => (target) => {
  const { section, settingsSection } = navigationTarget(target);
  if (settingsSection) ws.requestSettingsSection(settingsSection);
  ws.navigate(section);
};

const settingsRoute = {
  id: 'settings',
  label: ['Настройки', 'Settings'],
  icon: 'settings',
  screen: SettingsScreen,
  inputs: (ws) => ({
    terminalUserId: ws.terminalUserId,
    terminalConfig: ws.cfg,
    requestedSection: ws.requestedSettingsSection,
    onRequestedSectionHandled: () => ws.requestSettingsSection(null),
    onSaved: ws.saveData,
    onTerminalConfigChange: ws.saveConfig,
  }),
};

export const specialistRoutes = Object.freeze([
  {
    id: 'dashboard',
    label: ['Дашборд', 'Dashboard'],
    icon: 'dashboard',
    screen: SpecialistDashboardScreen,
    inputs: (ws) => ({ cfg: ws.cfg, deepLinkMsg: ws.deepLinkMsg, onNavigate: goTo(ws) }),
  },
  {
    id: 'calendar',
    label: ['Календарь', 'Calendar'],
    icon: 'calendar',
    visible: anyModule('consultation_journal', 'reception_journal'),
    screen: CalendarScreen,
    inputs: (ws) => ({ cfg: ws.cfg, activeCaseId: ws.activeCaseId, onCaseSelect: ws.selectCase, onNavigate: ws.navigate }),
  },
  {
    id: 'registry',
    label: ['Реестр', 'Registry'],
    icon: 'registry',
    visible: anyModule('ipr', 'reception_journal'),
    screen: RegistryScreen,
    inputs: (ws) => ({
      cfg: ws.cfg,
      selectedSubjectId: ws.selectedSubjectId,
      onSubjectSelect: ws.selectSubject,
      onRegistryEnabled: ws.saveConfig,
    }),
  },
  {
    id: 'case_workspace',
    label: ['Кейсы', 'Cases'],
    icon: 'cases',
    cluster: 'work',
    screen: CaseWorkspaceScreen,
    inputs: (ws) => ({
      cfg: ws.cfg,
      activeCaseId: ws.activeCaseId,
      onCaseSelect: ws.selectCase,
      onCaseSaved: (id) => {
        ws.selectCase(id);
        ws.navigate('case_workspace');
      },
      onNavigate: ws.navigate,
    }),
  },
  {
    id: 'consultations',
    label: ['Консультации', 'Consultations'],
    icon: 'consultations',
    cluster: 'work',
    visible: anyModule('consultation_journal', 'reception_journal'),
    screen: ConsultationJournalScreen,
    inputs: (ws) => ({
      cfg: ws.cfg,
      activeCaseId: ws.activeCaseId,
      onCaseSelect: ws.selectCase,
      onRegistrySubjectSelect: ws.selectSubject,
      onOpenCaseWorkspace: () => ws.navigate('case_workspace'),
      onOpenRegistry: () => ws.navigate('registry'),
    }),
  },
  {
    id: 'ipr',
    label: ['ИПР', 'IPR'],
    icon: 'ipr',
    cluster: 'work',
    visible: anyModule('ipr'),
    screen: IprScreen,
    inputs: (ws) => ({
      cfg: ws.cfg,
      registrySubjectId: ws.selectedSubjectId,
      onRegistrySubjectSelect: ws.selectSubject,
      onOpenRegistry: () => ws.navigate('registry'),
      terminalUserId: ws.terminalUserId,
    }),
  },
  {
    id: 'group_work',
    label: ['Групповая работа', 'Group Work'],
    icon: 'group',
    cluster: 'work',
    visible: anyModule('group_sessions'),
    screen: GroupWorkScreen,
    inputs: (ws) => ({ terminalUserId: ws.terminalUserId, cfg: ws.cfg }),
  },
  {
    id: 'safe_environment',
    label: ['Безопасная среда', 'Safe Environment'],
    icon: 'safety',
    cluster: 'work',
    visible: anyModule('safe_environment'),
    screen: SafeEnvironmentScreen,
    inputs: (ws) => ({ terminalUserId: ws.terminalUserId }),
  },
  {
    id: 'workload',
    label: ['Учет и выплаты', 'Accounting and Payments'],
    icon: 'workload',
    visible: (cfg) => cfg?.org_type === 'commercial',
    screen: WorkloadScreen,
    inputs: workloadInputs,
  },
  // The workload journals of the organisations that are not commercial (the
  // visit form writes their journal 4Б entries), under a label of their own.
  {
    id: 'workload_journals',
    label: ['Нагрузка', 'Workload'],
    icon: 'workload',
    visible: (cfg) => cfg?.org_type !== 'commercial',
    screen: WorkloadScreen,
    inputs: workloadInputs,
  },
  {
    id: 'analytical_report',
    label: ['Годовой отчет', 'Annual Report'],
    icon: 'analytical_report',
    screen: AnnualReportScreen,
    inputs: (ws) => ({ terminalUserId: ws.terminalUserId }),
  },
  {
    id: 'ai_consultant',
    label: ['ИИ-Помощник', 'AI Assistant'],
    icon: 'ai',
    cluster: 'ai',
    screen: AiAssistantScreen,
    inputs: (ws) => ({ terminalUserId: ws.terminalUserId, ...(ws.activeCaseId ? { caseId: ws.activeCaseId } : {}) }),
  },
  {
    id: 'academy',
    label: ['Академия', 'Academy'],
    icon: 'academy',
    cluster: 'ai',
    screen: AcademyScreen,
  },
  settingsRoute,
]);

export const managerRoutes = Object.freeze([
  {
    id: 'dashboard',
    label: ['Дашборд', 'Dashboard'],
    icon: 'dashboard',
    screen: ManagerDashboardScreen,
    inputs: (ws) => ({
      terminalUserId: ws.terminalUserId,
      orgDisplayName: ws.orgProfile?.display_name,
      territorial: ws.territorial,
      commercial: ws.cfg?.org_type === 'commercial',
    }),
  },
  settingsRoute,
]);

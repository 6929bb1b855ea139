// Navigation of the workspaces: which items a configuration shows, and how
// the rail groups them into its work and AI clusters.
import { uiText } from '../../common/edition.js';
import { isModuleOn } from '../../common/catalogue/modules.js';
import { onboardingSteps } from '../setup/setupRules.js';

const SPECIALIST_ITEMS = [
  ['dashboard', 'Дашборд', 'Dashboard', 'dashboard'],
  ['calendar', 'Календарь', 'Calendar', 'calendar'],
  ['registry', 'Реестр', 'Registry', 'registry'],
  ['case_workspace', 'Кейсы', 'Cases', 'cases', 'work'],
  ['consultations', 'Консультации', 'Consultations', 'consultations', 'work'],
  ['ipr', 'ИПР', 'IPR', 'ipr', 'work'],
  ['group_work', 'Групповая работа', 'Group Work', 'group', 'work'],
  ['safe_environment', 'Безопасная среда', 'Safe Environment', 'safety', 'work'],
  ['workload', 'Учет и выплаты', 'Accounting and Payments', 'workload'],
  ['analytical_report', 'Годовой отчет', 'Annual Report', 'analytical_report'],
  ['ai_consultant', 'ИИ-Помощник', 'AI Assistant', 'ai', 'ai'],
  ['academy', 'Академия', 'Academy', 'academy', 'ai'],
];

export const navModuleRequirements = Object.freeze({
  calendar: ['consultation_journal', 'reception_journal'],
  registry: ['ipr', 'reception_journal'],
  consultations: ['consultation_journal', 'reception_journal'],
  ipr: 'ipr',
  group_work: 'group_sessions',
  safe_environment: 'safe_environment',
});

function item([id, ru, en, icon, cluster]) {
  const out = { id, label: uiText(ru, en), icon };
  if (cluster === 'work') out.highlightCluster = true;
  if (cluster === 'ai') out.aiCluster = true;
  return out;
}

const SETTINGS = ['settings', 'Настройки', 'Settings', 'settings'];

export function specialistNav(config) {
  const items = [];
  for (const row of SPECIALIST_ITEMS) {
    const id = row[0];
    if (id === 'workload' && config?.org_type !== 'commercial') continue;
    const need = navModuleRequirements[id];
    if (need !== undefined) {
      const list = Array.isArray(need) ? need : [need];
      if (!list.some((m) => isModuleOn(config, m))) continue;
    }
    items.push(item(row));
  }
  items.push(item(SETTINGS));
  return items;
}

export function managerNav() {
  return [item(['dashboard', 'Дашборд', 'Dashboard', 'dashboard']), item(SETTINGS)];
}

// Blocks of the rail: {kind: 'item'|'work'|'ai', items}.
export function railBlocks(items) {
  const blocks = [];
  let work = [];
  let ai = [];
  const closeWork = () => {
    if (work.length) blocks.push({ kind: 'work', items: work });
    work = [];
  };
  const closeAi = () => {
    if (ai.length) blocks.push({ kind: 'ai', items: ai });
    ai = [];
  };
  for (const it of items) {
    if (it.highlightCluster) work.push(it);
    else if (it.aiCluster) {
      closeWork();
      ai.push(it);
    } else {
      closeWork();
      closeAi();
      blocks.push({ kind: 'item', items: [it] });
    }
  }
  closeWork();
  closeAi();
  return blocks;
}

export function visibleSection(section, items) {
  return items.some((i) => i.id === section) ? section : 'dashboard';
}

export const SETTINGS_LABELS = Object.freeze({
  org: 'Тип организации',
  profile: 'Профиль',
  federation: 'Сеть',
  organization: 'Организация',
  modules: 'Модули',
  site_widgets: 'Сайт',
  feedback: 'Обратная связь',
  research_contribution: 'Вклад в науку',
  updates: 'Обновления',
  inbox: 'Заявки',
});

export const PANEL_SECTIONS = ['feedback', 'research_contribution', 'updates', 'inbox'];

export function settingsSections(workspacePreset, territorialManager) {
  const steps = onboardingSteps(workspacePreset, { territorialManager, includeAdvancedOrganization: true });
  return [...steps, 'feedback', 'research_contribution', 'updates'];
}

// Navigation of the workspaces: which items a configuration shows, how the
// rail groups them into its work and AI clusters, and the settings' sections.
import { uiText } from '../../common/edition.js';
import { onboardingSteps } from '../setup/setupRules.js';

// The rail's items for a configuration: the visible rows of a route table
// (see routes.jsx), in table order, each with its caption in the edition's
// language and its cluster flag.
export function navItems(routes, config) {
  const items = [];
  for (const route of routes) {
    if (route.visible && !route.visible(config)) continue;
    const out = { id: route.id, label: uiText(route.label[0], route.label[1]), icon: route.icon };
    if (route.cluster === 'work') out.highlightCluster = true;
    if (route.cluster === 'ai') out.aiCluster = true;
    items.push(out);
  }
  return items;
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

// The settings' sections in order: the setup steps, the inbox panel's
// section when the workspace preloads the inbox module (`inbox`), then
// feedback, research contribution and updates.
export function settingsSections(workspacePreset, territorialManager, { inbox = false } = {}) {
  const steps = onboardingSteps(workspacePreset, { territorialManager, includeAdvancedOrganization: true });
  return [...steps, ...(inbox ? ['inbox'] : []), 'feedback', 'research_contribution', 'updates'];
}

// Where a screen asks to go: a section id, or "settings/" and a section of
// the settings, which opens the settings on that section.
export function navigationTarget(target) {
  const [section, settingsSection = null] = String(target ?? '').split('/');
  return { section, settingsSection };
}

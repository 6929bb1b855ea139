// Which feature modules a workspace preloads.
import { effectivePreset, isModuleOn } from '../../common/catalogue/modules.js';

export const PRELOAD_STORAGE_KEY = 'terminal_modules_preloaded';

export function preloadPlan(config) {
  if (effectivePreset(config) === 'educator_lite') return ['ai_workspace'];
  const on = (id) => isModuleOn(config, id);
  const ids = [];
  if (on('reporting_panel')) ids.push('reporting_panel');
  if (config?.mode === 'manager') {
    ids.push('inbox', 'rollup', 'manager_admin');
    return ids;
  }
  if (on('reception_journal') || on('embed_client_widget')) ids.push('inbox');
  for (const id of ['reception_journal', 'consultation_journal', 'ipr', 'consumer_app_link']) {
    if (on(id)) ids.push(id);
  }
  ids.push('document_upload', 'ai_workspace');
  return ids;
}

export async function preloadModules(config, loaders, storage = globalThis.localStorage, now = Date.now) {
  const ids = preloadPlan(config);
  await Promise.allSettled(ids.map((id) => (loaders[id] ? loaders[id]() : Promise.reject(new Error(`unknown module ${id}`)))));
  try {
    storage.setItem(PRELOAD_STORAGE_KEY, JSON.stringify({ at: now(), ids }));
  } catch {
    // a full or missing storage only loses the note
  }
  return ids;
}

// What the page benchmarks share: the e2e server (the real dispatcher over
// the loopback bridge) on a fresh data folder, a command caller over its
// bridge, Debian's Chromium, and a page with the bridge shim.
import fs from 'node:fs/promises';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { root } from './pageBench.mjs';

// The server, its command caller and the median are the ones every page benchmark uses.
export { buildDir, invoker, median, root, startServer } from './pageBench.mjs';

// A profile with a finished set-up (a school psychologist, Russian edition),
// unlocked; modules are the enabled_modules of its configuration.
export async function setUpProfile(invoke, password, modules = { reception_journal: true, consultation_journal: true }) {
  const profile = await invoke('db_create_profile', { displayName: 'Бенчмарк' });
  await invoke('db_unlock_profile', { profileSlug: profile.slug, password });
  await invoke('installation_save_meta', {
    input: { country: 'RU', region: 'Москва', municipality: 'Москва', settlement: 'Москва', lat: 55.75, lng: 37.62, organization_type: 'school', organization_label: 'Школа', telemetry_consent: false },
  });
  await invoke('db_save_org_profile', { payload: { display_name: 'Школа', isced_level: 2, org_kind: 'combined_school', org_sphere: 'education_system', education_org_type: 'lower_secondary' } });
  await invoke('db_save_specialist_profile', { payload: { display_name: 'Бенчмарк', role_text: 'Психолог', weekly_contract_minutes: 100, rate_type: 'fixed', rate_value: 0 } });
  await invoke('terminal_save_config', {
    input: {
      edition: 'ru', mode: 'specialist', workspace_preset: 'specialist', org_type: 'education', manager_scope: null, job_title: 'Психолог',
      child_invite_code: 'CHILD-AB12CD34EF', parent_invite_code: null, parent_invite_in: null, child_invite_in: null, consumer_app: null,
      enabled_modules: modules, registry_enabled: false,
    },
  });
  return profile;
}

export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.KOVREL_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run'],
  });
}

// A page in a fresh context whose command bridge is the server's.
export async function newBridgedPage(browser) {
  const context = await browser.newContext({ viewport: { width: 1180, height: 760 } });
  await context.addInitScript({ content: await fs.readFile(path.join(root, 'tests/e2e/bridge-shim.js'), 'utf8') });
  return { context, page: await context.newPage() };
}

export async function writeResults(name, results) {
  const out = path.join(root, 'test-results', 'bench');
  await fs.mkdir(out, { recursive: true });
  await fs.writeFile(path.join(out, name), JSON.stringify(results, null, 2));
}

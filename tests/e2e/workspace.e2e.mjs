// The specialist workspace against the real back end: the rail follows the
// configuration, the two window events switch the view, and the active case
// set by one screen reaches the others through the workspace value.
import assert from 'node:assert/strict';

const PASSWORD = 'пароль-рабочего-места';

async function completeSpecialist(invoke, enabledModules) {
  const profile = await invoke('db_create_profile', { displayName: 'Сидорова Анна' });
  await invoke('db_unlock_profile', { profileSlug: profile.slug, password: PASSWORD });
  await invoke('installation_save_meta', {
    input: {
      country: 'RU', region: 'Москва', municipality: 'Москва', settlement: 'Москва', lat: 55.75, lng: 37.62,
      organization_type: 'school', organization_label: 'Школа №12', telemetry_consent: false,
    },
  });
  await invoke('db_save_org_profile', {
    payload: { display_name: 'Школа №12', isced_level: 2, org_kind: 'combined_school', org_sphere: 'education_system', education_org_type: 'lower_secondary' },
  });
  await invoke('db_save_specialist_profile', {
    payload: { display_name: 'Анна Сидорова', role_text: 'Педагог-психолог', weekly_contract_minutes: 360, rate_type: 'fixed', rate_value: 0 },
  });
  await invoke('terminal_save_config', {
    input: {
      edition: 'intl', mode: 'specialist', workspace_preset: 'specialist', org_type: 'education', manager_scope: null,
      job_title: 'Педагог-психолог', child_invite_code: 'CHILD-WS12WS12', parent_invite_code: null, parent_invite_in: null,
      child_invite_in: null, consumer_app: null, enabled_modules: enabledModules, registry_enabled: false,
    },
  });
}

const heading = (page) => page.locator('.workspace-main h2').first().innerText();
const active = (page) => page.locator('.workspace-nav-item.active .workspace-nav-label').innerText();
const fire = (page, type, detail) =>
  page.evaluate(([t, d]) => window.dispatchEvent(new CustomEvent(t, d === null ? undefined : { detail: d })), [type, detail]);

export async function eventsAndTheActiveCaseMoveThroughTheWorkspace({ page, baseURL, invoke, screenshot }) {
  await completeSpecialist(invoke, { consultation_journal: true, reception_journal: false, ipr: false, group_sessions: false });
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  const rail = await page.locator('.workspace-nav-label').allInnerTexts();
  assert.deepEqual(rail.filter((l) => ['Calendar', 'Registry', 'Consultations', 'IPR', 'Group Work'].includes(l)), ['Calendar', 'Consultations']);
  assert.equal(await heading(page), 'Dashboard');

  // A blank case id changes nothing; a real one opens the consultations on it.
  await fire(page, 'terminal:open-consultation-case', { caseId: '   ' });
  await page.waitForTimeout(100);
  assert.equal(await active(page), 'Dashboard');
  await fire(page, 'terminal:open-consultation-case', { caseId: ' case-42 ' });
  await page.locator('.workspace-main h2', { hasText: 'Consultations' }).waitFor();
  assert.equal(await active(page), 'Consultations');

  // The active case stays when the section changes.
  await page.getByRole('button', { name: 'AI Assistant' }).click();
  await page.getByText('Case context: case-42').waitFor();

  // The feedback request opens the settings on the feedback section.
  await fire(page, 'terminal:open-feedback', null);
  await page.locator('.support-feedback-section h3', { hasText: 'Обратная связь' }).waitFor();
  assert.equal(await active(page), 'Settings');
  await screenshot('workspace-feedback');
}

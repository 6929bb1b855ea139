// The specialist workspace against the real back end: the rail follows the
// configuration, the two window events switch the view, and the active case
// set by one screen reaches the others through the workspace value.
import assert from 'node:assert/strict';
import { completeSpecialistSetup } from './fixtures.mjs';

const PASSWORD = 'пароль-рабочего-места';

const heading = (page) => page.locator('.workspace-main h2').first().innerText();
const active = (page) => page.locator('.workspace-nav-item.active .workspace-nav-label').innerText();
const fire = (page, type, detail) =>
  page.evaluate(([t, d]) => window.dispatchEvent(new CustomEvent(t, d === null ? undefined : { detail: d })), [type, detail]);

export async function eventsAndTheActiveCaseMoveThroughTheWorkspace({ page, baseURL, invoke, screenshot }) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { enabled_modules: { consultation_journal: true, reception_journal: false, ipr: false, group_sessions: false } },
  });
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  const rail = await page.locator('.workspace-nav-label').allInnerTexts();
  assert.deepEqual(
    rail.filter((l) => ['Calendar', 'Registry', 'Consultations', 'IPR', 'Group Work'].includes(l)),
    ['Calendar', 'Consultations'],
  );
  assert.equal(await heading(page), 'Specialist Dashboard');

  // A blank case id changes nothing; a real one opens the consultations on it.
  await fire(page, 'terminal:open-consultation-case', { caseId: '   ' });
  await page.waitForTimeout(100);
  assert.equal(await active(page), 'Dashboard');
  await fire(page, 'terminal:open-consultation-case', { caseId: ' case-42 ' });
  await page.locator('.consultation-case').getByRole('button', { name: '← Back to list' }).waitFor();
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

// On a window lower than the rail, the settings at the rail's foot stay in
// view while a long screen (the dashboard) scrolls, at the top and at the end.
export async function theRailKeepsItsSettingsInViewOnALongScreen({ page, baseURL, invoke, screenshot }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD });
  await page.setViewportSize({ width: 1180, height: 700 });
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('.dashboard-tile').first().waitFor();
  const settings = page.locator('.workspace-nav-item--settings');
  const place = () =>
    settings.evaluate((el) => {
      const r = el.getBoundingClientRect();
      return { inView: r.top >= 0 && r.bottom <= window.innerHeight, scrolls: document.documentElement.scrollHeight > window.innerHeight };
    });
  assert.deepEqual(await place(), { inView: true, scrolls: true });
  await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  assert.deepEqual(await place(), { inView: true, scrolls: true });
  await screenshot('rail-at-the-end');
}

// An accessibility scan (axe-core) of the profile gate and of every screen of
// the navigation rail, in both editions, for a school psychologist with every
// module on, a commercial centre and a manager. Colour contrast is left out
// (the colours are the shell's own); every other rule must hold.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { completeSpecialistSetup } from './fixtures.mjs';
import { routeApiToFake } from './page-helpers.mjs';
import { startRemoteFake } from './remote-fake.mjs';

const require = createRequire(import.meta.url);
const AXE = require.resolve('axe-core/axe.min.js');
const PASSWORD = 'верный-пароль-2026';
const EDITIONS = ['ru', 'intl'];
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

// The violations on the page as it stands, one line per rule and place.
async function violations(page, where) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AXE });
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { rules: { 'color-contrast': { enabled: false } }, resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  return found.map((v) => `${where}: ${v.id} (${v.help}) at ${v.nodes.slice(0, 6).join(' | ')}`);
}

const settle = (page) => page.waitForLoadState('networkidle').then(() => page.waitForTimeout(150));

async function signIn(page, baseURL, edition) {
  await page.goto(`${baseURL}/?edition=${edition}`);
  await page.locator('.gate-form input[type=password]').first().fill(PASSWORD);
  await page.locator('.gate-form button[type=submit]').click();
  await page.locator('aside.workspace-sidebar').waitFor();
  await settle(page);
}

// Every rail item in turn, scanned once its screen has settled.
async function scanRail(page, edition) {
  const items = page.locator('aside.workspace-sidebar .workspace-nav-item');
  const count = await items.count();
  assert.ok(count > 1, 'the rail shows its items');
  const found = [];
  for (let i = 0; i < count; i += 1) {
    const item = items.nth(i);
    const label = (await item.textContent()).trim();
    await item.click();
    await settle(page);
    found.push(...(await violations(page, `${edition} ${label}`)));
  }
  return found;
}

async function scanWorkspaces(page, baseURL) {
  const found = [];
  await routeApiToFake(page, remote);
  for (const edition of EDITIONS) {
    await signIn(page, baseURL, edition);
    found.push(...(await scanRail(page, edition)));
  }
  return found;
}

export async function theGateHasNoAccessibilityViolations({ page, baseURL, invoke }) {
  const found = [];
  for (const edition of EDITIONS) {
    await page.goto(`${baseURL}/?edition=${edition}`);
    await page.locator('.profile-create-form').waitFor();
    await settle(page);
    found.push(...(await violations(page, `${edition} first-run gate`)));
  }
  await page.getByLabel('Создайте ваш профиль (ФИО специалиста)').fill('Петрова Ольга');
  await page.getByRole('button', { name: 'Создать профиль' }).click();
  for (const edition of EDITIONS) {
    await page.goto(`${baseURL}/?edition=${edition}`);
    await page.getByLabel('Повторите пароль').waitFor();
    await settle(page);
    found.push(...(await violations(page, `${edition} new password gate`)));
  }
  await invoke('db_delete_profile', { profileSlug: (await invoke('db_list_profiles'))[0].slug });
  await completeSpecialistSetup(invoke, { password: PASSWORD });
  for (const edition of EDITIONS) {
    await page.goto(`${baseURL}/?edition=${edition}`);
    await page.locator('.gate-form input[type=password]').first().waitFor();
    await settle(page);
    found.push(...(await violations(page, `${edition} password gate`)));
  }
  assert.deepEqual(found, []);
}

export async function everyRailScreenOfASchoolPsychologistWithEveryModule({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: {
      registry_enabled: true,
      enabled_modules: { reception_journal: true, consultation_journal: true, ipr: true, group_sessions: true, safe_environment: true },
    },
  });
  const found = await scanWorkspaces(page, baseURL);
  // Two forms behind the rail screens: a new registry entry and a new group plan.
  const rail = page.locator('aside.workspace-sidebar');
  await rail.getByRole('button', { name: 'Registry' }).click();
  await page.getByRole('button', { name: 'Add to Registry' }).first().click();
  await settle(page);
  found.push(...(await violations(page, 'intl new registry entry')));
  await rail.getByRole('button', { name: 'Group Work' }).click();
  await page.getByRole('button', { name: 'Create plan' }).first().click();
  await settle(page);
  found.push(...(await violations(page, 'intl new group plan')));
  assert.deepEqual(found, []);
}
everyRailScreenOfASchoolPsychologistWithEveryModule.timeoutMs = 180_000;

export async function everyRailScreenOfACommercialCentre({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { org_type: 'commercial' } });
  assert.deepEqual(await scanWorkspaces(page, baseURL), []);
}
everyRailScreenOfACommercialCentre.timeoutMs = 180_000;

export async function everyRailScreenOfAManager({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: {
      mode: 'manager',
      workspace_preset: 'manager',
      manager_scope: 'territorial',
      parent_invite_code: 'PARENT-AB12CD34EF',
      enabled_modules: { embed_client_widget: true },
    },
  });
  assert.deepEqual(await scanWorkspaces(page, baseURL), []);
}
everyRailScreenOfAManager.timeoutMs = 120_000;

// Views one step below the rail: a pseudonym's consultation case with its
// mode tabs, visit strip and reception card, and its expertise tab.
export async function theConsultationCaseViewHasNoAccessibilityViolations({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  await routeApiToFake(page, remote);
  const found = [];
  for (const edition of EDITIONS) {
    await signIn(page, baseURL, edition);
    await page.locator('aside.workspace-sidebar .workspace-nav-item', { hasText: edition === 'ru' ? 'Консультации' : 'Consultations' }).click();
    const ack = page.locator('.consultation-clients > .check-row input');
    if (!(await ack.isChecked())) await ack.check();
    await page.locator('.consultation-quick-start input').fill(`7А ${edition}`);
    await page.locator('.consultation-quick-start button[type=submit]').click();
    await page.getByRole('heading', { name: `7А ${edition}` }).waitFor();
    await settle(page);
    found.push(...(await violations(page, `${edition} consultation case`)));
    await page.getByRole('tab').nth(1).click();
    await settle(page);
    found.push(...(await violations(page, `${edition} consultation expertise`)));
  }
  assert.deepEqual(found, []);
}
theConsultationCaseViewHasNoAccessibilityViolations.timeoutMs = 120_000;

const focused = (page) =>
  page.evaluate(() => document.activeElement?.textContent?.trim() || document.activeElement?.getAttribute('aria-label') || document.activeElement?.tagName);
const focusInside = (page, selector) => page.evaluate((s) => Boolean(document.activeElement?.closest(s)), selector);

// The slot window and the supervision token window by keyboard: the focus
// moves in, Tab and Shift+Tab go round inside, Escape closes, and the focus
// is back on the button that opened the window.
// The pupils the new-case form of the modal check names.
const PUPILS = { names: ['Василиса Журавлёва', 'Тимофей Горбунов'] };

export async function modalWindowsKeepTheFocusAndGiveItBack({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PUPILS);
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL, 'ru');
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Календарь' }).click();
  const opener = page.getByRole('button', { name: '+ Запись' });
  await opener.focus();
  await page.keyboard.press('Enter');
  const window = page.getByRole('dialog', { name: 'Запланировать новый сеанс' });
  await window.waitFor();
  assert.equal(await focusInside(page, 'dialog'), true, 'the focus moved into the window');
  assert.deepEqual(await violations(page, 'slot window'), []);
  const controls = await window.locator('button:not([disabled]), input, select, textarea').count();
  for (let i = 0; i < controls + 2; i += 1) {
    await page.keyboard.press('Tab');
    assert.equal(await focusInside(page, 'dialog'), true, `Tab ${i + 1} stays inside`);
  }
  for (let i = 0; i < 3; i += 1) {
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusInside(page, 'dialog'), true, `Shift+Tab ${i + 1} stays inside`);
  }
  await page.keyboard.press('Escape');
  await window.waitFor({ state: 'detached' });
  assert.equal(await focused(page), '+ Запись');

  // The case view's token window (the clipboard refuses, so the token shows).
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Кейсы' }).click();
  await page.getByRole('button', { name: '+ Новый кейс' }).click();
  await page.getByLabel('Название дела').fill('Конфликт в 7Б');
  await page.getByRole('button', { name: /Конфликт \/ буллинг/ }).click();
  await page.getByLabel('ФИО / имя').nth(0).fill('Василиса Журавлёва');
  await page.getByLabel('ФИО / имя').nth(1).fill('Тимофей Горбунов');
  await page.getByRole('button', { name: 'Создать дело' }).click();
  await page.getByRole('heading', { name: 'Конфликт в 7Б' }).waitFor();
  await settle(page);
  assert.deepEqual(await violations(page, 'case view'), []);
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied.'));
  });
  const share = page.getByRole('button', { name: /Поделиться \(Супервизия\)/ });
  await share.focus();
  await page.keyboard.press('Enter');
  const token = page.getByRole('dialog', { name: 'Токен для супервизии' });
  await token.waitFor();
  assert.equal(await focusInside(page, 'dialog'), true);
  assert.deepEqual(await violations(page, 'token window'), []);
  for (let i = 0; i < 5; i += 1) {
    await page.keyboard.press('Tab');
    assert.equal(await focusInside(page, 'dialog'), true);
  }
  await page.keyboard.press('Escape');
  await token.waitFor({ state: 'detached' });
  assert.match(await focused(page), /Поделиться \(Супервизия\)/);

  // A slow read while the token is made: the share button, disabled for the
  // while, loses the focus, and the window still gives it back to the button.
  let slow = true;
  await page.route('**/__invoke', async (route) => {
    if (slow && route.request().postDataJSON()?.cmd === 'db_list_case_aliases_local') await new Promise((r) => setTimeout(r, 800));
    await route.continue();
  });
  await share.focus();
  await page.keyboard.press('Enter');
  await token.waitFor();
  slow = false;
  await page.keyboard.press('Escape');
  await token.waitFor({ state: 'detached' });
  assert.equal(await share.evaluate((b) => b === document.activeElement), true, 'the focus after a slow token');
}

// A tab row by keyboard: Right and Left move round the row and choose, Home
// and End go to the ends; the chosen tab is the only one in the Tab order
// and its panel is labelled by it.
export async function tabRowsAnswerTheArrowKeys({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru' } });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL, 'ru');
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'ИИ-Помощник' }).click();
  const row = page.getByRole('tablist', { name: 'Режим консультанта' });
  const tabs = row.getByRole('tab');
  const names = await tabs.evaluateAll((list) => list.map((t) => t.querySelector('.ai-tab-label').textContent));
  assert.ok(names.length >= 3);
  const chosen = () => row.locator('[role=tab][aria-selected=true] .ai-tab-label').textContent();
  await tabs.first().focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await chosen(), names[1]);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-selected')), 'true');
  await page.keyboard.press('End');
  assert.equal(await chosen(), names.at(-1));
  await page.keyboard.press('ArrowRight');
  assert.equal(await chosen(), names[0]);
  await page.keyboard.press('ArrowLeft');
  assert.equal(await chosen(), names.at(-1));
  await page.keyboard.press('Home');
  assert.equal(await chosen(), names[0]);
  assert.deepEqual(
    await tabs.evaluateAll((list) => list.map((t) => t.tabIndex)),
    names.map((_, i) => (i === 0 ? 0 : -1)),
  );
  const panel = page.getByRole('tabpanel');
  const labelledBy = await panel.getAttribute('aria-labelledby');
  assert.equal(await page.locator(`[id="${labelledBy}"] .ai-tab-label`).textContent(), names[0]);
}

theGateHasNoAccessibilityViolations.contextOptions = { bypassCSP: true };
modalWindowsKeepTheFocusAndGiveItBack.contextOptions = { bypassCSP: true };
theConsultationCaseViewHasNoAccessibilityViolations.contextOptions = { bypassCSP: true };
everyRailScreenOfASchoolPsychologistWithEveryModule.contextOptions = { bypassCSP: true };
everyRailScreenOfACommercialCentre.contextOptions = { bypassCSP: true };
everyRailScreenOfAManager.contextOptions = { bypassCSP: true };

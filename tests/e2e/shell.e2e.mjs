// The page's shell against the real back end: the first run of a school
// psychologist from a new profile to the workspace and back through the
// gate, and the settings' save and its failures. The page is built with its
// remote addresses pointed at a loopback fake of the outside services.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { buildPageFor, startRemoteFake } from './remote-fake.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const PASSWORD = 'верный-пароль-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
  return { distDir: buildPageFor(remote.base, 'e2e-page') };
}

export async function e2eTeardown() {
  await remote?.stop();
}

const timings = [];
async function note(name, ms) {
  timings.push({ name, ms: Math.round(ms) });
  await fs.mkdir(path.join(root, 'test-results', 'e2e'), { recursive: true });
  await fs.writeFile(path.join(root, 'test-results', 'e2e', 'timings.json'), JSON.stringify(timings, null, 2));
}

async function next(page) {
  await page.getByRole('button', { name: 'Далее' }).click();
}

async function unlockTimed(page, password) {
  await page.getByLabel('Пароль для входа').fill(password);
  const started = Date.now();
  await page.getByRole('button', { name: 'Войти' }).click();
  return started;
}

export async function firstRunOfASchoolPsychologist({ page, baseURL, screenshot, invoke }) {
  const launched = Date.now();
  await page.goto(`${baseURL}/`);
  await page.getByText('Создайте ваш профиль (ФИО специалиста)').waitFor();
  await screenshot('gate');

  await page.getByPlaceholder('Например: Иванова Ирина').fill('Иванова Ирина');
  await page.getByRole('button', { name: 'Создать профиль' }).click();
  await page.getByRole('heading', { name: 'Создайте пароль для входа' }).waitFor();
  await page.getByLabel('Пароль для входа').fill('короткий');
  await page.getByLabel('Повторите пароль').fill('короткий');
  await page.getByRole('button', { name: 'Создать и войти' }).click();
  await page.getByText('Пароль должен быть не короче 10 символов.').waitFor();
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByLabel('Повторите пароль').fill(PASSWORD);
  await page.getByRole('button', { name: 'Создать и войти' }).click();

  await page.getByRole('heading', { name: 'Первичная настройка' }).waitFor();
  await next(page);
  await page.getByText('Выберите тип организации.').waitFor();
  await page.getByText('Психологическая служба в системе образования').click();
  await next(page);
  await page.getByText('Психолог', { exact: true }).waitFor();
  await next(page);
  await page.getByLabel('Имя пользователя').fill('Анна Иванова');
  await page.getByLabel('Название организации').fill('ГБОУ Школа №7');
  await next(page);
  // The default place arrives from the (fake) reverse geocoder.
  await page.getByText('Выбрано:', { exact: false }).filter({ hasText: 'Казань' }).waitFor();
  await page.locator('.geo-map-canvas img.leaflet-tile-loaded').first().waitFor();
  await screenshot('wizard-map');
  await next(page);
  await page.getByText('Журнал индивидуального приёма').waitFor();
  await page.getByRole('button', { name: 'Открыть рабочее место' }).click();

  await page.locator('aside.workspace-sidebar').waitFor();
  await page.getByRole('heading', { name: 'Specialist Dashboard' }).waitFor();
  await screenshot('workspace');
  const nav = await page.locator('.workspace-nav-label').allInnerTexts();
  assert.deepEqual(nav, [
    'Dashboard',
    'Calendar',
    'Registry',
    'Cases',
    'Consultations',
    'IPR',
    'Group Work',
    'Safe Environment',
    'Workload',
    'Annual Report',
    'AI Assistant',
    'Academy',
    'Settings',
  ]);
  await note('first run, launch to workspace (with typing)', Date.now() - launched);

  const cfg = await invoke('terminal_get_config');
  assert.equal(cfg.mode, 'specialist');
  assert.match(cfg.child_invite_code, /^CHILD-[A-Z0-9]{10}$/);
  assert.equal(cfg.parent_invite_code, null);
  assert.equal(cfg.enabled_modules.consumer_app_link, false);
  const meta = await invoke('installation_get_meta');
  assert.equal(meta.settlement, 'Казань');
  assert.equal(meta.organization_label, 'ГБОУ Школа №7');
  assert.equal((await invoke('db_get_org_profile')).display_name, 'ГБОУ Школа №7');
  const specialist = await invoke('db_get_specialist_profile');
  assert.equal(specialist.display_name, 'Анна Иванова');
  assert.equal(specialist.weekly_contract_minutes, 2160);
  assert.ok(remote.requests.some((r) => r.path === '/api/terminal/nodes/register' && r.body.terminal_user_id === cfg.terminal_user_id));

  // Reopen: the same profile, now with its password.
  const reopened = Date.now();
  await page.reload();
  await page.getByRole('heading', { name: 'Вход в систему' }).waitFor();
  await note('reopen, page load to the gate ready for the password', Date.now() - reopened);
  await unlockTimed(page, 'неверный-пароль');
  await page.getByText('Неверный мастер-пароль.').waitFor();
  assert.equal(await page.getByLabel('Пароль для входа').inputValue(), 'неверный-пароль');
  const unlockStarted = await unlockTimed(page, PASSWORD);
  await page
    .getByRole('button', { name: 'Открываем…' })
    .waitFor({ state: 'detached' })
    .catch(() => {});
  const unlocked = Date.now();
  await page.locator('aside.workspace-sidebar').waitFor();
  await note('reopen, unlock answered to workspace shown', Date.now() - unlocked);
  await note('reopen, password submitted to unlock answered (key derivation)', unlocked - unlockStarted);
  await note('reopen, page load to workspace (with typing)', Date.now() - reopened);
  assert.equal(await page.getByRole('heading', { name: 'Первичная настройка' }).count(), 0);
}

// The wizard by keyboard: Enter on a focused button presses it ("Далее",
// "Назад"), Enter in a text field never moves between steps, a choice card
// is taken with Space.
export async function theWizardByKeyboard({ page, baseURL, screenshot }) {
  await page.goto(`${baseURL}/`);
  await page.getByPlaceholder('Например: Иванова Ирина').fill('Иванова Ирина');
  await page.getByRole('button', { name: 'Создать профиль' }).click();
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByLabel('Повторите пароль').fill(PASSWORD);
  await page.getByLabel('Повторите пароль').press('Enter');
  await page.getByRole('heading', { name: 'Первичная настройка' }).waitFor();
  // The steps show once the wizard's stored records are read.
  const counter = page.locator('.unified-wizard > p.muted');
  const nextButton = page.getByRole('button', { name: 'Далее' });
  await nextButton.waitFor();
  assert.equal(await counter.textContent(), 'Шаг 1 из 5');

  await nextButton.focus();
  await page.keyboard.press('Enter');
  await page.getByText('Выберите тип организации.').waitFor();
  await page.getByRole('radio', { name: /Психологическая служба в системе образования/ }).focus();
  await page.keyboard.press('Space');
  await nextButton.focus();
  await page.keyboard.press('Enter');
  await until('the role step', async () => (await counter.textContent()) === 'Шаг 2 из 5');
  await page.keyboard.press('Enter');
  await until('the federation step', async () => (await counter.textContent()) === 'Шаг 3 из 5');

  const userName = page.getByLabel('Имя пользователя');
  await userName.focus();
  await page.keyboard.type('Анна Иванова');
  await page.keyboard.press('Enter');
  await page.getByLabel('Название организации').focus();
  await page.keyboard.type('ГБОУ Школа №7');
  await page.keyboard.press('Enter');
  await page.waitForTimeout(200);
  assert.equal(await counter.textContent(), 'Шаг 3 из 5', 'Enter in a text field stays on the step');
  assert.equal(await userName.inputValue(), 'Анна Иванова');
  await screenshot('wizard-keyboard');

  await nextButton.focus();
  await page.keyboard.press('Enter');
  await until('the place step', async () => (await counter.textContent()) === 'Шаг 4 из 5');
  await page.getByRole('button', { name: 'Назад' }).focus();
  await page.keyboard.press('Enter');
  await until('back on the federation step', async () => (await counter.textContent()) === 'Шаг 3 из 5');
  assert.equal(await userName.inputValue(), 'Анна Иванова');
}

// A profile set up through the commands, as the wizard would have done.
const setUpProfile = (invoke) => completeSpecialistSetup(invoke, { password: PASSWORD });

async function openSettings(page, baseURL) {
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  const clicked = Date.now();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('navigation', { name: 'Разделы настроек' }).waitFor();
  return Date.now() - clicked;
}

export async function settingsSaveAndItsFailures({ page, baseURL, invoke, dataDir, screenshot }) {
  await setUpProfile(invoke);
  await note('settings click to sections shown', await openSettings(page, baseURL));
  await screenshot('settings');
  await page.getByRole('button', { name: 'Организация' }).click();
  await page.getByLabel('Job Title').fill('Психолог службы');
  await page.getByRole('button', { name: 'Сохранить' }).click();
  await page.getByRole('button', { name: 'Сохранить' }).waitFor();
  for (let i = 0; i < 50 && (await invoke('terminal_get_config')).job_title !== 'Психолог службы'; i += 1) {
    await page.waitForTimeout(100);
  }
  assert.equal((await invoke('terminal_get_config')).job_title, 'Психолог службы');
  // The weekly minutes were not edited, so they stay exact (100, not 102).
  assert.equal((await invoke('db_get_specialist_profile')).weekly_contract_minutes, 100);

  // A name over the back end's byte limit is refused by the page, before anything is written.
  await page.getByLabel('Organization name (for reports)').fill('Ш'.repeat(81));
  await page.getByRole('button', { name: 'Сохранить' }).click();
  await page.getByText('Поле «Название организации» слишком длинное: не более 160 байт', { exact: false }).waitFor();
  assert.equal((await invoke('installation_get_meta')).organization_label, 'Школа №3');
  await screenshot('failing-save');

  // A settings screen that could not read the records never saves defaults.
  const configFile = path.join(dataDir, 'school.kovrel.terminal', 'terminal_config.json');
  const stored = await fs.readFile(configFile, 'utf8');
  await fs.writeFile(configFile, '{ broken');
  await page.getByRole('button', { name: 'Dashboard' }).click();
  await page.getByRole('button', { name: 'Settings' }).click();
  await page.getByText('Не удалось загрузить настройки: cannot parse terminal config:', { exact: false }).waitFor();
  // Nor shows the defaults as fields to type into.
  assert.equal(await page.getByRole('button', { name: 'Сохранить' }).count(), 0);
  assert.equal(await page.locator('.terminal-settings-content').locator('input, textarea, select').count(), 0);
  await fs.writeFile(configFile, stored);
  await page.getByRole('button', { name: 'Загрузить настройки снова' }).click();
  await page.getByRole('navigation', { name: 'Разделы настроек' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Сохранить' }).isDisabled(), false);
}

// A new profile whose first unlock is done, so the page opens on its password.
async function unlockToWizard(page, baseURL, invoke) {
  const profile = await invoke('db_create_profile', { displayName: 'Сидорова Мария' });
  await invoke('db_unlock_profile', { profileSlug: profile.slug, password: PASSWORD });
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.getByRole('heading', { name: 'Первичная настройка' }).waitFor();
}

const COMMERCIAL = 'Коммерческий психологический центр';
const LONG_SCHOOL = 'МБОУ «Средняя общеобразовательная школа № 5 с углублённым изучением отдельных предметов»';

async function assertCommercialOrgStored(invoke) {
  const org = await invoke('db_get_org_profile');
  assert.equal(org.org_sphere, 'other');
  assert.equal(org.org_sphere_other, COMMERCIAL);
  assert.equal((await invoke('terminal_get_config')).org_type, 'commercial');
}

export async function commercialPsychologistFinishesSetUp({ page, baseURL, invoke, screenshot }) {
  await unlockToWizard(page, baseURL, invoke);
  await page.getByText(COMMERCIAL).click();
  await next(page);
  await next(page);
  await page.getByLabel('Имя пользователя').fill('Мария Сидорова');
  // A name over the back end's byte limit is refused on the step where it is typed...
  await page.getByLabel('Название организации').fill(LONG_SCHOOL);
  await next(page);
  const tooLong = page.getByText('Поле «Название организации» слишком длинное: не более 160 байт', { exact: false });
  await tooLong.waitFor();
  // ...and a finish reached through the step bar writes nothing and leads back to that step.
  await page.getByRole('button', { name: 'Модули' }).click();
  await page.getByRole('button', { name: 'Открыть рабочее место' }).click();
  await tooLong.waitFor();
  await page.getByLabel('Имя пользователя').waitFor();
  assert.equal(await invoke('installation_get_meta'), null);
  await tooLong.scrollIntoViewIfNeeded();
  await screenshot('commercial-psychologist-limit');

  await page.getByLabel('Название организации').fill('Центр «Синхронизация»');
  await next(page);
  await page.getByRole('button', { name: 'Открыть рабочее место' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  await screenshot('commercial-psychologist-workspace');
  await assertCommercialOrgStored(invoke);
  assert.equal((await invoke('terminal_get_config')).mode, 'specialist');
  assert.equal((await invoke('installation_get_meta')).settlement, 'Казань');
}

export async function commercialDirectorFinishesSetUp({ page, baseURL, invoke, screenshot }) {
  // The wizard's stored records answer late: a type chosen as soon as the
  // wizard shows must not be undone by their arrival.
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd === 'db_get_org_profile') await new Promise((r) => setTimeout(r, 1500));
    await route.continue();
  });
  await unlockToWizard(page, baseURL, invoke);
  await page.getByText(COMMERCIAL).click();
  await next(page);
  await page.getByText('Руководитель', { exact: true }).click();
  await next(page);
  await page.getByLabel('Имя пользователя').fill('Олег Петров');
  await page.getByLabel('Название организации').fill('Центр «Синхронизация»');
  await next(page);
  await page.getByRole('button', { name: 'Открыть рабочее место' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  await screenshot('commercial-director-workspace');
  await assertCommercialOrgStored(invoke);
  const cfg = await invoke('terminal_get_config');
  assert.deepEqual([cfg.mode, cfg.manager_scope], ['manager', 'institution']);
  assert.match((await invoke('site_portal_get')).center_id, /^tsentr-sinhronizatsiya/);
}

// A territorial administrator switches the organisation type in the settings:
// the role stays, and the commercial sphere is stored.
export async function settingsSwitchToCommercial({ page, baseURL, invoke, screenshot }) {
  await setUpProfile(invoke);
  const cfg = await invoke('terminal_get_config');
  await invoke('terminal_save_config', {
    input: {
      ...Object.fromEntries(['edition', 'child_invite_code', 'enabled_modules', 'registry_enabled'].map((k) => [k, cfg[k]])),
      mode: 'manager',
      workspace_preset: 'manager',
      org_type: 'education',
      manager_scope: 'territorial',
      job_title: 'Координатор профилактики',
      parent_invite_code: 'PARENT-AB12CD',
      parent_invite_in: null,
      child_invite_in: null,
      consumer_app: null,
    },
  });
  await openSettings(page, baseURL);
  await page.getByRole('button', { name: 'Тип организации', exact: true }).click();
  await page.getByText(COMMERCIAL).click();
  await page.getByRole('button', { name: 'Профиль', exact: true }).click();
  await page.getByRole('radio', { name: /Орган управления/ }).waitFor();
  assert.equal(await page.getByRole('radio', { name: /Орган управления/ }).isChecked(), true);
  await page.getByRole('button', { name: 'Сохранить' }).click();
  for (let i = 0; i < 200 && (await invoke('terminal_get_config')).org_type !== 'commercial'; i += 1) {
    await page.waitForTimeout(100);
  }
  await page.getByRole('button', { name: 'Сохранить' }).waitFor();
  await screenshot('settings-switch-commercial');
  assert.equal(await page.locator('.terminal-settings-content p.error').count(), 0);
  await assertCommercialOrgStored(invoke);
  assert.equal((await invoke('terminal_get_config')).manager_scope, 'territorial');
}

// Holds the inbox port as another program would; when one already does, the
// port is taken all the same.
async function holdInboxPort() {
  const server = net.createServer();
  const held = await new Promise((resolve, reject) => {
    server.once('error', (e) => (e.code === 'EADDRINUSE' ? resolve(false) : reject(e)));
    server.listen(47831, '0.0.0.0', () => resolve(true));
  });
  return () => (held ? new Promise((r) => server.close(r)) : Promise.resolve());
}

export async function aTakenInboxPortIsShown({ page, baseURL, invoke, screenshot }) {
  const release = await holdInboxPort();
  try {
    await completeSpecialistSetup(invoke, { password: PASSWORD });
    await page.goto(`${baseURL}/`);
    await page.getByLabel('Пароль для входа').fill(PASSWORD);
    await page.getByRole('button', { name: 'Войти' }).click();
    await page.locator('aside.workspace-sidebar').waitFor();
    await page.getByText('The enquiry server is not running: port 47831 is taken by another program.', { exact: false }).waitFor();
    await screenshot('inbox-port-taken');
    assert.equal((await invoke('inbox_server_status')).running, false);
  } finally {
    await release();
  }
}

// A pasted manager's code: the wizard says what the save came to. Without
// the network the settings are stored and the code waits, with the error;
// "connected" is said only once the registration and attach went through.
export async function aPastedCodeSaysWhetherItConnected({ page, baseURL, invoke, screenshot }) {
  await unlockToWizard(page, baseURL, invoke);
  remote.script('/api/terminal/nodes/register', { status: 503, body: { ok: false, error: 'service unavailable' } });
  await page.getByText('Психологическая служба в системе образования').click();
  await next(page);
  await next(page);
  await page.getByLabel('Имя пользователя').fill('Мария Сидорова');
  await page.getByLabel('Название организации').fill('ГБОУ Школа №7');
  await page.getByLabel('Код руководителя (PARENT-…)').fill('PARENT-AB12CD34');
  await next(page);
  await page.getByText('Выбрано:', { exact: false }).filter({ hasText: 'Казань' }).waitFor();
  await next(page);
  await page.getByRole('button', { name: 'Открыть рабочее место' }).click();
  const outcome = page.locator('.network-outcome');
  await outcome.waitFor();
  const said = await outcome.innerText();
  assert.match(said, /^Настройки сохранены, код подключения записан, но подключение не выполнено: сеть не ответила \(.+\)\. Когда появится связь/);
  assert.ok(said.includes('service unavailable') || said.includes('503'), said);
  assert.doesNotMatch(said, /Подключён к руководителю/);
  assert.equal((await invoke('terminal_get_config')).parent_invite_in, 'PARENT-AB12CD34');
  await screenshot('wizard-code-waiting');
  await page.getByRole('button', { name: 'Открыть рабочее место' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();

  // With the network back, the settings' save connects and says so.
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Сохранить' }).click();
  await page.locator('.network-outcome', { hasText: 'Подключён к руководителю.' }).waitFor();

  // A later save that a check refuses says so alone: the connection of the
  // save before it is no longer told beside the refusal.
  await page.getByLabel('Имя пользователя').fill('');
  await page.getByRole('button', { name: 'Сохранить' }).click();
  await page.locator('.error', { hasText: 'Укажите имя пользователя.' }).waitFor();
  assert.equal(await page.locator('.network-outcome').count(), 0);
}

// Where the focus is at rest: the focused element's tag and text, or "BODY".
const focusAtRest = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return 'BODY';
    return `${a.tagName} ${(a.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 60)}`;
  });

// The page notes each time the focus has stayed on the body for half a
// second after having been somewhere (a keyboard user would have lost it).
const watchFocusDrops = (page) =>
  page.addInitScript(() => {
    window.__focusDrops = [];
    let wasSomewhere = false;
    let onBodySince = null;
    setInterval(() => {
      const a = document.activeElement;
      if (a && a !== document.body) {
        wasSomewhere = true;
        onBodySince = null;
      } else if (wasSomewhere) {
        onBodySince ??= Date.now();
        if (Date.now() - onBodySince >= 500) {
          window.__focusDrops.push(document.querySelector('.workspace-main h2, main h2')?.textContent ?? '?');
          wasSomewhere = false;
        }
      }
    }, 100);
  });

// A keyboard-only walk through the main screens: the focus is on the set-up's
// heading after "Создать и войти", on the workspace's first screen after
// "Открыть рабочее место", on each screen's heading after its rail item, on
// the case's after its row and on the list's after "← К списку";
// "Поделиться (Супервизия)" keeps it when the copy works; and it never
// stays on the page's body.
export async function aKeyboardWalkNeverDropsTheFocusToTheBody({ page, context, baseURL, invoke, declarePeople }) {
  declarePeople({ names: ['Иванова Ирина', 'Анна Иванова', 'Василиса Журавлёва'] });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL });
  await watchFocusDrops(page);
  const headingFocused = async (name) => {
    try {
      await until(`the focus on the heading «${name}»`, async () => (await focusAtRest(page)).match(/^H[12] (.*)$/)?.[1] === name);
    } catch (e) {
      throw new Error(`${e.message}; the focus is on ${await focusAtRest(page)}`, { cause: e });
    }
  };

  await page.goto(`${baseURL}/`);
  await page.getByPlaceholder('Например: Иванова Ирина').focus();
  await page.keyboard.type('Иванова Ирина');
  await page.keyboard.press('Enter');
  await page.getByLabel('Пароль для входа').waitFor();
  assert.match(await focusAtRest(page), /^INPUT/, 'the new password field has the focus');
  await page.keyboard.type(PASSWORD);
  await page.keyboard.press('Tab');
  await page.keyboard.type(PASSWORD);
  await page.keyboard.press('Enter');
  await headingFocused('Первичная настройка');
  // The case the walk opens at its end, stored before the workspace is there:
  // a write from outside the page is not one the page knows of, and the list
  // it has read ahead would not hold it.
  await invoke('db_insert_case', {
    caseId: 'walk-case',
    taxonomyPassportJson: '{"x_stage":"X2_Diag","y_level":"Y1_Normal","m_modality":[],"executor_role":"Психолог","org_scale":"Individual","topic_tags":[]}',
    notesSanitized: '',
    aliases: [{ alias_id: 'walk-1', role: 'student', role_no: 1, real_name: 'Василиса Журавлёва' }],
    caseArtifactsJson: JSON.stringify({ record_kind: 'situation', situation_title: 'Конфликт в 7Б', situation_kind: 'conflict_bullying' }),
  });

  const counter = page.locator('.unified-wizard > p.muted');
  const press = async (locator, key = 'Enter') => {
    await locator.focus();
    await page.keyboard.press(key);
  };
  const nextButton = page.getByRole('button', { name: 'Далее' });
  await nextButton.waitFor();
  await press(nextButton);
  await page.getByText('Выберите тип организации.').waitFor();
  await press(page.getByRole('radio', { name: /Психологическая служба в системе образования/ }), 'Space');
  await press(nextButton);
  await until('the role step', async () => (await counter.textContent()) === 'Шаг 2 из 5');
  await press(nextButton);
  await until('the federation step', async () => (await counter.textContent()) === 'Шаг 3 из 5');
  await page.getByLabel('Имя пользователя').focus();
  await page.keyboard.type('Анна Иванова');
  await page.getByLabel('Название организации').focus();
  await page.keyboard.type('ГБОУ Школа №7');
  await press(nextButton);
  await page.getByText('Выбрано:', { exact: false }).filter({ hasText: 'Казань' }).waitFor();
  await press(nextButton);
  await page.getByText('Журнал индивидуального приёма').waitFor();
  await press(page.getByRole('button', { name: 'Открыть рабочее место' }));
  await page.locator('aside.workspace-sidebar').waitFor();
  await headingFocused('Specialist Dashboard');

  // Every other rail item by Enter.
  const items = page.locator('aside.workspace-sidebar .workspace-nav-item:not(.active)');
  const count = await items.count();
  const lost = [];
  const labels = (await items.allTextContents()).map((t) => t.trim());
  assert.equal(labels.length, count);
  for (const label of labels) {
    const item = page.locator('aside.workspace-sidebar .workspace-nav-item', { hasText: label }).first();
    await press(item);
    try {
      await until(
        `a heading of «${label}» focused`,
        async () => /^H[12] /.test(await focusAtRest(page)) && page.evaluate(() => Boolean(document.activeElement.closest('.workspace-main'))),
      );
    } catch {
      lost.push(`${label}: ${await focusAtRest(page)}`);
    }
  }
  assert.deepEqual(lost, [], 'each screen takes the focus on its heading');

  // A case opened from its row, shared, and left by "← К списку".
  await press(page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Cases' }));
  await press(page.locator('.case-rows .case-row', { hasText: 'Конфликт в 7Б' }));
  await headingFocused('Конфликт в 7Б');
  const share = page.getByRole('button', { name: /Share \(Supervision\)|Поделиться \(Супервизия\)/ });
  await press(share);
  await page.getByText(/supervision token copied|токен супервизии скопирован/).waitFor();
  await until('the focus back on the share button', () => share.evaluate((b) => b === document.activeElement));
  await press(page.getByRole('button', { name: /Back to list|К списку/ }));
  await until('a heading of the case list focused', async () => /^H[12] /.test(await focusAtRest(page)));

  assert.deepEqual(await page.evaluate(() => window.__focusDrops), [], 'the focus never stayed on the body');
}
aKeyboardWalkNeverDropsTheFocusToTheBody.timeoutMs = 120_000;

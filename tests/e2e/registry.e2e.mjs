// The registry against the real back end: set up through the wizard, people
// added by hand and from a CSV file, the CSV export, the recovery key, an
// encrypted backup written through the save dialog, verified, and restored
// into a fresh installation (another data folder) with the recovery key; and
// the monthly research upload, checked at the loopback fake of the product API.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs/promises';
import path from 'node:path';
import { readHosts } from '../../web/common/hosts.js';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { startRemoteFake } from './remote-fake.mjs';

const API = readHosts(process.env).apiBase;
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const PASSWORD = 'верный-пароль-2026';
const localDate = (d = new Date()) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
const MODULES = { reception_journal: true, consultation_journal: true, ipr: true };

// profile: the slug to choose at the gate (the first listed otherwise).
async function openRegistry(page, baseURL, { profile = null, password = PASSWORD } = {}) {
  await page.goto(`${baseURL}/?edition=ru`);
  if (profile) await page.getByLabel('Выберите профиль для входа').selectOption(profile);
  await page.getByLabel('Пароль для входа').fill(password);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Реестр' }).click();
}

async function wizardSetUp(page) {
  await page.getByRole('button', { name: 'Настроить реестр' }).click();
  await page.getByRole('button', { name: 'Далее' }).click();
  await page.getByText('Отметьте галочку с подтверждением — без неё шаг не засчитывается.').waitFor();
  for (let step = 0; step < 5; step += 1) {
    await page.locator('.registry-wizard-ack input').check();
    if (step === 3) {
      await page.getByRole('button', { name: 'Далее' }).click();
      await page.getByText('Выберите, где будете хранить резервные копии.').waitFor();
      await page.getByRole('radio', { name: /KeePass на флешке/ }).check();
    }
    await page.getByRole('button', { name: 'Далее' }).click();
  }
  await page.getByRole('heading', { name: 'Шаг 6. Создать реестр' }).waitFor();
  await page.getByRole('button', { name: 'Создать реестр' }).click();
  await page.getByText('Подтвердите галочкой, что готовы создать реестр.').waitFor();
  await page.locator('.registry-wizard-ack input').check();
  await page.getByRole('button', { name: 'Создать реестр' }).click();
  await page.getByRole('heading', { name: 'Резервная копия реестра' }).waitFor();
}

async function addByHand(page) {
  await page.getByRole('button', { name: 'Добавить в реестр' }).click();
  // Every field of the card looks like the others: the name, phone, e-mail,
  // date and address inputs as well as the number input and the list.
  const looks = await page
    .locator('.registry-form .field')
    .evaluateAll((fields) => fields.map((f) => getComputedStyle(f.querySelector('input, select'))).map((s) => `${s.paddingLeft} ${s.borderTopLeftRadius}`));
  assert.deepEqual([...new Set(looks)], ['10px 6px']);
  await page.getByLabel('ФИО').fill('  Соколова Анна Петровна  ');
  await page.getByLabel('Возраст (лет)').fill('12');
  await page.getByLabel('Класс / группа').fill('7А');
  await page.getByLabel('Телефон').fill('+7 900 111-22-33');
  await page.locator('.registry-form').getByRole('button', { name: 'Добавить в реестр' }).click();
  await page.getByText('Человек добавлен в реестр.').waitFor();
  await page.getByRole('heading', { name: 'Карточка реестра' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Удалить карточку' }).evaluate((b) => getComputedStyle(b).borderTopLeftRadius), '8px');
  await page.getByRole('button', { name: '← К списку' }).click();
}

const CSV_IN = [
  'Клиент;Пол;Возраст;Класс;Телефон;Заметки',
  'Соколова Анна Петровна;ж;12;7А;+7 900 111-22-33;уже в реестре',
  'Орлов Пётр;м;9 лет;;+7 (916) 123-45-67;"=HYPERLINK(""http://example.invalid"")"',
  ';;;;;строка без имени',
  'Ким Алекс;другое;;;;"две; части"',
].join('\r\n');

// The people the card and the CSV file store.
const PEOPLE = { names: ['Соколова Анна Петровна', 'Орлов Пётр', 'Ким Алекс'], phones: ['+7 900 111-22-33', '+7 (916) 123-45-67'] };

export async function wizardPeopleCsvBackupAndRestoreIntoAFreshInstallation({
  page,
  baseURL,
  dataDir,
  invoke,
  queueDialogs,
  dialogLog,
  screenshot,
  startInstallation,
  declarePeople,
}) {
  declarePeople(PEOPLE);
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', enabled_modules: MODULES } });
  // Every command the page sends, by name, with the size of its message.
  const sent = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/__invoke')) sent.push([r.postDataJSON()?.cmd, (r.postData() ?? '').length]);
  });
  await openRegistry(page, baseURL);
  await wizardSetUp(page);
  const cfg = await invoke('terminal_get_config');
  assert.equal(cfg.registry_enabled, true);
  assert.equal(cfg.enabled_modules.reception_journal, true);

  await addByHand(page);
  // A quote never closed stops the import before anything is stored.
  const unclosed = 'Клиент;Заметки\r\nОрлов Пётр;x\r\nКим Алекс;"начало\r\nконца нет\r\nЛи;y';
  await page.getByTestId('registry-csv-input').setInputFiles({ name: 'broken.csv', mimeType: 'text/csv', buffer: Buffer.from(unclosed) });
  await page.getByText('Строка 3: кавычка не закрыта — проверьте файл.').waitFor();
  await page.getByTestId('registry-csv-input').setInputFiles({ name: 'crm.csv', mimeType: 'text/csv', buffer: Buffer.from(`\uFEFF${CSV_IN}`) });
  await page.getByText('Добавлено: 2, пропущено дубликатов: 1, пустых строк: 1.').waitFor();
  assert.deepEqual(await page.locator('.registry-import-skipped li').allTextContents(), [
    'Строка 2: «Соколова Анна Петровна» — уже есть в реестре в том же классе или группе.',
    'Строка 4: нет ФИО.',
  ]);
  const rows = page.locator('.registry-rows .registry-row');
  assert.deepEqual(await rows.allTextContents(), ['Ким Алекс', 'Орлов Пётр', 'Соколова Анна Петровна']);
  await screenshot('list');

  // A double click writes one file.
  let downloads = 0;
  page.on('download', () => {
    downloads += 1;
  });
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Экспорт в Excel' }).dblclick()]);
  assert.match(download.suggestedFilename(), /^reestr-export-\d{4}-\d{2}-\d{2}\.csv$/);
  const exported = await fs.readFile(await download.path(), 'utf8');
  assert.equal(exported[0], '\uFEFF');
  assert.ok(exported.includes(`"'=HYPERLINK(""http://example.invalid"")"`), 'the formula is written as text');
  assert.ok(exported.includes('"+7 (916) 123-45-67"') && exported.includes('"+7 900 111-22-33"'), 'phones as written');
  assert.ok(exported.includes('"Ким Алекс","Другое"'), 'gender other is exported');
  await page.getByText('Экспортировано записей: 3. Файл откроется в Excel.').waitFor();
  await page.getByRole('button', { name: 'Экспорт в Excel' }).and(page.locator(':enabled')).waitFor();
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(downloads, 1);

  // The recovery key: shown once, stored only as its hash.
  await page.getByRole('button', { name: 'Настроить ключ восстановления' }).click();
  const key = (await page.locator('.registry-vault-keybox pre').textContent()).trim();
  assert.match(key, /^([0-9A-F]{8}-){7}[0-9A-F]{8}$/);
  await page.getByRole('button', { name: 'Готово — включить резервное копирование' }).click();
  await page.getByText('Скопируйте ключ и подтвердите галочкой.').waitFor();
  await page.locator('.registry-vault-confirm input').check();
  await page.getByRole('button', { name: 'Готово — включить резервное копирование' }).click();
  await page.getByText('Ключ восстановления сохранён. Теперь можно создавать резервную копию .vault.enc').waitFor();
  const hash = (await invoke('terminal_get_config')).registry_recovery_key_hash;
  assert.equal(hash, await invoke('registry_recovery_key_hash', { recoveryKey: key }));
  assert.ok(!JSON.stringify(await invoke('terminal_get_config')).includes(key.slice(0, 8)));

  // A wrong key stops before any dialog; the right one, typed without dashes
  // in lower case, passes. A double click opens one save dialog.
  const field = page.getByLabel('Ключ восстановления');
  await field.fill((key[0] === 'A' ? 'B' : 'A') + key.slice(1));
  await page.getByRole('button', { name: 'Создать .vault.enc' }).click();
  await page.getByText('Неверный ключ восстановления.').waitFor();
  // A declined restore question does nothing at all: no gate, no dialog, the error line stays.
  await queueDialogs({ answers: [false] });
  await page.getByRole('button', { name: 'Восстановить из копии', exact: true }).click();
  await until('the restore question', async () => (await dialogLog()).messages.some((m) => m.question));
  await page.getByRole('button', { name: 'Создать .vault.enc' }).and(page.locator(':enabled')).waitFor();
  assert.ok(await page.getByText('Неверный ключ восстановления.').isVisible());
  await field.fill(key.replaceAll('-', '').toLowerCase());
  // A backup aimed at the program's own data folder is refused in words, not by its code.
  await queueDialogs({ paths: [path.join(dataDir, 'school.kovrel.terminal', 'registry.vault.enc')] });
  await page.getByRole('button', { name: 'Создать .vault.enc' }).click();
  await page.getByText('Сюда сохранить нельзя: выбранное место — папка данных самой программы', { exact: false }).waitFor();
  assert.equal(await page.getByText('target_in_app_data', { exact: false }).count(), 0);
  await screenshot('backup-into-the-data-folder');
  const backup = path.join(dataDir, 'usb', 'registry.vault.enc');
  await fs.mkdir(path.dirname(backup));
  await queueDialogs({ paths: [backup] });
  await page.getByRole('button', { name: 'Создать .vault.enc' }).dblclick();
  await page.getByText('Резервная копия сохранена (.vault.enc). Храните файл отдельно от ключа.').waitFor();
  const { dialogs } = await dialogLog();
  const saveDialog = ['save', `registry-backup-${localDate()}.vault.enc`, [{ name: 'Registry vault', extensions: ['vault.enc', 'enc'] }]];
  assert.deepEqual(
    dialogs.map((d) => [d.kind, d.defaultPath, d.filters]),
    [saveDialog, saveDialog],
  );
  assert.ok((await fs.stat(backup)).size > 100);

  await queueDialogs({ paths: [backup] });
  await page.getByRole('button', { name: 'Проверить копию' }).click();
  await page.getByText(/^Копия целая: 3 записей \(экспорт \d\d\.\d\d\.\d{4}, \d\d:\d\d\)\.$/).waitFor();
  await screenshot('vault-ready');

  // A backup sealed under another key: the gate refuses that key, the
  // restore for a backup of another key opens the file with it, and the
  // stored hash stays.
  const otherKey = await invoke('registry_generate_recovery_key');
  const otherFile = path.join(dataDir, 'usb', 'other-key.vault.enc');
  await fs.writeFile(otherFile, Buffer.from(await invoke('registry_export_backup', { recoveryKey: otherKey }), 'base64'));
  await field.fill(otherKey);
  await queueDialogs({ answers: [true] });
  await page.getByRole('button', { name: 'Восстановить из копии', exact: true }).click();
  await page.getByText('Неверный ключ восстановления.').waitFor();
  await queueDialogs({ paths: [otherFile], answers: [true] });
  const exportNotice = page.getByText('Экспортировано записей: 3. Файл откроется в Excel.');
  assert.ok(await exportNotice.isVisible());
  await page.getByRole('button', { name: 'Восстановить копию, сделанную другим ключом' }).click();
  await page.getByText('Восстановлено: 0, пропущено: 3.').waitFor();
  // The restore reloaded the list, which clears the list's notice line.
  await exportNotice.waitFor({ state: 'hidden' });
  assert.equal((await invoke('terminal_get_config')).registry_recovery_key_hash, hash);

  // Another computer: a fresh data folder, the registry switched on, no key
  // known. The key is checked against the chosen file, remembered, and the
  // registry restored.
  const other = await startInstallation();
  await completeSpecialistSetup(other.invoke, { password: PASSWORD, config: { edition: 'ru', enabled_modules: MODULES, registry_enabled: true } });
  const carried = path.join(other.dataDir, 'carried.vault.enc');
  await fs.copyFile(backup, carried);
  await openRegistry(page, other.baseURL);
  await page.getByRole('button', { name: 'У меня уже есть ключ и копия' }).click();
  await page.getByLabel('Ключ восстановления').fill('F'.repeat(64));
  await other.queueDialogs({ paths: [carried], answers: [true] });
  await page.getByRole('button', { name: 'Восстановить из копии' }).click();
  await page.getByText('decryption failed — wrong recovery key or corrupted file').waitFor();
  assert.equal((await other.invoke('terminal_get_config')).registry_recovery_key_hash, null);

  await page.getByLabel('Ключ восстановления').fill(key);
  await other.queueDialogs({ paths: [carried], answers: [true] });
  await page.getByRole('button', { name: 'Восстановить из копии' }).click();
  await page.getByText('Восстановлено: 3, пропущено: 0.').waitFor();
  assert.deepEqual(await rows.allTextContents(), ['Ким Алекс', 'Орлов Пётр', 'Соколова Анна Петровна']);
  const restoredCfg = await other.invoke('terminal_get_config');
  assert.equal(restoredCfg.registry_recovery_key_hash, hash);
  assert.equal(restoredCfg.registry_vault_initialized, true);
  // Now the restored installation is set up: the usual three actions with the same key.
  await page.getByRole('button', { name: 'Проверить копию' }).waitFor();
  const orlov = (await other.invoke('db_list_registry_subjects', { withNotes: true })).find((s) => s.registry_profile.full_name === 'Орлов Пётр');
  assert.equal(orlov.registry_profile.notes, '=HYPERLINK("http://example.invalid")');
  assert.equal(orlov.registry_profile.phone, '+7 (916) 123-45-67');
  // The backups never crossed the page: only paths and keys were sent.
  const names = new Set(sent.map(([cmd]) => cmd));
  for (const cmd of ['registry_backup_to_file', 'registry_verify_backup_file', 'registry_restore_backup_file']) assert.ok(names.has(cmd), cmd);
  for (const cmd of ['registry_export_backup', 'save_vault_backup', 'read_vault_backup_file', 'registry_verify_backup', 'registry_restore_backup'])
    assert.ok(!names.has(cmd), cmd);
  await screenshot('restored');
}
wizardPeopleCsvBackupAndRestoreIntoAFreshInstallation.timeoutMs = 90_000;

// Two colleagues on one computer: the first set up her registry and its
// recovery key; the second, in her own profile, finds the registry off and
// sets it up through its own wizard, and no key of her colleague's is
// known to her profile. The first keeps hers.
export async function aSecondProfilesRegistryOpensWithItsOwnWizard({ page, baseURL, invoke, screenshot }) {
  const firstKey = await invoke('registry_generate_recovery_key');
  const firstHash = await invoke('registry_recovery_key_hash', { recoveryKey: firstKey });
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', enabled_modules: MODULES, registry_enabled: true, registry_vault_initialized: true, registry_recovery_key_hash: firstHash },
  });
  const first = (await invoke('db_list_profiles'))[0];
  const second = await invoke('db_create_profile', { displayName: 'Сидорова Мария' });
  const secondPassword = 'второй-пароль-2026';
  await invoke('db_unlock_profile', { profileSlug: second.slug, password: secondPassword });
  await invoke('db_save_org_profile', {
    payload: { display_name: 'Школа №3', isced_level: 2, org_kind: 'combined_school', org_sphere: 'education_system', education_org_type: 'lower_secondary' },
  });
  await invoke('db_save_specialist_profile', {
    payload: { display_name: 'Мария Сидорова', role_text: 'Педагог-психолог', weekly_contract_minutes: 100, rate_type: 'fixed', rate_value: 0 },
  });
  await invoke('db_lock');

  // The open profile's registry keys, as the screens read them.
  const registryKeys = async () => {
    const cfg = await invoke('terminal_get_config');
    return [cfg.registry_enabled, cfg.registry_vault_initialized, cfg.registry_recovery_key_hash];
  };

  await openRegistry(page, baseURL, { profile: second.slug, password: secondPassword });
  await page.getByRole('button', { name: 'Настроить реестр' }).waitFor();
  assert.deepEqual(await registryKeys(), [false, false, null]);
  await screenshot('second-profile-wizard');
  await wizardSetUp(page);
  await page.getByRole('button', { name: 'Настроить ключ восстановления' }).waitFor();
  assert.deepEqual(await registryKeys(), [true, false, null]);

  // The first colleague's registry and key are as she left them.
  await openRegistry(page, baseURL, { profile: first.slug });
  await page.getByRole('heading', { name: 'Резервная копия реестра' }).waitFor();
  await page.getByLabel('Ключ восстановления').waitFor();
  assert.deepEqual(await registryKeys(), [true, true, firstHash]);
}

// A registry person stored the way an import stores one.
async function storePerson(invoke, caseId, profile) {
  const passport = '{"x_stage":"X2_Diag","y_level":"Y1_Normal","m_modality":[],"executor_role":"Психолог","org_scale":"Individual","topic_tags":[]}';
  const artifacts = { record_kind: 'registry_subject', situation_title: profile.full_name, situation_kind: 'student_support', registry_profile: profile };
  const answer = await invoke('db_insert_registry_subjects', {
    taxonomyPassportJson: passport,
    subjects: [{ case_id: caseId, case_artifacts_json: JSON.stringify(artifacts) }],
  });
  assert.deepEqual(answer, { created: 1, error: null });
}

const registryProfiles = async (invoke) => (await invoke('db_list_registry_subjects', { withNotes: true })).map((s) => s.registry_profile);

// A class list headed with the card's own labels fills those fields, full
// birth dates are stored as the card's date field writes them, the column
// the import cannot read is named, a client of a known name with another
// phone is a new person, and namesakes are told apart by class and age in
// the registry list and in the consultations' client list.
export async function aClassListWithTheCardsLabelsAndItsNamesakes({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({
    names: ['Соколова Анна Петровна', 'Иванов Максим Андреевич', 'Иванова Ольга Петровна', 'Иванов Андрей Сергеевич', 'Петров Пётр'],
    phones: ['+7 900 111-22-33', '+7 900 100-00-01', '+7 900 222-33-44'],
    birthDates: ['2016-04-03', '2013-09-01'],
  });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', enabled_modules: MODULES, registry_enabled: true } });
  await storePerson(invoke, 'a2000000-0000-4000-a000-000000000001', {
    full_name: 'Соколова Анна Петровна',
    grade_class: '7А',
    age_years: 12,
    phone: '+7 900 111-22-33',
  });
  const csv = [
    'ФИО;Класс / группа;Возраст (лет);Дата рождения;Законный представитель;Телефон;Фамилия',
    'Иванов Максим Андреевич;2Г;8;03.04.2016;Иванова Ольга Петровна;+7 900 100-00-01;Иванов',
    'Иванов Максим Андреевич;9А;15;весна 2009;Иванов Андрей Сергеевич;;Иванов',
    'Соколова Анна Петровна;7А;12;;;+7 900 222-33-44;Соколова',
    'Петров Пётр;5Б;11;1.9.2013;;;Петров',
  ].join('\r\n');
  await openRegistry(page, baseURL);
  await page.getByTestId('registry-csv-input').setInputFiles({ name: 'class.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await page.getByText('Добавлено: 4. Не прочитана колонка: «Фамилия».').waitFor();
  const rows = page.locator('.registry-rows .registry-row');
  await until('the list read again', async () => (await rows.count()) === 5);
  assert.deepEqual(await rows.allTextContents(), [
    'Иванов Максим Андреевич · 2Г · 8 лет',
    'Иванов Максим Андреевич · 9А · 15 лет',
    'Петров Пётр',
    'Соколова Анна Петровна · 7А · 12 лет',
    'Соколова Анна Петровна · 7А · 12 лет',
  ]);
  const stored = await registryProfiles(invoke);
  assert.deepEqual(
    stored.map((p) => [p.full_name, p.birth_date, p.contact_person, p.phone]).sort(),
    [
      ['Иванов Максим Андреевич', '2016-04-03', 'Иванова Ольга Петровна', '+7 900 100-00-01'],
      ['Иванов Максим Андреевич', 'весна 2009', 'Иванов Андрей Сергеевич', ''],
      ['Петров Пётр', '2013-09-01', '', ''],
      ['Соколова Анна Петровна', '', '', '+7 900 222-33-44'],
      ['Соколова Анна Петровна', undefined, undefined, '+7 900 111-22-33'],
    ].sort(),
  );
  await screenshot('namesakes-in-the-registry');

  // The card shows the representative and the birth date the list was made with.
  await rows.first().click();
  await page.getByRole('heading', { name: 'Карточка реестра' }).waitFor();
  assert.equal(await page.getByLabel('Законный представитель').inputValue(), 'Иванова Ольга Петровна');
  assert.equal(await page.getByLabel('Дата рождения').inputValue(), '2016-04-03');
  assert.equal(await page.getByLabel('Класс / группа').inputValue(), '2Г');
  await screenshot('the-imported-card');
  await page.getByRole('button', { name: '← К списку' }).click();

  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Консультации' }).click();
  const clients = page.locator('.consultation-client-rows .case-row');
  await until('the client list', async () => (await clients.count()) === 5);
  assert.deepEqual((await clients.allTextContents()).sort(), [
    'Иванов Максим Андреевич · 2Г · 8 лет',
    'Иванов Максим Андреевич · 9А · 15 лет',
    'Петров Пётр',
    'Соколова Анна Петровна · 7А · 12 лет',
    'Соколова Анна Петровна · 7А · 12 лет',
  ]);
  await screenshot('namesakes-in-the-consultations');
}

// The class list as Russian Excel saves a plain CSV (Windows-1251, made by
// tests/fixtures/make-class-list-7a.sh) imports whole; each birth date the
// calendar does not have is named in the notice by its line and name, kept
// as written, and shown on the card as written.
export async function aWindows1251ClassListWithImpossibleDates({ page, baseURL, invoke, screenshot, declarePeople }) {
  const names = ['Абрамова Полина Игоревна', 'Быков Ярослав Олегович', 'Ёлкина Мария Сергеевна', 'Щукин Эдуард Львович', 'Юдина Дарья «Даша» Петровна'];
  declarePeople({ names, phones: ['+7 900 000-00-11', '+7 900 000-00-13'], birthDates: ['2013-05-12', '2012-09-01'] });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', enabled_modules: MODULES, registry_enabled: true } });
  const file = await fs.readFile(new URL('../fixtures/class-list-7a.cp1251.csv', import.meta.url));
  await openRegistry(page, baseURL);
  await page.getByText('Пока никого нет в реестре.', { exact: false }).waitFor();
  await page.getByTestId('registry-csv-input').setInputFiles({ name: '7А.csv', mimeType: 'text/csv', buffer: file });
  await page.getByText('Добавлено: 5.', { exact: true }).waitFor();
  assert.deepEqual(await page.locator('.registry-import-dates li').allTextContents(), [
    'Строка 3: «Быков Ярослав Олегович» — даты рождения «31.02.2013» нет в календаре, она сохранена так, как записана в файле.',
    'Строка 4: «Ёлкина Мария Сергеевна» — даты рождения «2013-13-01» нет в календаре, она сохранена так, как записана в файле.',
    'Строка 5: «Щукин Эдуард Львович» — даты рождения «29.02.2013» нет в календаре, она сохранена так, как записана в файле.',
  ]);
  const stored = await registryProfiles(invoke);
  assert.deepEqual(
    stored.map((p) => [p.full_name, p.birth_date]).sort(),
    [
      ['Абрамова Полина Игоревна', '2013-05-12'],
      ['Быков Ярослав Олегович', '31.02.2013'],
      ['Ёлкина Мария Сергеевна', '2013-13-01'],
      ['Щукин Эдуард Львович', '29.02.2013'],
      ['Юдина Дарья «Даша» Петровна', '2012-09-01'],
    ].sort(),
  );
  await screenshot('impossible-dates-named');
  const rows = page.locator('.registry-rows .registry-row');
  await until('the list read again', async () => (await rows.count()) === 5);
  await rows.filter({ hasText: 'Быков' }).click();
  await page.getByRole('heading', { name: 'Карточка реестра' }).waitFor();
  assert.equal(await page.getByLabel('Дата рождения').inputValue(), '31.02.2013');
  await screenshot('the-card-shows-the-date-as-written');
  // Typed as a day of the calendar, the date is stored as the date field writes it.
  await page.getByLabel('Дата рождения').fill('28.02.2013');
  await page.getByRole('button', { name: 'Сохранить' }).click();
  await page.getByText('Запись реестра обновлена.').waitFor();
  assert.ok((await registryProfiles(invoke)).some((p) => p.full_name === 'Быков Ярослав Олегович' && p.birth_date === '2013-02-28'));
}

// A failure in the middle of an import: the notice says how many people
// were stored before it, and the same file imported again stores only the
// rest, nobody twice, even when the list's reload after the failure failed
// too and the page still shows the list from before the import. The batch
// is sent with its 100th id set to one already stored, so the real back end
// stops it there.
export async function aStoppedImportSaysWhatItStoredAndARetryStoresNobodyTwice({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Ранее Записанный', 'Пахомов Савва'] });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', enabled_modules: MODULES, registry_enabled: true } });
  const storedId = 'a3000000-0000-4000-a000-000000000001';
  await storePerson(invoke, storedId, { full_name: 'Ранее Записанный', grade_class: '1А' });
  const lines = ['ФИО;Класс;Телефон'];
  for (let i = 0; i < 150; i += 1) lines.push(`Пахомов Савва ${i};${1 + (i % 11)}А;${i % 3 === 0 ? '' : `+7 900 ${String(i).padStart(7, '0')}`}`);
  const csv = Buffer.from(lines.join('\r\n'));
  await openRegistry(page, baseURL);
  const rows = page.locator('.registry-rows .registry-row');
  await rows.first().waitFor();
  let inserted = false;
  // The list draws only the rows in view; its size is what each row tells
  // the screen reader.
  const listed = async () => Number(await page.locator('.registry-rows > li').first().getAttribute('aria-setsize'));
  await page.route('**/__invoke', async (route) => {
    const body = route.request().postDataJSON();
    if (body?.cmd === 'db_list_registry_subjects' && inserted) {
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ err: 'DB is locked' }) });
    }
    if (body?.cmd !== 'db_insert_registry_subjects') return route.continue();
    inserted = true;
    body.args.subjects[99].case_id = storedId;
    return route.continue({ postData: JSON.stringify(body) });
  });
  await page.getByTestId('registry-csv-input').setInputFiles({ name: 'school.csv', mimeType: 'text/csv', buffer: csv });
  await page.getByText('Импорт прерван ошибкой. Добавлено до ошибки: 99. Повторный импорт того же файла пропустит уже добавленных.').waitFor();
  // What failed stands under the notice, not under the list.
  await page
    .locator('.registry-screen p.ok + p.error', { hasText: /^sqlite insert cases failed: UNIQUE constraint failed.* Список реестра не перечитан\.$/ })
    .waitFor();
  assert.equal(await rows.count(), 1, 'the reload failed: the page still shows the list from before the import');
  await screenshot('stopped');
  await page.unroute('**/__invoke');

  await page.getByTestId('registry-csv-input').setInputFiles({ name: 'school.csv', mimeType: 'text/csv', buffer: csv });
  await page.getByText('Добавлено: 51, пропущено дубликатов: 99.').waitFor();
  await until('the list read again', async () => (await listed()) === 151);
  const names = (await registryProfiles(invoke)).map((p) => p.full_name);
  assert.equal(names.length, 151);
  assert.equal(new Set(names).size, 151);
}
aStoppedImportSaysWhatItStoredAndARetryStoresNobodyTwice.timeoutMs = 90_000;

// The monthly research contribution at the workspace's start: what reaches
// the (fake) product API names no terminal (the participant id is keyed by
// this installation's secret salt), and the month is uploaded once.
export async function researchUploadIsDeidentifiedAndRunsOncePerMonth({ page, baseURL, invoke }) {
  remote.reset();
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: {
      edition: 'ru',
      enabled_modules: MODULES,
      registry_enabled: true,
      research_contribution_enabled: true,
      research_contribution_consent_version: '2026-07',
    },
  });
  const { terminal_user_id: userId } = await invoke('terminal_get_config');
  await page.route(`${API}/**`, async (route) => {
    const url = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` }) });
  });
  await openRegistry(page, baseURL);
  const cfg = await until('the period saved', async () => {
    const c = await invoke('terminal_get_config');
    return c.research_contribution_last_period_key ? c : null;
  });
  const now = new Date();
  const prev = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1));
  assert.equal(cfg.research_contribution_last_period_key, `${prev.getUTCFullYear()}-${String(prev.getUTCMonth() + 1).padStart(2, '0')}`);
  const [body, ...more] = remote.received('/api/terminal/aggregate');
  assert.equal(more.length, 0);
  const text = JSON.stringify(body);
  assert.ok(!text.includes(userId) && !text.includes('terminal_user_id'), text);
  assert.equal(body.purpose, 'research');
  assert.match(body.context.participant_id, /^[0-9a-f]{64}$/);
  assert.equal(body.context.participant_id, await invoke('research_participant_id'));
  assert.notEqual(body.context.participant_id, crypto.createHash('sha256').update(userId).digest('hex'));
  await page.reload();
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  await new Promise((r) => setTimeout(r, 500));
  assert.equal(remote.received('/api/terminal/aggregate').length, 1);
}

// The registry card by keyboard: the deletion warning is a window that takes
// the focus (on "Отмена"), keeps Tab inside, closes on Escape with the focus
// back on "Удалить карточку", and deletes on "Да, удалить всё"; a birth date
// typed half way is refused in Russian.
export async function theRegistryCardByKeyboard({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Соколова Анна Петровна'] });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', enabled_modules: MODULES, registry_enabled: true } });
  const caseId = 'a4000000-0000-4000-a000-000000000001';
  await storePerson(invoke, caseId, { full_name: 'Соколова Анна Петровна', grade_class: '7А' });
  await openRegistry(page, baseURL);
  const row = page.locator('.registry-rows .registry-row').first();
  await row.waitFor();
  await row.focus();
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: 'Карточка реестра' }).waitFor();

  // A birth date typed half way: the form is not sent and the field says why.
  const birth = page.getByLabel('Дата рождения');
  await birth.focus();
  await page.keyboard.type('03');
  await page.keyboard.press('Enter');
  await until('the refusal', async () => (await birth.evaluate((el) => el.validationMessage)) !== '');
  assert.equal(await birth.evaluate((el) => el.validationMessage), 'Введите дату в формате дд.мм.гггг.');
  assert.equal(await page.getByText('Запись реестра обновлена.').count(), 0);
  await birth.fill('');

  const remove = page.getByRole('button', { name: 'Удалить карточку' });
  await remove.focus();
  await page.keyboard.press('Enter');
  const warning = page.getByRole('alertdialog', { name: '⚠️ Внимание! Полное удаление карточки' });
  await warning.waitFor();
  const focusedText = () => page.evaluate(() => document.activeElement?.textContent?.trim());
  const focusInside = () => page.evaluate(() => Boolean(document.activeElement?.closest('dialog')));
  assert.equal(await focusedText(), 'Отмена');
  for (let i = 0; i < 4; i += 1) {
    await page.keyboard.press('Tab');
    assert.equal(await focusInside(), true, `Tab ${i + 1} stays inside the warning`);
  }
  await screenshot('registry-delete-warning');
  await page.keyboard.press('Escape');
  await warning.waitFor({ state: 'detached' });
  assert.equal(await focusedText(), 'Удалить карточку');
  assert.equal((await registryProfiles(invoke)).length, 1);

  await page.keyboard.press('Enter');
  await warning.waitFor();
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focusedText(), 'Да, удалить всё');
  await page.keyboard.press('Enter');
  await warning.waitFor({ state: 'detached' });
  await until('the card deleted', async () => (await registryProfiles(invoke)).length === 0);
}

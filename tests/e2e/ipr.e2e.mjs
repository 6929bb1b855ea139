// The IPR screen against the real back end: a registry person's plan from
// "New Plan" through its card (personal file, risk spheres, an AI fill against
// the loopback fake, actions, decision), saved, given a status, exported to
// Word and opened in the office suite, and found again; what the card's AI
// panel sent is checked for the person's identifying data. A refused save
// shows the back end's text and keeps the edits.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { docxTexts } from './office.mjs';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { assertNothingIdentifying, startRemoteFake } from './remote-fake.mjs';
import { routeApiToFake } from './page-helpers.mjs';

let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const PERSON = {
  full_name: 'Журавлёва Анна Сергеевна',
  grade_class: '7Б',
  phone: '+7 (921) 555-12-34',
  email: 'anna.zh@example.ru',
  contact_person: 'Журавлёва Зинаида Петровна',
};

const CARD_PII = {
  birthDate: '2013-03-05',
  registrationAddress: 'ул. Садовая, д. 7, кв. 12',
  phone: '+7 (921) 555-12-34',
  documents: 'Паспорт 4010 123456',
  parents: 'Журавлёва Зинаида Петровна, мать, +7 903 765 43 21',
};

const FIXTURE = {
  names: [PERSON.full_name, PERSON.contact_person],
  phones: [PERSON.phone, '+7 903 765 43 21'],
  emails: [PERSON.email],
};

const PASSWORD = 'верный-пароль-2026';
const SUBJECT = '7c1e0f00-0000-4000-a000-000000000017';

async function setUpRegistryPerson(invoke) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', registry_enabled: true, enabled_modules: { consultation_journal: true, ipr: true } },
  });
  await invoke('db_insert_case', {
    caseId: SUBJECT,
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [],
  });
  await invoke('db_update_case_artifacts', {
    caseId: SUBJECT,
    payload: {
      case_artifacts_json: JSON.stringify({
        record_kind: 'registry_subject',
        situation_title: PERSON.full_name,
        registry_profile: { ...PERSON, gender: 'female', age_years: 13 },
        expert: { fba: { text: 'Функциональная оценка: избегание.' } },
      }),
    },
  });
  await invoke('db_add_work_log_entry', { entryId: 'v1', caseId: SUBJECT, actionKind: 'consultation', minutes: 40, note: '{}' });
}

async function openIpr(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'ИПР' }).click();
  await page.getByRole('heading', { name: 'IEP of Accompanied Student' }).waitFor();
}

const plansOf = (invoke) => invoke('db_list_iprs', { caseId: SUBJECT });
const cardOf = (plan) => JSON.parse(plan.artifacts_json).contact_sed;

async function openSphere(page, title) {
  await page.locator('.ipr-section-head', { hasText: title }).click();
}

export async function anIprWithItsCardAndRiskSpheresToWordAndBack({ page, baseURL, invoke, queueDialogs, dataDir, screenshot, declarePeople }) {
  declarePeople(FIXTURE, { birthDates: [CARD_PII.birthDate], addresses: [CARD_PII.registrationAddress] });
  remote.reset();
  await setUpRegistryPerson(invoke);
  await routeApiToFake(page, remote);
  await openIpr(page, baseURL);

  // The person is chosen with the registry picker.
  await page.getByLabel('Full Name').fill('Журав');
  await page.getByRole('option', { name: /Журавлёва Анна Сергеевна/ }).click();
  await page.getByRole('heading', { name: 'Plan Journal' }).waitFor();
  await page.getByText('No IEP plans yet — click "New Plan".').waitFor();
  await page.getByRole('button', { name: 'New Plan' }).click();
  await page.getByText('📌 Индивидуальный профилактический маршрут (ИПР / IEP)').waitFor();
  await page.getByText('Linked case traces:').waitFor();
  await page.locator('.ipr-badge', { hasText: '🗓 Session 1' }).waitFor();
  await page.locator('.ipr-badge', { hasText: '🔬 FBA' }).waitFor();

  // Personal file.
  await page.getByLabel('Gender *').selectOption('female');
  await page.getByLabel('Дата рождения *').fill(CARD_PII.birthDate);
  await page.getByLabel('Адрес регистрации *').fill(CARD_PII.registrationAddress);
  await page.getByLabel('Телефон / Мессенджеры').fill(CARD_PII.phone);
  await page.getByLabel('Документы *').fill(CARD_PII.documents);
  await page.getByLabel('Родители (законные представители) *').fill(CARD_PII.parents);

  // Risk spheres: five marks make the index medium.
  await openSphere(page, '1.3. Условия проживания');
  await page.getByLabel('1.3.6. Отсутствие денег на необходимый минимум (проезд, еда)').check();
  await page.getByLabel('1.3.4. Отсутствие места для учёбы (стол, стул)').check();
  await openSphere(page, '1.10. Факторы риска в виртуальном пространстве');
  for (const label of ['1.10.1. Руфинг', '1.10.1. Снюс', '1.10.3. Буллинг: пользователь — агрессор']) await page.getByLabel(label).check();
  assert.equal((await page.locator('.ipr-risk-index .ipr-pill').textContent()).trim(), '5 🟡 Medium');

  // The AI fill: the note names the person and a phone; the answer fills the
  // birth place, one sphere and the gender.
  remote.script('/api/terminal/ai/chat', {
    body: {
      ok: true,
      reply: 'Поля разобраны.',
      segments: { gender: 'Женский', birthPlace: 'г. Казань', detected_risks: '{"1.4_family":["single_parent"]}' },
    },
  });
  const fill = page.locator('.ai-panel').first();
  await fill.getByLabel('Запрос к ИИ').fill('Журавлёва Анна живёт с мамой, телефон мамы +7 903 765 43 21, почта anna.zh@example.ru');
  await fill.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await fill.getByRole('button', { name: 'Применить к форме' }).click();
  await page.getByLabel('Место рождения *').waitFor();
  assert.equal(await page.getByLabel('Место рождения *').inputValue(), 'г. Казань');
  assert.equal((await page.locator('.ipr-risk-index .ipr-pill').textContent()).trim(), '6 🟡 Medium');
  await screenshot('ipr-profile');

  // Social support: a ready action and an own one.
  await page.getByRole('tab', { name: '🤝 Social Support' }).click();
  await page.getByLabel('2.1. Сопровождение семьи: быстрый выбор').selectOption('Медиация');
  const family = page.locator('.ipr-category', { hasText: '2.1. Сопровождение семьи' });
  await family.getByLabel('Исполнитель').fill('Социальный педагог');
  await page.locator('.ipr-category', { hasText: '2.6. Организация досуга' }).getByRole('button', { name: '＋ Своё действие' }).click();
  await page.locator('.ipr-category', { hasText: '2.6. Организация досуга' }).getByLabel('Трудовое действие *').fill('Запись в секцию самбо');

  // The decision.
  await page.getByRole('tab', { name: '📊 Reports & Summary' }).click();
  await page.getByLabel('Решение по итогам сопровождения *').selectOption('extended');
  await page.getByLabel('Продлить на срок (количество месяцев)').fill('3');
  await page.getByLabel('Заключительное текстовое резюме').fill('Посещает школу, конфликтов меньше.');
  await screenshot('ipr-reports');

  await page.getByRole('button', { name: 'Save IEP' }).click();
  const plan = await until('the saved card', async () => {
    const [p] = await plansOf(invoke);
    return cardOf(p)?.conclusions ? p : null;
  });
  const card = cardOf(plan);
  assert.equal(card.demographics.gender, 'female');
  assert.equal(card.demographics.birthPlace, 'г. Казань');
  assert.deepEqual(card.risks['1.3_housing'], ['poverty', 'no_study_space']);
  assert.deepEqual(card.risks['1.4_family'], ['single_parent']);
  assert.deepEqual(
    card.actions.map((a) => [a.category, a.actionName, a.executor]),
    [
      ['2.1_family', 'Медиация', 'Социальный педагог'],
      ['2.6_leisure', 'Запись в секцию самбо', ''],
    ],
  );
  assert.deepEqual(card.conclusions, { status: 'extended', monthsExtension: 3, notes: 'Посещает школу, конфликтов меньше.' });
  assert.equal(plan.session_tags_json, '{}');
  assert.match(plan.audience_json, /"groups"/);

  // A status chip changes the status alone; an unsaved edit stays on screen.
  await page.getByLabel('Заключительное текстовое резюме').fill('Правка после сохранения.');
  await page.getByRole('button', { name: 'В работе' }).click();
  await page.getByText('Статус: В работе').waitFor();
  assert.equal(await page.getByLabel('Заключительное текстовое резюме').inputValue(), 'Правка после сохранения.');
  const active = await until('the new status', async () => (await plansOf(invoke)).find((p) => p.status === 'active'));
  assert.equal(cardOf(active).conclusions.notes, 'Посещает школу, конфликтов меньше.');

  // Word: the card with its risk spheres, opened in the office suite.
  const target = path.join(dataDir, 'ipr.docx');
  await queueDialogs({ paths: [target] });
  await page.getByRole('button', { name: '💾 Скачать Word (.docx)' }).click();
  await page.getByText('Файл Word успешно сохранен!').waitFor();
  const text = (await docxTexts({ 'ipr.docx': target }))['ipr.docx'].replace(/\s+/g, ' ');
  for (const expected of [
    'Индивидуальный профилактический маршрут (ИПР)',
    'Сопровождаемый: Журавлёва Анна Сергеевна',
    '1.1. Social Demographics',
    'Сферы рисков и факторы уязвимости',
    'Cumulative Risk Index: 6',
    '1.3.6. Отсутствие денег на необходимый минимум',
    '1.10.1. Руфинг',
    'Медиация',
    'самбо',
    'Продлить социальное сопровождение',
  ]) {
    assert.ok(text.includes(expected), `the document holds ${expected}`);
  }

  // What left the machine: markers instead of names, no phone, e-mail,
  // address, birth date or document of the card.
  const chats = remote.received('/api/terminal/ai/chat');
  assert.equal(chats.length, 1);
  assertNothingIdentifying(chats, FIXTURE);
  for (const value of Object.values(CARD_PII)) assert.ok(!JSON.stringify(chats).includes(value), `${value} stayed on the machine`);
  assert.match(chats[0].message, /\[Ученик №1\] живёт с мамой, телефон мамы \[Телефон\], почта \[Email\]$/);
  assert.match(chats[0].context, /^\[Текущая карта сопровождаемого\]\nДемография: \{"gender":"female","ageBand":"\d+–\d+ лет"\}/);
  assert.equal(chats[0].architect_doc_type, 'ipr_report');

  // Found again after leaving the screen.
  await page.getByRole('button', { name: '← To list' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Кейсы' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'ИПР' }).click();
  await page.getByRole('button', { name: plan.title }).click();
  // The card fills once the plan list read on return has answered.
  const address = page.getByLabel('Адрес регистрации *');
  await until('the card read again', async () => (await address.inputValue()) === CARD_PII.registrationAddress);
  await openSphere(page, '1.3. Условия проживания');
  assert.equal(await page.getByLabel('1.3.6. Отсутствие денег на необходимый минимум (проезд, еда)').isChecked(), true);
  await screenshot('ipr-again');
  await fs.rm(target, { force: true });
}

export async function aRefusedSaveShowsItsTextAndKeepsTheCard({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  await setUpRegistryPerson(invoke);
  await invoke('db_create_ipr', { payload: { case_id: SUBJECT, title: 'План на четверть' } });
  await openIpr(page, baseURL);
  await page.getByRole('button', { name: PERSON.full_name }).click();
  await page.getByRole('button', { name: 'План на четверть' }).click();
  let failing = true;
  await page.route('**/__invoke', async (route) => {
    const body = route.request().postDataJSON();
    if (failing && body?.cmd === 'db_update_ipr') {
      failing = false;
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'sqlite update iprs failed: disk I/O error' }) });
      return;
    }
    await route.continue();
  });
  await page.getByLabel('Место рождения *').fill('Псков');
  await page.getByRole('button', { name: 'Save IEP' }).click();
  await page.locator('.ai-error', { hasText: 'sqlite update iprs failed: disk I/O error' }).waitFor();
  assert.equal(await page.getByLabel('Место рождения *').inputValue(), 'Псков');
  assert.equal(JSON.parse((await plansOf(invoke))[0].artifacts_json).contact_sed, undefined);
  await screenshot('ipr-refused');
  await page.getByRole('button', { name: 'Save IEP' }).click();
  await until('the retried save', async () => cardOf((await plansOf(invoke))[0])?.demographics?.birthPlace === 'Псков');
  await page.locator('.ai-error').waitFor({ state: 'detached' });
}

anIprWithItsCardAndRiskSpheresToWordAndBack.timeoutMs = 120_000;

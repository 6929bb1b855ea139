// What leaves the machine when a specialist types about people, walked as a
// new user would against the loopback fake: names in any grammatical form,
// registry people, a classmate the profile does not know, a pair visit's
// second participant, birth dates, and the panels of group work and the safe
// environment. The runner checks every recorded body against the people of
// the data folder too; these roads also look at the markers that stand in
// the names' places and at the fake's answer that repeats them.
import assert from 'node:assert/strict';
import { readHosts } from '../../web/common/hosts.js';
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { completeSpecialistSetup } from './fixtures.mjs';
import { startRemoteFake } from './remote-fake.mjs';

const API = readHosts(process.env).apiBase;
const CHAT = '/api/terminal/ai/chat';
const PASSWORD = 'верный-пароль-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

async function routeApiToFake(page) {
  await page.route(`${API}/**`, async (route) => {
    const url = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` }) });
  });
}

async function signIn(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar, .ai-workspace').first().waitFor();
}

const openSection = (page, label) => page.locator('aside.workspace-sidebar').getByRole('button', { name: label, exact: true }).click();

const setUp = (invoke, config = {}) =>
  completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: {
      edition: 'ru',
      registry_enabled: true,
      enabled_modules: { reception_journal: true, consultation_journal: true, group_sessions: true, safe_environment: true },
      ...config,
    },
  });

// A case with three named participants and a registry person with a birth
// date, a phone and a contact person.
async function seedPeople(invoke) {
  const passport = taxonomyPassportJson(initialPassportDraft());
  await invoke('db_insert_case', {
    caseId: 'case-conflict',
    taxonomyPassportJson: passport,
    notesSanitized: '',
    aliases: [
      { alias_id: 'a1', role: 'student', role_no: 1, real_name: 'Василиса Журавлёва' },
      { alias_id: 'a2', role: 'student', role_no: 2, real_name: 'Тимофей Горбунов' },
      { alias_id: 'a3', role: 'parent', role_no: 1, real_name: 'Зинаида Журавлёва' },
    ],
    caseArtifactsJson: JSON.stringify({ situation_title: 'Конфликт в 7Б', situation_kind: 'conflict' }),
  });
  const registryId = 'reg-kirill';
  await invoke('db_insert_case', { caseId: registryId, taxonomyPassportJson: passport, notesSanitized: '', aliases: [] });
  await invoke('db_update_case_artifacts', {
    caseId: registryId,
    payload: {
      case_artifacts_json: JSON.stringify({
        record_kind: 'registry_subject',
        situation_title: 'Соколов Кирилл · 6А · 12 лет',
        situation_kind: 'student_support',
        registry_profile: {
          full_name: 'Соколов Кирилл',
          grade_class: '6А',
          age_years: 12,
          birth_date: '2013-04-09',
          phone: '+7 (917) 222-33-44',
          contact_person: 'Соколова Marina',
        },
      }),
    },
  });
  return registryId;
}

// Everyone these roads store or type: the seeded people, the father named
// in the pair visit and the plan's parents line, and the classmates the
// profile does not know.
const PEOPLE = [
  { names: ['Василиса Журавлёва', 'Тимофей Горбунов', 'Зинаида Журавлёва'] },
  { names: ['Соколов Кирилл', 'Соколова Marina'], birthDates: ['2013-04-09'], phones: ['+7 (917) 222-33-44'], emails: ['kirill.sokolov@example.ru'] },
  { names: ['Соколов Игорь Петрович'], phones: ['+7 903 111 22 33'] },
  { names: ['Петя', 'Вася'] },
];

const TYPED =
  'Василисе Журавлёвой и Тимофею Горбунову трудно; мама Василисы звонила. ВАСИЛИСА ЖУРАВЛЁВА пишет Журавлева. ' +
  'Кирилла Соколова (родился 09.04.2013) обижают, Петя из 7Б толкнул Васю, звоните 8 917 222-33-44.';

// The stems no outgoing text may hold after TYPED was sent.
const STEMS = ['Василис', 'Журавл', 'Тимоф', 'Горбун', 'Кирил', 'Соколов', 'Петя', 'Васю', '09.04.2013', '222-33'];

function assertMasked(text) {
  for (const stem of STEMS) assert.ok(!text.toLowerCase().includes(stem.toLowerCase()), `"${stem}" left the machine in ${JSON.stringify(text)}`);
  for (const marker of ['[Ученик №1]', '[Ученик №2]', '[Имя №1]', '[Имя №2]', '[Дата рождения]', '[Телефон]'])
    assert.ok(text.includes(marker), `no ${marker} in ${JSON.stringify(text)}`);
}

export async function namesTypedInTheAiWorkspaceWithoutACaseLeaveAsMarkers({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.getByLabel('Сообщение').fill(TYPED);
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  // The answer names people by the markers the service was sent.
  await ws.getByText(/Упомянуты: .*\[Ученик №1\]/).waitFor();
  await screenshot('answer-with-markers');
  const [sent] = remote.received(CHAT);
  assertMasked(sent.message);
  assert.match(sent.message, /трудно/);
}

export async function theEducatorsFreeModeSendsNoName({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke, { workspace_preset: 'educator_lite', registry_enabled: false, enabled_modules: { ai_consultant_lite: true } });
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  const ws = page.locator('.ai-workspace');
  await ws.getByRole('heading', { name: 'ИИ-помощник педагога' }).waitFor();
  await ws.getByLabel('Ваш случай').fill(TYPED);
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText('Ответ консультанта', { exact: false }).waitFor();
  const [sent] = remote.received(CHAT);
  assertMasked(sent.message);
}

// A panel of the group-work and safe-environment sections had no
// pseudonymiser of its own: the guard masks what is typed there.
export async function theSafeEnvironmentPanelMasksTypedNamesPhonesAndEmails({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'Безопасная среда');
  await page.getByRole('button', { name: 'Новая программа' }).click();
  await page.getByLabel('Название программы *').fill('Профилактика буллинга');
  await page.getByRole('button', { name: 'Сохранить карту' }).click();
  await page.locator('.ok', { hasText: 'Сохранено успешно.' }).waitFor();
  const panel = page.locator('.ai-panel');
  await panel.getByLabel('Запрос к ИИ').fill(`${TYPED} Пишите на kirill.sokolov@example.ru`);
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован', { exact: false }).waitFor();
  const [sent] = remote.received(CHAT);
  assertMasked(sent.message);
  assert.ok(!JSON.stringify(sent).includes('kirill.sokolov'));
}

// A registry person's case: the context header names the person by the
// marker of the case's first participant; the visit's pair field and the
// typed request go out masked.
export async function aRegistryPersonsPairVisitSendsMarkersOnly({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'Консультации');
  const picker = page.getByLabel('ФИО из реестра');
  await picker.fill('сокол');
  await page.locator('.registry-suggestion', { hasText: '6А · 12 лет' }).click();
  await page.getByRole('heading', { name: 'Соколов Кирилл · 6А · 12 лет' }).waitFor();
  const form = page.locator('.visit-form');
  await form.getByLabel('Модальность работы *').selectOption('pair');
  await form.getByLabel('ФИО / Роль второго участника').fill('отец, Соколов Игорь Петрович');
  remote.script(CHAT, { body: { ok: true, reply: 'Протокол заполнен.', segments: { observations: 'Встреча прошла спокойно.' } } });
  const panel = form.locator('.ai-panel');
  await panel.getByRole('tab', { name: 'Внести в карточку (ИИ)' }).click();
  await panel.getByLabel('Запрос к ИИ').fill('Кириллу Соколову и отцу, Игорю Петровичу, трудно договориться; Петя из 7Б толкнул Васю.');
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован. Применить к документу?').waitFor();
  await screenshot('pair-visit');
  const [sent] = remote.received(CHAT);
  const all = JSON.stringify(sent);
  for (const stem of ['Кирил', 'Соколов', 'Игор', 'Петрович', 'Петя', 'Васю', '2013']) assert.ok(!all.includes(stem), `"${stem}" left the machine`);
  assert.match(sent.context, /Парная консультация \(совместный визит\): отец, \[Участник\]/);

  // The expertise of that person: the context header shows the marker, the
  // comment names nobody.
  await page.getByRole('tab', { name: /Экспертиза/ }).click();
  await page.getByRole('group', { name: 'Протокол экспертизы' }).getByRole('button').first().click();
  await page.getByLabel('Комментарий').fill('Кирилл Соколов (09.04.2013) замкнулся после ссоры с отцом.');
  await page.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await page.getByText(/Экспертиза по протоколу .* готова/).waitFor();
  const expertise = remote.received(CHAT).at(-1);
  assert.match(expertise.context, /Кейс: \[Ученик №1\] · 6А · 12 лет/);
  assert.match(expertise.message, /\[Ученик №1\] \(\[Дата рождения\]\) замкнулся после ссоры с отцом/);

  // The assistant with that case active: the typed question names nobody.
  await openSection(page, 'ИИ-Помощник');
  await page.getByLabel('Сообщение').first().fill('Как поддержать Кирилла Соколова после ссоры с отцом?');
  await page.getByRole('button', { name: 'Отправить', exact: true }).first().click();
  await page
    .getByText(/Упомянуты: \[Ученик №1\]/)
    .first()
    .waitFor();
  assert.match(remote.received(CHAT).at(-1).message, /Как поддержать \[Ученик №1\] после ссоры с отцом\?/);
}

// The individual plan's card: its AI note names the person, a parent and
// another case's child in inflected forms, with the birth date and a phone.
export async function anIprCardsNoteLeavesWithMarkersOnly({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke, { enabled_modules: { consultation_journal: true, ipr: true } });
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'ИПР');
  await page.getByLabel('Full Name').fill('Сокол');
  await page.getByRole('option', { name: /Соколов Кирилл/ }).click();
  await page.getByRole('button', { name: 'New Plan' }).click();
  await page.getByLabel('Родители (законные представители) *').fill('Соколов Игорь Петрович, отец, +7 903 111 22 33');
  remote.script(CHAT, { body: { ok: true, reply: 'Поля разобраны.', segments: { birthPlace: 'г. Казань' } } });
  const fill = page.locator('.ai-panel').first();
  await fill
    .getByLabel('Запрос к ИИ')
    .fill(
      'Кириллу Соколову (09.04.2013) тяжело; отец, Игорь Петрович Соколов, звонит с +7 903 111 22 33. С Тимофеем Горбуновым дружит, Петя из 7Б толкнул Васю.',
    );
  await fill.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await fill.getByRole('button', { name: 'Применить к форме' }).waitFor();
  const [sent] = remote.received(CHAT);
  const all = JSON.stringify(sent);
  for (const stem of ['Кирил', 'Соколов', 'Игор', 'Петрович', 'Тимоф', 'Горбун', 'Петя', 'Васю', '09.04.2013', '111 22 33']) {
    assert.ok(!all.includes(stem), `"${stem}" left the machine in ${all}`);
  }
  // The plan's person by its marker; a child of another case, whose marker
  // means nothing here, and the unknown classmates by markers of their own.
  assert.match(sent.message, /\[Ученик №1\] \(\[Дата рождения\]\) тяжело/);
  assert.match(sent.message, /С \[Имя №\d+\] дружит, \[Имя №\d+\] из 7Б толкнул \[Имя №\d+\]/);
  // The father shares the child's surname and is someone else.
  assert.match(sent.message, /отец, \[Имя №\d+\], звонит/);
}

// While the profile's people cannot be read, nothing is sent and the screen
// says why.
export async function nothingIsSentWhileThePeopleCannotBeRead({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd === 'db_list_people_changes') {
      await route.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ err: 'sqlite read list people changes failed: disk I/O error' }),
      });
      return;
    }
    await route.continue();
  });
  await signIn(page, baseURL);
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.getByLabel('Сообщение').fill('Как помочь Василисе?');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await page
    .getByText(/Запрос не отправлен: не удалось загрузить список людей профиля/)
    .first()
    .waitFor();
  assert.deepEqual(remote.received(CHAT), []);
}

// A request whose people never arrive waits no longer than its own limit
// (a support ticket: 5 s), the workspace saying meanwhile that the profile's
// people are being loaded, and is then refused; nothing is sent.
export async function aRequestWaitingForThePeopleSaysWhyAndGivesUpAtItsLimit({ page, baseURL, invoke, declarePeople, screenshot }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await page.route('**/__invoke', async (route) => {
    // The list of people is read and never answered.
    if (route.request().postDataJSON()?.cmd === 'db_list_people_changes') return;
    await route.continue();
  });
  await signIn(page, baseURL);
  await page.evaluate(() => window.dispatchEvent(new CustomEvent('terminal:open-feedback')));
  const form = page.locator('.support-feedback-section');
  await form.getByLabel('Сообщение').fill('Не открывается карточка Василисы Журавлёвой');
  const sent = Date.now();
  await form.getByRole('button', { name: 'Отправить', exact: true }).click();
  await page.getByRole('status').filter({ hasText: 'Загружаем людей профиля, чтобы скрыть их имена' }).waitFor();
  await screenshot('people-loading-notice');
  await form.getByText(/Запрос не отправлен: не удалось загрузить список людей профиля/).waitFor({ timeout: 15_000 });
  const waited = Date.now() - sent;
  assert.ok(waited >= 4500 && waited < 12_000, `waited ${waited} ms`);
  await page.getByRole('status').filter({ hasText: 'Загружаем людей профиля' }).waitFor({ state: 'detached' });
  assert.deepEqual(remote.received('/api/support/ticket'), []);
}

// The annual report: a section the specialist wrote names children; its
// AI panel sends the section as context and the typed request, both masked.
export async function theAnnualReportsPanelMasksItsSectionsAndRequest({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'Годовой отчет');
  await page.getByRole('heading', { name: 'Аналитический отчет за год (Форма 5)' }).waitFor();
  await page
    .locator('.annual-report textarea')
    .nth(0)
    .fill('С Василисой Журавлёвой и Тимофеем Горбуновым работали весь год; Кириллу Соколову (09.04.2013) нужна поддержка.');
  const panel = page.locator('.ai-panel');
  await panel.getByLabel('Запрос к ИИ').fill(TYPED);
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован', { exact: false }).waitFor();
  const [sent] = remote.received(CHAT);
  assertMasked(sent.message);
  for (const stem of STEMS) assert.ok(!String(sent.context).includes(stem), `"${stem}" left the machine in the context`);
}

// Group work: a saved plan's AI panel with the children named in the
// request and in the plan's own title.
export async function theGroupWorkPanelMasksTypedNames({ page, baseURL, invoke, declarePeople }) {
  declarePeople(PEOPLE);
  remote.reset();
  await setUp(invoke);
  await seedPeople(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'Групповая работа');
  await page.getByRole('button', { name: 'Создать план' }).click();
  await page.getByLabel('Название плана').fill('Группа: Василиса Журавлёва, Тимофей Горбунов');
  await page.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await page.locator('.ok', { hasText: 'План сохранён.' }).waitFor();
  const panel = page.locator('.ai-panel').first();
  await panel.getByLabel('Запрос к ИИ').fill(TYPED);
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован', { exact: false }).waitFor();
  const [sent] = remote.received(CHAT);
  assertMasked(sent.message);
  for (const stem of STEMS) assert.ok(!String(sent.context).includes(stem), `"${stem}" left the machine in the context`);
}

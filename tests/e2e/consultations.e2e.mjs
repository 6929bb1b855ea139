// The consultation journal against the real back end: a client started from
// a pseudonym, a registry person chosen with the picker, three visits of
// that person (one filled by the AI against the loopback fake, one saved
// with draft notes only), the automatic workload entries, and what left the
// machine; the expertise of a case whose artifacts read and save failed.
import assert from 'node:assert/strict';
import path from 'node:path';
import { readHosts } from '../../web/common/hosts.js';
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { docxTexts } from './office.mjs';
import { assertNothingIdentifying, startRemoteFake } from './remote-fake.mjs';

const API = readHosts(process.env).apiBase;
const CHAT = '/api/terminal/ai/chat';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const FIXTURE = {
  names: ['Василиса Журавлёва', 'Зинаида Журавлёва'],
  phones: ['+7 (916) 123-45-67'],
  emails: ['zina.zhuravleva@example.ru'],
};

const PASSWORD = 'верный-пароль-2026';

async function seedRegistryPerson(invoke) {
  const caseId = 'reg-vasilisa';
  await invoke('db_insert_case', { caseId, taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()), notesSanitized: '', aliases: [] });
  const artifacts = {
    record_kind: 'registry_subject',
    situation_title: 'Журавлёва Василиса · 7Б · 13 лет',
    situation_kind: 'student_support',
    registry_profile: {
      full_name: 'Василиса Журавлёва',
      grade_class: '7Б',
      age_years: 13,
      phone: '+7 (916) 123-45-67',
      email: 'zina.zhuravleva@example.ru',
      contact_person: 'Зинаида Журавлёва',
    },
  };
  await invoke('db_update_case_artifacts', { caseId, payload: { case_artifacts_json: JSON.stringify(artifacts) } });
  return caseId;
}

// A school psychologist's profile with the registry and both journals on, and Vasilisa in the registry.
async function setUpWithRegistryPerson(invoke) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', registry_enabled: true, enabled_modules: { reception_journal: true, consultation_journal: true } },
  });
  return seedRegistryPerson(invoke);
}

// Signs in and opens the consultations of the registry person
// seedRegistryPerson stored, found by the picker.
async function openRegistryPersonsConsultations(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Консультации' }).click();
  await page.getByLabel('ФИО из реестра').fill('журав');
  await page.locator('.registry-suggestion', { hasText: '7Б · 13 лет' }).click();
  await page.getByRole('heading', { name: 'Журавлёва Василиса · 7Б · 13 лет' }).waitFor();
}

// A new visit of 30 minutes with draft notes only, saved as a draft.
async function saveDraftVisit(form, head) {
  await form.getByRole('button', { name: /2\. Что делали на сессии/ }).click();
  await form.getByLabel(/Что было на встрече \(черновик/).fill('Мысли после встречи: спросить про сон.');
  await form.getByLabel('Длительность (мин)').fill('30');
  await head.getByRole('button', { name: 'Сохранить черновик' }).click();
  await form.getByText('Черновик посещения сохранён — доступны ИИ-инструменты. (Автоматически зафиксировано 30 мин нагрузки)').waitFor();
}

const visitsOf = async (invoke, caseId) => (await invoke('db_list_work_log_entries', { caseId })).filter((e) => e.action_kind === 'consultation');

export async function aClientFromAPseudonymAndThreeVisitsOfARegistryPerson({ page, baseURL, invoke, queueDialogs, dataDir, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  const personId = await setUpWithRegistryPerson(invoke);
  await page.route(`${API}/**`, async (route) => {
    const url = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` }) });
  });

  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Консультации' }).click();
  await page.getByRole('heading', { name: 'Кому ведёте консультацию' }).waitFor();

  // A pseudonym: a blank one is refused, a named one opens its case view.
  const pseudonym = page.getByLabel('Новый псевдоним');
  await pseudonym.fill('7А, тревожность');
  await page.getByRole('button', { name: 'Начать визит' }).click();
  await page.getByRole('heading', { name: '7А, тревожность' }).waitFor();
  await page.getByText('Работа с учеником · псевдоним').waitFor();
  const lite = (await invoke('db_list_case_summaries')).find((s) => s.case_id !== personId);
  const liteArtifacts = JSON.parse(await invoke('db_get_case_artifacts', { caseId: lite.case_id }));
  assert.equal(liteArtifacts.record_kind, 'consultation_lite');
  assert.equal(liteArtifacts.situation_kind, 'student_support');
  await screenshot('pseudonym-case');
  await page.getByRole('button', { name: '← К списку' }).click();

  // Both clients are listed; the picker finds the registry person from two letters.
  await page.getByRole('button', { name: '7А, тревожность' }).waitFor();
  const picker = page.getByLabel('ФИО из реестра');
  await picker.fill('ж');
  assert.equal(await page.locator('.registry-suggestion').count(), 0);
  await picker.fill('журав');
  await page.locator('.registry-suggestion', { hasText: '7Б · 13 лет' }).click();
  await page.getByRole('heading', { name: 'Журавлёва Василиса · 7Б · 13 лет' }).waitFor();
  await page.getByRole('button', { name: 'Причины обращения (Карточка)' }).waitFor();

  const form = page.locator('.visit-form');
  const head = page.locator('.visit-form-head');

  // The reception card inside the visit form saves on its own: a card, no visit.
  const card = form.locator('.visit-step', { hasText: 'Причины обращения (Карточка)' });
  await card.getByPlaceholder('Кто обратился, по чьей инициативе, что привело к встрече.').fill('Классный руководитель: тревога перед контрольными.');
  await card.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await until('the primary card', async () => (await invoke('db_list_session_records', { caseId: personId })).some((r) => Number(r.session_no) === 0));
  assert.deepEqual(await visitsOf(invoke, personId), []);

  // Visit 1: a high-risk visit saved whole, with its workload entry.
  await form.getByLabel('Уровень риска *').selectOption('high');
  await form.getByRole('button', { name: /2\. Что делали на сессии/ }).click();
  await form.getByLabel(/Чистовик: Что было на встрече/).fill('Жалобы на тревогу перед контрольными.');
  await head.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await form.getByText('Карточка сессии сохранена. (Автоматически зафиксировано 45 мин нагрузки)').waitFor();
  await form.getByRole('heading', { name: 'Карточка визита' }).waitFor();
  const [first] = await visitsOf(invoke, personId);
  assert.match(first.note, /"riskLevel":"high"/);
  assert.equal(first.minutes, 45);
  await page.locator('.visit-tile').first().getByText('45 мин').waitFor();

  // Visit 2: filled by the AI from a told narrative, then saved.
  await page.locator('.visit-tile-add').click();
  await form.getByRole('heading', { name: 'Новый визит' }).waitFor();
  remote.script(CHAT, {
    body: {
      ok: true,
      reply: 'Протокол заполнен.',
      segments: {
        observations: 'Клиентка рассказала о ссоре с подругой.',
        interventions: 'Разбор ситуации, дыхательные упражнения.',
        themes: 'REL_PEER, PSY_ANXIETY',
      },
    },
  });
  const panel = form.locator('.ai-panel');
  await panel.getByRole('tab', { name: 'Внести в карточку (ИИ)' }).click();
  await panel
    .getByLabel('Запрос к ИИ')
    .fill('Василиса Журавлёва поссорилась с подругой; мама Зинаида Журавлёва просит перезвонить +7 (916) 123-45-67 или написать zina.zhuravleva@example.ru');
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован. Применить к документу?').waitFor();
  await panel.getByRole('button', { name: 'Применить к форме' }).click();
  await form.getByText('Поля приема (DAP) и темы автоматически заполнены. Не забудьте сохранить карточку сессии!').waitFor();
  assert.equal(await form.getByLabel(/Чистовик: Что делали/).inputValue(), 'Разбор ситуации, дыхательные упражнения.');
  await screenshot('ai-fill');
  await form.getByLabel('Длительность (мин)').fill('60');
  await head.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await form.getByText('Карточка сессии сохранена. (Автоматически зафиксировано 60 мин нагрузки)').waitFor();
  const filled = (await visitsOf(invoke, personId)).find((v) => v.minutes === 60);
  const filledNote = JSON.parse(filled.note);
  assert.equal(filledNote.observations, 'Клиентка рассказала о ссоре с подругой.');
  assert.deepEqual(filledNote.sessionTags.themes.catalog, ['REL_PEER', 'PSY_ANXIETY']);

  // Visit 3: draft notes only, saved as a draft; reopened, the notes are there.
  await page.locator('.visit-tile-add').click();
  await form.getByRole('heading', { name: 'Новый визит' }).waitFor();
  await saveDraftVisit(form, head);
  await until('three tiles', async () => (await page.locator('.visit-tile:not(.visit-tile-add)').count()) === 3);
  await page.locator('.visit-tile', { hasText: '45 мин' }).click();
  await until('the first visit', async () => (await form.getByLabel(/Чистовик: Что было на встрече/).inputValue()) === 'Жалобы на тревогу перед контрольными.');
  await page.locator('.visit-tile', { hasText: '30 мин' }).click();
  await until(
    'the draft note',
    async () => (await form.getByLabel(/Что было на встрече \(черновик/).inputValue()) === 'Мысли после встречи: спросить про сон.',
  );
  await screenshot('three-visits');

  // The workload: one automatic entry per first save, with the visit's minutes.
  const work = await invoke('db_list_work_entries', { activityKinds: ['consultation'], fromDate: null, toDate: null });
  assert.deepEqual(
    work.map((w) => w.minutes_actual).sort((a, b) => a - b),
    [30, 45, 60],
  );
  // The visit filled with two themes names them after the title; a registry
  // person is coded by the code of her registry entry, the same on each visit.
  assert.deepEqual(
    work.map((w) => w.title).sort(),
    ['Консультация (Авто)', 'Консультация (Авто)', 'Консультация (Авто): Дружба, одиночество, давление сверстников; PSY_ANXIETY'].sort(),
  );
  const code = work[0].anonymous_code;
  assert.match(code, /^Ученик-[0-9A-Z]{6}$/);
  assert.ok(
    work.every((w) => w.case_id === personId && w.anonymous_code === code),
    JSON.stringify(work),
  );
  assert.ok(!JSON.stringify(work).includes('Журавл'), JSON.stringify(work));
  const dashboard = await invoke('db_dashboard_l1');
  assert.equal(dashboard.total_consultation_count, 3);
  assert.equal(dashboard.elevated_risk_sessions, 1);

  // Nothing identifying reached the remote service.
  const chats = remote.received(CHAT);
  assert.equal(chats.length, 1);
  assertNothingIdentifying(chats, FIXTURE);
  // The registry person is the case's first participant, a school's student.
  assert.match(chats[0].message, /\[Ученик №1\] поссорилась с подругой; мама \[Контакт\] просит перезвонить \[Телефон\] или написать \[Email\]/);

  // The journal 4Б as the head teacher reads it in LibreOffice: each of the
  // three visits names the pupil by her code, dated as the Russian edition
  // writes dates, and nowhere by her name.
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Нагрузка' }).click();
  await page.getByRole('tab', { name: '4Б Консультирование' }).click();
  await until('three entries', async () => (await page.locator('.workload-entry').count()) === 3);
  const file = path.join(dataDir, 'journal-4b-registry.docx');
  await queueDialogs({ paths: [file] });
  await page.getByRole('button', { name: 'Экспорт DOCX' }).click();
  await page.getByText(`Файл сохранён: ${file}`).waitFor();
  await screenshot('journal-4b-registry');
  const text = (await docxTexts({ '4b.docx': file }))['4b.docx'].replace(/\s+/g, ' ');
  const day = work[0].work_date.split('-').reverse().join('.');
  assert.equal(text.split(code).length - 1, 3, `4Б codes each visit: ${text}`);
  assert.equal(text.split(day).length - 1, 3, `4Б dates each visit ${day}: ${text}`);
  assert.ok(!text.includes(work[0].work_date), `4Б keeps an ISO date: ${text}`);
  assert.ok(!/Василиса|Журавл/.test(text), `4Б names the pupil: ${text}`);
}
aClientFromAPseudonymAndThreeVisitsOfARegistryPerson.timeoutMs = 90_000;

// The automatic work entry of a visit codes the case for the journals: the
// registry entry's code as its code, the visit's themes as its reason, the visit's
// conclusions (names turned into markers) as its notes; it is written once
// and the exported 4Б, read back in LibreOffice, says all three.
export async function aVisitsWorkEntryCodesTheCaseInJournal4b({ page, baseURL, invoke, queueDialogs, dataDir, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', registry_enabled: true, enabled_modules: { reception_journal: true, consultation_journal: true } },
  });
  const personId = 'reg-coded';
  await invoke('db_insert_case', {
    caseId: personId,
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [{ alias_id: 'al-1', role: 'student', role_no: 1, real_name: 'Василиса Журавлёва' }],
  });
  const artifacts = {
    record_kind: 'registry_subject',
    situation_title: 'Журавлёва Василиса · 7Б · 13 лет',
    situation_kind: 'student_support',
    registry_profile: { full_name: 'Василиса Журавлёва', grade_class: '7Б', age_years: 13 },
  };
  await invoke('db_update_case_artifacts', { caseId: personId, payload: { case_artifacts_json: JSON.stringify(artifacts) } });
  await page.route(`${API}/**`, async (route) => {
    const url = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` }) });
  });

  await openRegistryPersonsConsultations(page, baseURL);

  const form = page.locator('.visit-form');
  const head = page.locator('.visit-form-head');
  remote.script(CHAT, {
    body: {
      ok: true,
      reply: 'Протокол заполнен.',
      segments: { observations: 'Разговор о ссоре с подругой.', response: 'Василиса стала спокойнее, конфликт исчерпан.', themes: 'REL_PEER' },
    },
  });
  const panel = form.locator('.ai-panel');
  await panel.getByRole('tab', { name: 'Внести в карточку (ИИ)' }).click();
  await panel.getByLabel('Запрос к ИИ').fill('Ссора с подругой, помирились.');
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByRole('button', { name: 'Применить к форме' }).click();
  await form.getByText('Поля приема (DAP) и темы автоматически заполнены. Не забудьте сохранить карточку сессии!').waitFor();
  await head.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await form.getByText('Карточка сессии сохранена. (Автоматически зафиксировано 45 мин нагрузки)').waitFor();

  const expected = {
    title: 'Консультация (Авто): Дружба, одиночество, давление сверстников',
    notes: '[Ученик №1] стала спокойнее, конфликт исчерпан.',
  };
  const entriesNow = async () => invoke('db_list_work_entries', { activityKinds: ['consultation'], fromDate: null, toDate: null });
  const [entry] = await entriesNow();
  assert.deepEqual({ title: entry.title, notes: entry.notes }, expected);
  assert.match(entry.anonymous_code, /^Ученик-[0-9A-Z]{6}$/);

  // A later save of the visit leaves the work entry as it was written.
  // (the step of the conclusions is open: the AI filled it)
  await form.getByLabel('Текущие выводы').fill('Совсем другой итог.');
  await head.getByRole('button', { name: 'Сохранить изменения' }).click();
  await form.getByText('Карточка обновлена.').waitFor();
  const after = await entriesNow();
  assert.equal(after.length, 1);
  assert.deepEqual(after[0], entry);

  // The journal 4Б as the head teacher reads it.
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Нагрузка' }).click();
  await page.getByRole('tab', { name: '4Б Консультирование' }).click();
  await page.locator('.workload-entry').first().waitFor();
  const file = path.join(dataDir, 'journal-4b-coded.docx');
  await queueDialogs({ paths: [file] });
  await page.getByRole('button', { name: 'Экспорт DOCX' }).click();
  await page.getByText(`Файл сохранён: ${file}`).waitFor();
  await screenshot('journal-4b-coded');
  const text = (await docxTexts({ '4b.docx': file }))['4b.docx'].replace(/\s+/g, ' ');
  for (const part of [entry.anonymous_code, 'Консультация (Авто): Дружба,', 'сверстников', 'спокойнее'])
    assert.ok(text.includes(part), `4Б lacks ${part}: ${text}`);
  assert.ok(!/Василиса|Журавл/.test(text), `4Б names the pupil: ${text}`);
}
aVisitsWorkEntryCodesTheCaseInJournal4b.timeoutMs = 90_000;

// Enter in the name field is refused with its reason while the start button
// is disabled: first the acknowledgement, then a blank name; then it starts.
export async function enterInTheNewPseudonymFieldSaysWhyItIsRefused({ page, baseURL, invoke }) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', enabled_modules: { reception_journal: true, consultation_journal: true } },
  });
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Консультации' }).click();
  const pseudonym = page.getByLabel('Новый псевдоним');
  await pseudonym.fill('7А, тревожность');
  assert.equal(await page.getByRole('button', { name: 'Начать визит' }).isDisabled(), true);
  await pseudonym.press('Enter');
  await page.getByText('Подтвердите, что понимаете ограничения упрощённого режима.').waitFor();
  await page.getByLabel('Понимаю: не ввожу полные персональные данные — только псевдоним или метку.').check();
  await pseudonym.fill('   ');
  await pseudonym.press('Enter');
  await page.getByText('Укажите короткое название — как вы узнаете клиента в работе.').waitFor();
  assert.deepEqual(await invoke('db_list_case_summaries'), []);
  await pseudonym.fill('7А, тревожность');
  await pseudonym.press('Enter');
  await page.getByRole('heading', { name: '7А, тревожность' }).waitFor();
  assert.equal((await invoke('db_list_case_summaries')).length, 1);
}

// The expertise tab of a case whose artifacts read fails shows the reason;
// a failed save shows its own, and the save that works clears both lines
// and keeps the results stored before (the failed read left none on screen).
export async function anExpertiseSavedAfterFailuresClearsTheErrorLinesAndKeepsStoredResults({ page, baseURL, invoke }) {
  remote.reset();
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', enabled_modules: { reception_journal: true, consultation_journal: true } },
  });
  await page.route(`${API}/**`, async (route) => {
    const url = new URL(route.request().url());
    await route.fulfill({ response: await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` }) });
  });
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Консультации' }).click();
  await page.getByLabel('Новый псевдоним').fill('7А, тревожность');
  await page.getByLabel('Понимаю: не ввожу полные персональные данные — только псевдоним или метку.').check();
  await page.getByRole('button', { name: 'Начать визит' }).click();
  await page.getByRole('heading', { name: '7А, тревожность' }).waitFor();
  const [{ case_id: caseId }] = await invoke('db_list_case_summaries');
  const artifactsOf = async () => JSON.parse(await invoke('db_get_case_artifacts', { caseId }));
  const earlier = { text: 'Прежнее заключение', saved_at: '2026-01-01T00:00:00.000Z' };
  await invoke('db_update_case_artifacts', { caseId, payload: { case_artifacts_json: JSON.stringify({ ...(await artifactsOf()), expert: { earlier } }) } });

  const fail = { read: true, write: false };
  await page.route('**/__invoke', async (route) => {
    const cmd = route.request().postDataJSON()?.cmd;
    const failed = (cmd === 'db_get_case_artifacts' && fail.read) || (cmd === 'db_update_case_artifacts' && fail.write);
    if (failed) {
      fail.write = false;
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: `sqlite ${cmd} failed: disk I/O error` }) });
      return;
    }
    await route.continue();
  });
  await page.getByRole('tab', { name: /Экспертиза/ }).click();
  const view = page.locator('.expertise-view');
  await view.locator('.case-expertise-panel .error', { hasText: 'sqlite db_get_case_artifacts failed: disk I/O error' }).waitFor();
  fail.read = false;

  await page.getByRole('group', { name: 'Протокол экспертизы' }).getByRole('button').first().click();
  await page.getByLabel('Комментарий').fill('Тревога перед контрольными.');
  await page.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await page.getByText(/Экспертиза по протоколу .* готова/).waitFor();
  fail.write = true;
  await page.getByRole('button', { name: 'Сохранить в карточку' }).click();
  await view.locator('.expert-panel .error', { hasText: 'sqlite db_update_case_artifacts failed: disk I/O error' }).waitFor();
  await page.getByRole('button', { name: 'Сохранить в карточку' }).click();
  await page.getByText('Экспертиза (всё дело) сохранена в деле.').waitFor();
  await until('no error line left', async () => (await view.locator('.error').count()) === 0);
  const { expert } = await artifactsOf();
  assert.deepEqual(expert.earlier, earlier);
  assert.equal(Object.keys(expert).length, 2);
}

// A new visit started while the answers of the save before it are still on
// their way stays new: its draft is stored as a visit of its own, and the
// visit saved before keeps its length and notes.
export async function aNewVisitStartedBeforeTheLastSaveAnsweredStaysNew({ page, baseURL, invoke, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  const personId = await setUpWithRegistryPerson(invoke);
  await openRegistryPersonsConsultations(page, baseURL);
  const form = page.locator('.visit-form');
  const head = page.locator('.visit-form-head');
  await form.getByRole('heading', { name: 'Новый визит' }).waitFor();

  // The list read that follows the save is held until "+" was pressed.
  let release;
  const held = new Promise((resolve) => (release = resolve));
  let holding = false;
  await page.route('**/__invoke', async (route) => {
    if (holding && route.request().postDataJSON()?.cmd === 'db_list_work_log_entries') await held;
    await route.continue();
  });
  holding = true;
  await form.getByRole('button', { name: /2\. Что делали на сессии/ }).click();
  await form.getByLabel(/Чистовик: Что было на встрече/).fill('Жалобы на тревогу перед контрольными.');
  await head.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await form.getByText('Карточка сессии сохранена. (Автоматически зафиксировано 45 мин нагрузки)').waitFor();
  await page.locator('.visit-tile-add').click();
  await form.getByRole('heading', { name: 'Новый визит' }).waitFor();
  holding = false;
  release();
  await until('the saved visit listed', async () => (await page.locator('.visit-tile:not(.visit-tile-add)').count()) === 1);
  await form.getByRole('heading', { name: 'Новый визит' }).waitFor();

  await saveDraftVisit(form, head);
  const visits = await visitsOf(invoke, personId);
  assert.deepEqual(visits.map((v) => v.minutes).sort(), [30, 45]);
  const first = JSON.parse(visits.find((v) => v.minutes === 45).note);
  assert.equal(first.observations, 'Жалобы на тревогу перед контрольными.');
}

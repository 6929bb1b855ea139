// The planning screens against the real back end: a group-work plan whose
// table is edited, has rows deleted and reads back intact; a safe-environment
// programme that the manager dashboard counts; an annual report drafted by
// the remote fake from the profile's real figures (and what left the machine),
// typed offline and found again after the application is closed, and AI
// answers declined without losing either the typed text or the answer.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { assertNothingIdentifying, startRemoteFake } from './remote-fake.mjs';
import { cutOffTheNetwork, routeApiToFake } from './page-helpers.mjs';

const CHAT = '/api/terminal/ai/chat';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const PASSWORD = 'верный-пароль-2026';
const setUpSchool = (invoke) =>
  completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', enabled_modules: { reception_journal: true, consultation_journal: true, group_sessions: true, safe_environment: true } },
  });

async function openSection(page, baseURL, label) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  const rail = page.locator('aside.workspace-sidebar');
  await rail.waitFor();
  await rail.getByRole('button', { name: label }).click();
}

const cell = (page, column, row) => page.getByLabel(`${column} ${row}`, { exact: true });

async function tableRows(page) {
  return page.locator('.plan-rows-table tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll('input')].map((i) => i.value)));
}

// Cells that a naive row-tag form would lose or move: empty interior cells,
// a first row holding header words, "|" and the row tags typed in a cell.
const ROWS = [
  ['1', 'Срок и охват', '', 'Круг', '45'],
  ['2', 'Лишняя строка', 'Удалить', '', ''],
  ['3', 'Я | Мы', 'Цель [ROW]x[/ROW]', '', '40 мин'],
];

export async function aGroupPlanTableEditedTrimmedAndReopenedIntact({ page, baseURL, invoke, screenshot }) {
  await setUpSchool(invoke);
  await openSection(page, baseURL, 'Групповая работа');
  await page.getByText('Пока нет планов. Создайте первый — укажите название и заполните таблицу строк.').waitFor();
  await page.getByRole('button', { name: 'Создать план' }).click();
  await page.getByRole('heading', { name: 'Новый план' }).waitFor();
  assert.equal(await page.getByRole('tab', { name: 'Вкладка 2: Отчёт по занятию' }).isDisabled(), true);

  // A blank title stops the save on the page.
  await page.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await page.locator('.ai-error', { hasText: 'Укажите название плана.' }).waitFor();

  await page.getByLabel('Название плана').fill('Профилактика тревожности, 7А');
  await page.getByLabel('Законодательные меры, социальные нормы и общественные инициативы').check();
  await page.getByText('Строк пока нет — нажмите «Добавить строку» и заполните таблицу вручную.').waitFor();
  const columns = ['№ занятия', 'Тема', 'Цель', 'Формат', 'Длительность'];
  for (const [r, row] of ROWS.entries()) {
    await page.getByRole('button', { name: 'Добавить строку' }).click();
    for (const [c, text] of row.entries()) if (text !== '') await cell(page, columns[c], r + 1).fill(text);
  }
  await page.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await page.locator('.ok', { hasText: 'План сохранён.' }).waitFor();
  await page.getByRole('heading', { name: 'План групповой работы' }).waitFor();

  // The middle row deleted; the rest read back in place after a reload.
  await page.getByRole('button', { name: 'Удалить строку' }).nth(1).click();
  await page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await page.locator('.ok', { hasText: 'План сохранён.' }).waitFor();
  const [stored] = await invoke('db_list_group_sessions');
  assert.equal(JSON.parse(stored.prevention_work_types_json).catalog[0], 'L1_universal_0');
  assert.equal(JSON.parse(stored.audience_json).groups.length, 3);
  assert.equal(stored.prevention_link, 'L1_universal');

  await openSection(page, baseURL, 'Групповая работа');
  await page.getByRole('button', { name: 'Профилактика тревожности, 7А' }).click();
  await page.getByRole('heading', { name: 'План групповой работы' }).waitFor();
  assert.deepEqual(await tableRows(page), [ROWS[0], ROWS[2]]);
  assert.equal(await page.getByLabel('Законодательные меры, социальные нормы и общественные инициативы').isChecked(), true);
  await screenshot('reopened');

  // Every row deleted: the plan reopens without rows.
  for (let k = 0; k < 2; k += 1) await page.getByRole('button', { name: 'Удалить строку' }).first().click();
  await page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await page.locator('.ok', { hasText: 'План сохранён.' }).waitFor();
  await page.getByRole('button', { name: '← К списку' }).click();
  await page.getByRole('button', { name: 'Профилактика тревожности, 7А' }).click();
  await page.getByText('Строк пока нет — нажмите «Добавить строку» и заполните таблицу вручную.').waitFor();
  assert.deepEqual(await tableRows(page), []);
}

export async function aSafeEnvironmentProgrammeCountedByTheManagerDashboard({ page, baseURL, invoke, screenshot }) {
  remote.reset();
  await setUpSchool(invoke);
  await routeApiToFake(page, remote);
  await openSection(page, baseURL, 'Безопасная среда');
  await page.getByText('Пока нет сохранённых программ — нажмите «Новая программа».').waitFor();
  await page.getByRole('button', { name: 'Новая программа' }).click();
  const year = await page.getByLabel('Период / Учебный год').inputValue();
  assert.match(year, /^\d{4}–\d{4}$/);

  // A blank title is refused on the page and shown; nothing is stored.
  await page.getByRole('button', { name: 'Сохранить карту' }).click();
  await page.locator('.error', { hasText: 'Укажите название программы.' }).waitFor();
  assert.deepEqual(await invoke('db_list_organization_programs'), []);

  await page.getByLabel('Название программы *').fill('Профилактика буллинга');
  await page.getByLabel('Выборочная профилактика (Первичная - Группы риска): быстрый выбор').selectOption('Родительские клубы взаимоподдержки');
  await page.getByRole('button', { name: 'Сохранить карту' }).click();
  await page.locator('.ok', { hasText: 'Сохранено успешно.' }).waitFor();
  await page.getByRole('heading', { name: 'Программа безопасности' }).waitFor();

  // An AI plan applied: its text and suggested actions are saved with the card.
  remote.script(CHAT, {
    body: {
      ok: true,
      reply: 'План программы готов.',
      raw_text: 'План программы готов.',
      segments: { suggested_actions: JSON.stringify([{ category: 'universal', actionName: 'Уроки безопасного поведения' }]) },
    },
  });
  const panel = page.locator('.ai-panel');
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByRole('button', { name: 'Применить к форме' }).click();
  await page.locator('.ok', { hasText: 'Сохранено успешно.' }).waitFor();
  await page.getByRole('button', { name: '← К списку' }).click();
  await page.getByText('План ✓').waitFor();
  await screenshot('journal');

  const [program] = await invoke('db_list_organization_programs');
  assert.equal(program.title, 'Профилактика буллинга');
  assert.equal(program.program_year, year);
  assert.equal(program.plan_text, 'План программы готов.');
  assert.deepEqual(
    JSON.parse(program.artifacts_json).actions.map((a) => [a.category, a.actionName]),
    [
      ['selective', 'Родительские клубы взаимоподдержки'],
      ['universal', 'Уроки безопасного поведения'],
    ],
  );
  const manager = await invoke('db_manager_dashboard_l1');
  assert.equal(manager.totals.organization_programs_year, 1);
}

const today = () => new Date().toISOString().slice(0, 10);

async function seedFigures(invoke) {
  const entry = (entryId, activityKind, minutesActual, audienceContingent) =>
    invoke('db_add_work_entry', {
      entryId,
      workDate: today(),
      minutesActual,
      activityKind,
      title: 'Беседа с Василисой Журавлёвой',
      notes: 'Мама, тел. +7 (916) 123-45-67',
      subjectLabel: 'Василиса Журавлёва',
      audienceContingent,
    });
  await entry('w1', 'consultation', 30, 'parents');
  await entry('w2', 'consultation', 45, 'parents');
  await entry('w3', 'group_session', 60, 'students');
  for (const id of ['g1', 'g2']) {
    await invoke('db_add_group_session', { sessionId: id, title: 'Группа Тимофея Горбунова', sessionDate: today(), durationMinutes: 40, theme: '', notes: '' });
  }
  // One situation case and three imported pupils: one case in work.
  const passport = JSON.stringify({
    category_key: 'generic_prevention',
    x_stage: 'X2_Diag',
    y_level: 'Y1_Normal',
    m_modality: [],
    executor_role: 'Психолог',
    org_scale: 'Individual',
    topic_tags: [],
  });
  await invoke('db_insert_case', {
    caseId: 'a1000000-0000-4000-a000-000000000001',
    taxonomyPassportJson: passport,
    notesSanitized: '',
    aliases: [],
    caseArtifactsJson: JSON.stringify({ record_kind: 'situation', situation_title: 'Конфликт на перемене' }),
  });
  const pupil = (n, name) => ({
    case_id: `a1000000-0000-4000-a000-00000000010${n}`,
    case_artifacts_json: JSON.stringify({
      record_kind: 'registry_subject',
      situation_title: name,
      situation_kind: 'school',
      registry_profile: { full_name: name },
    }),
  });
  const imported = await invoke('db_insert_registry_subjects', {
    taxonomyPassportJson: passport,
    subjects: [pupil(1, 'Василиса Журавлёва'), pupil(2, 'Тимофей Горбунов'), pupil(3, 'Ольга Петрова')],
  });
  assert.equal(imported.created, 3);
}

const FIXTURE = { names: ['Ольга Петрова', 'Василиса Журавлёва', 'Тимофей Горбунов'], phones: ['+7 (916) 123-45-67'], emails: [] };

export async function anAnnualReportDraftedFromTheProfilesFigures({ page, baseURL, invoke, queueDialogs, dialogLog, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await setUpSchool(invoke);
  await seedFigures(invoke);
  await routeApiToFake(page, remote);
  await openSection(page, baseURL, 'Годовой отчет');
  await page.getByRole('heading', { name: 'Аналитический отчет за год (Форма 5)' }).waitFor();

  const section = (n) => page.locator('.annual-report textarea').nth(n);
  const draft = (b) => ({ delayMs: 400, body: { ok: true, reply: `Черновик: ${b.message}` } });
  remote.script(CHAT, draft, draft, draft, draft);
  await page.getByRole('button', { name: 'Сгенерировать черновики разделов' }).click();
  // While step 1 runs both step buttons read busy.
  await page.getByRole('button', { name: 'Генерация...' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Сборка...' }).isDisabled(), true);
  await page.getByText("Разделы заполнены. Вы можете отредактировать их и запустить 'Финальную сборку'.").waitFor();
  assert.match(await section(0).inputValue(), /^Черновик: Напиши раздел 'Анализ работы с учащимися'/);
  assert.match(await section(3).inputValue(), /^Черновик: Напиши раздел 'Общие выводы/);

  const drafts = remote.received(CHAT);
  assert.equal(drafts.length, 4);
  assert.equal(new Set(drafts.map((b) => b.session_id)).size, 4);
  for (const b of drafts) {
    assert.equal(b.mode, 'consultant');
    for (const figure of [
      'Активных случаев сопровождения: 1;',
      'Групповых занятий в журнале: 2',
      '- Консультирование: записей 2, 75 мин',
      '- Групповое занятие: записей 1, 60 мин',
      '- Родители: записей 2, 75 мин',
    ]) {
      assert.ok(b.context.includes(figure), `context lacks ${figure}:\n${b.context}`);
    }
  }
  assertNothingIdentifying(drafts, FIXTURE);

  // One refused draft: no section changes and the status names the section.
  await section(1).fill('Моя правка');
  remote.script(
    CHAT,
    { body: { ok: true, reply: 'a' } },
    { body: { ok: false, error: 'quota_exceeded' } },
    { body: { ok: true, reply: 'c' } },
    { body: { ok: true, reply: 'd' } },
  );
  await page.getByRole('button', { name: 'Сгенерировать черновики разделов' }).click();
  const status = page.locator('.annual-status', { hasText: 'Ошибка:' });
  await status.waitFor();
  assert.match(await status.textContent(), /^Ошибка: раздел «.+»: quota_exceeded$/);
  assert.equal(await section(1).inputValue(), 'Моя правка');

  // Final assembly: one request carrying the four sections.
  remote.reset();
  remote.script(CHAT, { body: { ok: true, text: 'Сводный текст отчёта.' } });
  await page.getByRole('button', { name: 'Запустить финальную сборку' }).click();
  await page.getByText("Финальная сборка завершена. Результат помещен в поле 'Общие выводы' (для копирования).").waitFor();
  assert.equal(await section(3).inputValue(), 'Сводный текст отчёта.');
  const [assembly] = remote.received(CHAT);
  assert.match(assembly.message, /Родители и педагоги:\nМоя правка\n/);
  assertNothingIdentifying([assembly], FIXTURE);
  await screenshot('assembled');

  // Leaving the section and coming back finds the four texts again; none of
  // them was put in web storage.
  const texts = async () => Promise.all([0, 1, 2, 3].map((n) => section(n).inputValue()));
  const before = await texts();
  const rail = page.locator('aside.workspace-sidebar');
  await rail.getByRole('button', { name: 'Дашборд' }).click();
  await page.locator('.annual-report').waitFor({ state: 'detached' });
  await rail.getByRole('button', { name: 'Годовой отчет' }).click();
  await section(3).waitFor();
  // The sections fill (and take typing) once the stored texts are read.
  await until('the stored texts', async () => JSON.stringify(await texts()) === JSON.stringify(before));
  const stored = await page.evaluate(() => [localStorage, sessionStorage].flatMap((s) => Object.keys(s).map((k) => s.getItem(k))).join('\n'));
  assert.ok(!stored.includes('Моя правка') && !stored.includes('Сводный текст отчёта.'), stored);

  // Drafts that would replace written texts are asked about first (sections
  // 1 and 3 would get the drafts they hold already, 2 and 4 lose the edit and
  // the assembly): "no" keeps every text, "yes" puts the drafts in.
  remote.reset();
  remote.script(CHAT, draft, draft, draft, draft, draft, draft, draft, draft);
  await queueDialogs({ answers: [false] });
  await page.getByRole('button', { name: 'Сгенерировать черновики разделов' }).click();
  await page.getByText('Ответ ИИ не подставлен: тексты разделов оставлены как были.').waitFor();
  assert.deepEqual(await texts(), before);
  const asked = (await dialogLog()).messages.filter((m) => m.question);
  assert.deepEqual(
    asked.map((m) => m.message),
    ['Заменить текст разделов 2, 4 ответом ИИ? Написанное там сейчас будет потеряно.'],
  );
  await queueDialogs({ answers: [true] });
  await page.getByRole('button', { name: 'Сгенерировать черновики разделов' }).click();
  await page.getByText("Разделы заполнены. Вы можете отредактировать их и запустить 'Финальную сборку'.").waitFor();
  assert.match(await section(1).inputValue(), /^Черновик: Напиши раздел 'Анализ работы с педагогами/);
}

const annualSections = (page) => page.locator('.annual-report textarea');
const annualTexts = (page) => Promise.all([0, 1, 2, 3].map((n) => annualSections(page).nth(n).inputValue()));
const SAVED = 'Тексты сохранены в профиле.';

// Every file of the data folder holding `text` as it is written (UTF-8).
async function filesHolding(dir, text) {
  const needle = Buffer.from(text, 'utf8');
  const out = [];
  for (const entry of await fs.readdir(dir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath ?? entry.path, entry.name);
    if ((await fs.readFile(file)).includes(needle)) out.push(file);
  }
  return out;
}

// The application closed and started again: a new server process on the
// same data folder, the page loaded anew (offline when `offline`) and the
// profile unlocked.
async function reopenAnnualReport(page, restartServer, offline = false) {
  const again = await restartServer();
  if (offline) await cutOffTheNetwork(page, again.baseURL);
  await openSection(page, again.baseURL, 'Годовой отчет');
  await page.locator('.annual-saving', { hasText: SAVED }).waitFor();
  return again;
}

export async function anAnnualReportTypedOfflineIsThereAfterARestart({ page, baseURL, invoke, dataDir, restartServer, screenshot }) {
  await setUpSchool(invoke);
  const online = await cutOffTheNetwork(page, baseURL);
  await openSection(page, baseURL, 'Годовой отчет');
  await page.locator('.annual-saving', { hasText: SAVED }).waitFor();
  const sections = annualSections(page);
  await sections.nth(0).click();
  await page.keyboard.type('Проведено 40 консультаций с учащимися 5-х классов.');
  await sections.nth(3).fill('Задачи на следующий год: адаптация пятиклассников');
  await page.locator('.annual-saving', { hasText: SAVED }).waitFor();
  await page.getByText('Учебный год ', { exact: false }).waitFor();

  // Offline the AI step fails and names the failure; the texts stay.
  await page.getByRole('button', { name: 'Сгенерировать черновики разделов' }).click();
  await page.locator('.annual-status', { hasText: 'Ошибка:' }).waitFor();
  const typed = await annualTexts(page);
  assert.deepEqual(typed, ['Проведено 40 консультаций с учащимися 5-х классов.', '', '', 'Задачи на следующий год: адаптация пятиклассников']);
  const stored = await page.evaluate(() => [localStorage, sessionStorage].flatMap((s) => Object.keys(s).map((k) => s.getItem(k))).join('\n'));
  assert.ok(!stored.includes('консультаций') && !stored.includes('пятиклассников'), stored);
  await screenshot('typed-offline');

  // The window closed once the last edit was saved: the text is there after
  // the restart, and no file holds it in clear.
  await sections.nth(1).fill('Родительское собрание');
  await page.locator('.annual-saving', { hasText: 'Сохранение...' }).waitFor();
  await page.locator('.annual-saving', { hasText: SAVED }).waitFor();
  await online();
  const again = await reopenAnnualReport(page, restartServer, true);
  assert.deepEqual(await annualTexts(page), [typed[0], 'Родительское собрание', '', typed[3]]);
  assert.deepEqual(await filesHolding(dataDir, 'пятиклассников'), []);
  assert.equal((await again.invoke('db_get_annual_report')).conclusions_text, typed[3]);
  await screenshot('after-restart');
}

export async function aDeclinedAiAnswerStaysWithItsApplyButton({ page, baseURL, invoke, queueDialogs, restartServer, screenshot }) {
  remote.reset();
  await setUpSchool(invoke);
  await routeApiToFake(page, remote);
  await openSection(page, baseURL, 'Годовой отчет');
  await page.locator('.annual-saving', { hasText: SAVED }).waitFor();
  const sections = annualSections(page);
  await sections.nth(3).fill('Мои выводы за год');

  // The AI panel's report: "no" keeps the typed text, and the answer with
  // its apply button; "yes" later puts it in.
  const panel = page.locator('.ai-panel');
  await panel.getByRole('tab', { name: 'Сгенерировать отчёт' }).click();
  remote.script(CHAT, { body: { ok: true, reply: 'Отчёт ИИ о работе за год.' } });
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  const apply = panel.getByRole('button', { name: 'Применить к форме' });
  await queueDialogs({ answers: [false] });
  await apply.click();
  await page.getByText('Ответ ИИ не подставлен: тексты разделов оставлены как были.').waitFor();
  assert.equal(await sections.nth(3).inputValue(), 'Мои выводы за год');
  assert.equal(await apply.isVisible(), true);
  await panel.locator('.ai-msg.ai', { hasText: 'Отчёт ИИ о работе за год.' }).waitFor();
  await screenshot('panel-answer-declined');
  await queueDialogs({ answers: [true] });
  await apply.click();
  await apply.waitFor({ state: 'detached' });
  assert.equal(await sections.nth(3).inputValue(), 'Отчёт ИИ о работе за год.');

  // Step 1's drafts declined: they wait on offer with their own button.
  await sections.nth(0).fill('Мой раздел об учащихся');
  const draft = (b) => ({ body: { ok: true, reply: `Черновик: ${b.message.slice(0, 40)}` } });
  remote.script(CHAT, draft, draft, draft, draft);
  await queueDialogs({ answers: [false] });
  await page.getByRole('button', { name: 'Сгенерировать черновики разделов' }).click();
  const offer = page.locator('.annual-offer');
  await offer.getByRole('button', { name: 'Подставить ответ ИИ' }).waitFor();
  assert.equal(await sections.nth(0).inputValue(), 'Мой раздел об учащихся');
  assert.match(await offer.textContent(), /Черновик: Напиши раздел 'Анализ работы с учащимися/);
  await screenshot('drafts-declined');
  await queueDialogs({ answers: [true] });
  await offer.getByRole('button', { name: 'Подставить ответ ИИ' }).click();
  await offer.waitFor({ state: 'detached' });
  const applied = await annualTexts(page);
  assert.match(applied[0], /^Черновик: Напиши раздел 'Анализ работы с учащимися/);
  await page.locator('.annual-saving', { hasText: SAVED }).waitFor();

  await reopenAnnualReport(page, restartServer);
  assert.deepEqual(await annualTexts(page), applied);
}

// The follow-up update of a new plan refused once: the plan stands, the card
// counts as saved, and the next save is an update that goes through.
export async function aNewPlanWhoseFollowUpUpdateFailsIsSavedByTheNextSave({ page, baseURL, invoke }) {
  await setUpSchool(invoke);
  let refused = 0;
  const sent = [];
  await page.route(`${baseURL}/__invoke`, async (route) => {
    const cmd = route.request().postDataJSON()?.cmd;
    sent.push(cmd);
    if (cmd === 'db_update_group_session' && refused === 0) {
      refused += 1;
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ err: 'DB is locked' }) });
    } else await route.continue();
  });
  await openSection(page, baseURL, 'Групповая работа');
  await page.getByRole('button', { name: 'Создать план' }).click();
  await page.getByLabel('Название плана').fill('План с отказом');
  await page.getByRole('button', { name: 'Добавить строку' }).click();
  await cell(page, 'Тема', 1).fill('Знакомство');
  await page.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await page.locator('.ai-error', { hasText: 'DB is locked' }).waitFor();
  await page.getByRole('heading', { name: 'План групповой работы' }).waitFor();

  sent.length = 0;
  await page.getByRole('button', { name: 'Сохранить изменения' }).click();
  await page.locator('.ok', { hasText: 'План сохранён.' }).waitFor();
  assert.deepEqual(
    sent.filter((c) => c.includes('group_session')),
    ['db_update_group_session', 'db_list_group_sessions'],
  );
  const sessions = await invoke('db_list_group_sessions');
  assert.equal(sessions.length, 1);
  assert.match(sessions[0].artifacts_json, /\[ROW\]\|Знакомство\|\|\|\[\/ROW\]/);
}

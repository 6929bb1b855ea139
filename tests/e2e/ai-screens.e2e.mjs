// The AI screens against the real back end and the loopback fake of the
// product API: a supervision token made by the case view imported into the
// AI assistant; the AI workspace's three modes with an attachment, the
// architect hand-off and two Word documents opened in an office suite; the
// educator free mode with its daily limit and an answer that arrives after
// the user moved on; a module's lectures and its checkpoint quiz with the
// spoken professor. Every recorded body is checked for the fixture's names.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { readHosts } from '../../web/common/hosts.js';
import { docxTexts } from './office.mjs';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { assertNothingIdentifying, DOCUMENT_PARSE_PATH, startRemoteFake } from './remote-fake.mjs';
import { docxBytes } from './sampleDocuments.mjs';

const API = readHosts(process.env).apiBase;
const CHAT = '/api/terminal/ai/chat';
const PASSWORD = 'верный-пароль-2026';
const FIXTURE = { names: ['Василиса Журавлёва', 'Тимофей Горбунов', 'Петрова Ольга'], phones: ['+7 (916) 123-45-67'], emails: ['zina.zhuravleva@example.ru'] };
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
    const response = await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` });
    await route.fulfill({ response });
  });
}

async function signIn(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
}

async function openSection(page, label) {
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: label, exact: true }).click();
}

const setUp = (invoke, config = {}) =>
  completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', enabled_modules: { reception_journal: true, consultation_journal: true }, ...config },
  });

// A case made in the case form; its view's share button gives the token
// (the clipboard refuses, so the token shows in its window).
async function tokenFromTheCaseView(page) {
  await openSection(page, 'Кейсы');
  await page.getByRole('button', { name: '+ Новый кейс' }).click();
  await page.getByLabel('Название дела').fill('Конфликт в 7Б');
  await page.getByRole('button', { name: /Конфликт \/ буллинг/ }).click();
  const names = page.getByLabel('ФИО / имя');
  await names.nth(0).fill('Василиса Журавлёва');
  await names.nth(1).fill('Тимофей Горбунов');
  await page
    .getByPlaceholder('Кратко: что произошло, кто вовлечён, что уже сделано…')
    .fill('Василиса Журавлёва и Тимофей Горбунов поссорились, тел. +7 (916) 123-45-67');
  await page.getByRole('button', { name: 'Создать дело' }).click();
  await page.getByRole('heading', { name: 'Конфликт в 7Б' }).waitFor();
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied.'));
  });
  await page.getByRole('button', { name: /Поделиться \(Супервизия\)/ }).click();
  const box = page.locator('.case-token-window textarea');
  await box.waitFor();
  const token = await box.inputValue();
  await page.locator('.case-token-window .case-window-actions').getByRole('button', { name: 'Закрыть' }).click();
  return token;
}

export async function aSupervisionTokenGoesWithTheAssistantsQuestions({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await setUp(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await page.locator('aside.workspace-sidebar').waitFor();
  const token = await tokenFromTheCaseView(page);

  await openSection(page, 'ИИ-Помощник');
  const screen = page.locator('.ai-assistant');
  await screen.getByRole('tab', { name: /Супервизия/ }).click();
  await screen.getByText('Поговорим о вашей работе со случаем: слепые зоны, этика, гипотезы. Не заменяет живую супервизию.').waitFor();
  await screen.getByRole('button', { name: '📥 Загрузить случай для супервизии' }).click();
  const paste = screen.getByPlaceholder('Вставьте токен супервизии...');
  await paste.fill('не токен');
  await screen.getByRole('button', { name: 'Загрузить', exact: true }).click();
  await screen.getByText('Не удалось распознать токен супервизии. Убедитесь, что скопировали его полностью.').waitFor();
  await paste.fill(`\n${token}\n`);
  await screen.getByRole('button', { name: 'Загрузить', exact: true }).click();
  await screen.getByText('📁 Активный случай:').waitFor();
  assert.equal(await screen.locator('.ai-assistant-token strong').textContent(), 'Конфликт в 7Б');

  // The token's line goes with every sub-mode, after the active case's line.
  await screen.getByRole('tab', { name: /Теория/ }).click();
  const send = screen.getByRole('button', { name: 'Отправить', exact: true });
  assert.equal(await send.isDisabled(), true);
  await screen.getByLabel('Сообщение').fill('  Василиса Журавлёва плачет на переменах: с чего начать разговор с классом?  ');
  await send.click();
  await screen.locator('pre.ai-answer').getByText('Ответ консультанта (theory)', { exact: false }).waitFor();
  assert.equal(await screen.getByLabel('Сообщение').inputValue(), '');

  // A failure shows its text and removes the answer.
  remote.script(CHAT, { status: 500, body: { ok: false, error: 'model_unavailable' } });
  await screen.getByLabel('Сообщение').fill('Ещё вопрос');
  await send.click();
  await screen.getByText('model_unavailable').waitFor();
  assert.equal(await screen.locator('pre.ai-answer').count(), 0);
  assert.equal(await screen.getByLabel('Сообщение').inputValue(), 'Ещё вопрос');
  await screenshot('assistant');

  const [asked] = remote.received(CHAT);
  assert.equal(asked.mode, 'consultant');
  assert.equal(asked.consultant_sub, 'theory');
  assert.equal(asked.message, '[Ученик №1] плачет на переменах: с чего начать разговор с классом?');
  const [caseLine, tokenLine, ...rest] = asked.context.split('\n');
  assert.match(caseLine, /^Контекст дела: [0-9a-f-]{36}$/);
  assert.match(tokenLine, /^Обезличенный контекст для супервизии: /);
  assert.match([tokenLine, ...rest].join('\n'), /\[Ученик №1\] и \[Ученик №2\]/);
  assert.equal(asked.lang, 'ru');
  assert.equal(asked.edition, 'ru');
  assert.ok(asked.terminal_user_id);
  assertNothingIdentifying(remote.received(CHAT), FIXTURE);
}

export async function theWorkspacesThreeModesAndTwoWordDocuments({ page, baseURL, invoke, queueDialogs, dataDir, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await setUp(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.waitFor();

  // Ask: a sub-mode chip and a question.
  await ws.getByRole('group', { name: 'Режим консультанта' }).getByRole('button', { name: 'Супервизия' }).click();
  await ws.getByLabel('Сообщение').fill('Как выстроить границы? Мама просит перезвонить +7 (916) 123-45-67');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText('Ответ консультанта (supervision)', { exact: false }).waitFor();

  // Expert: an attached file and no comment runs the audit prompt.
  await ws.getByRole('tab', { name: 'Эксперт' }).click();
  const picker = ws.locator('input[type=file]');
  await picker.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
  await ws.getByText('Только .docx или .pdf').waitFor();
  const program = Buffer.from(await docxBytes(['Программа «Круг доверия»: занятия по пятницам.']));
  await picker.setInputFiles({ name: 'Программа Журавлёва.DOCX', mimeType: 'application/octet-stream', buffer: program });
  await ws.getByText(/«Программа Журавлёва\.DOCX» — 46 симв\., прочитано на этом компьютере Выберите «Методический аудит»/).waitFor();
  await ws.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await ws.getByText('Экспертиза по протоколу audit готова.').waitFor();
  await ws.getByRole('button', { name: 'Создать документ на основе экспертизы' }).click();
  const expertDoc = path.join(dataDir, 'expert.docx');
  await queueDialogs({ paths: [expertDoc] });
  await ws.getByRole('button', { name: 'Сохранить DOCX' }).click();
  await until('the expert document', () =>
    fs.stat(expertDoc).then(
      () => true,
      () => false,
    ),
  );

  // Architect: category, stage, then a request with the attachment only.
  await ws.getByRole('tab', { name: 'Архитектор' }).click();
  assert.equal(await ws.getByLabel('Сообщение').count(), 0);
  await ws.getByRole('group', { name: 'Категория документа' }).getByRole('button', { name: 'Групповая работа' }).click();
  await ws.getByText('Групповая работа: план или отчёт?').waitFor();
  await ws.getByRole('group', { name: 'Формат документа' }).getByRole('button', { name: 'План' }).click();
  await ws.getByText('План группового занятия').waitFor();
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText('Сформирован документ group_plan.').waitFor();
  const planDoc = path.join(dataDir, 'plan.docx');
  await queueDialogs({ paths: [planDoc] });
  await ws.getByRole('button', { name: 'Сохранить DOCX' }).click();
  await until('the plan document', () =>
    fs.stat(planDoc).then(
      () => true,
      () => false,
    ),
  );
  await screenshot('workspace');

  const chats = remote.received(CHAT);
  assert.deepEqual(
    chats.map((b) => [b.mode, b.consultant_sub ?? null, b.action ?? null]),
    [
      ['consultant', 'supervision', null],
      ['expert', null, null],
      ['architect', null, 'fix_in_architect'],
      ['architect', null, null],
    ],
  );
  assert.match(chats[0].message, /перезвонить \[Телефон\]$/);
  assert.equal(chats[1].message, 'Проведи подробный методический аудит предоставленного материала.');
  assert.match(chats[1].context, /Программа «Круг доверия»: занятия по пятницам\./);
  assert.deepEqual(remote.received(DOCUMENT_PARSE_PATH), []);
  assert.deepEqual(Object.keys(chats[2]).sort(), ['action', 'lang', 'message', 'mode', 'session_id']);
  assert.equal(chats[3].architect_doc_type, 'group_plan');
  assert.equal(chats[3].message, 'Сформируй документ выбранного типа на основе приложенных материалов и рекомендаций экспертизы.');
  assertNothingIdentifying(chats, FIXTURE);

  const texts = await docxTexts({ 'expert.docx': expertDoc, 'plan.docx': planDoc });
  assert.match(texts['expert.docx'], /Документ ИИ/);
  assert.match(texts['expert.docx'], /Заключение \(audit\)/);
  assert.match(texts['plan.docx'], /Документ group_plan/);
  assert.match(texts['plan.docx'], /План мероприятий/);
  assert.match(texts['plan.docx'], /Круг доверия/);
  assert.match(texts['plan.docx'], /Заключение/);
}

// Choosing another tab while a request runs keeps its answer, the answer's
// buttons and the error line; the educator switch (below) still voids it.
export async function aTabChangeWhileARequestRunsKeepsItsAnswer({ page, baseURL, invoke }) {
  remote.reset();
  await setUp(invoke);
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.getByRole('tab', { name: 'Эксперт' }).click();
  await ws.getByLabel('Комментарий').fill('Проверьте программу занятий');
  remote.script(CHAT, {
    delayMs: 800,
    body: { ok: true, reply: 'Экспертиза пришла после смены вкладки.', raw_text: 'Экспертиза пришла после смены вкладки.' },
  });
  const late = page.waitForResponse((r) => r.url().endsWith(CHAT));
  await ws.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await ws.getByRole('tab', { name: 'Архитектор' }).click();
  await late;
  await ws.getByText('Экспертиза пришла после смены вкладки.').waitFor();
  await ws.getByRole('button', { name: 'Сохранить DOCX' }).waitFor();
  await ws.getByRole('tab', { name: 'Спросить' }).click();
  assert.equal(await ws.getByText('Экспертиза пришла после смены вкладки.').count(), 1);

  // A failure's line stays across a tab change too.
  remote.script(CHAT, { status: 500, body: { ok: false, error: 'model_unavailable' } });
  await ws.getByLabel('Сообщение').fill('Вопрос');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText('model_unavailable').waitFor();
  await ws.getByRole('tab', { name: 'Эксперт' }).click();
  assert.equal(await ws.getByText('model_unavailable').count(), 1);
}

export async function anEducatorUsesTheFreeModeUnderItsDailyLimit({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await setUp(invoke, { workspace_preset: 'educator_lite', enabled_modules: { ai_consultant_lite: true } });
  const config = await invoke('terminal_get_config');
  const meta = await invoke('installation_get_meta');
  await routeApiToFake(page);
  // The ids' read answers late: the first request must still carry them.
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd === 'installation_get_meta') await new Promise((r) => setTimeout(r, 1500));
    await route.continue();
  });
  await signIn(page, baseURL);
  await page.getByRole('heading', { name: 'Педагог — бесплатный режим' }).waitFor();
  const ws = page.locator('.ai-workspace');
  await ws.getByRole('heading', { name: 'ИИ-помощник педагога' }).waitFor();

  await ws.getByLabel('Ваш случай').fill('Ученик 6 класса срывает уроки');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText('Ответ консультанта (educator)', { exact: false }).waitFor();
  assert.equal(await ws.getByRole('button', { name: 'Сохранить DOCX' }).count(), 0);

  // An answer that arrives after the user went to the other side is not shown there.
  remote.script(CHAT, { delayMs: 800, body: { ok: true, reply: 'Запоздалый ответ о случае' } });
  await ws.getByLabel('Ваш случай').fill('Ещё один случай');
  const late = page.waitForResponse((r) => r.url().endsWith(CHAT));
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByRole('tab', { name: 'Создать план группового занятия' }).click();
  await late;
  await page.waitForTimeout(100);
  assert.equal(await page.getByText('Запоздалый ответ о случае').count(), 0);

  // The plan side, then the daily limit: the notice stays after a later success.
  await ws.getByLabel('Задача для плана').fill('Профилактическая группа 5–7 кл., 90 минут');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByRole('button', { name: 'Сохранить DOCX' }).waitFor();
  remote.script(CHAT, { status: 429, body: { ok: false, error: 'educator_rate_limited' } });
  await ws.getByLabel('Задача для плана').fill('Ещё план');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await page.getByText('Достигнут суточный лимит бесплатных запросов. Попробуйте завтра или обратитесь к школьному психологу за полным доступом.').waitFor();
  await ws.getByText('Достигнут суточный лимит бесплатных запросов (20/сутки).').waitFor();
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText('Сформирован документ group_plan.').waitFor();
  assert.equal(await ws.getByText('Достигнут суточный лимит бесплатных запросов (20/сутки).').count(), 0);
  await page.getByText('Достигнут суточный лимит бесплатных запросов. Попробуйте завтра', { exact: false }).waitFor();
  await screenshot('educator');

  const chats = remote.received(CHAT);
  assert.equal(chats.length, 5);
  for (const body of chats) {
    assert.equal(body.educator_lite, true);
    assert.equal(body.consultant_sub, 'educator');
    assert.equal(body.architect_doc_type, 'group_plan');
    assert.equal(body.install_id, meta.install_id);
    assert.equal(body.terminal_user_id, config.terminal_user_id);
  }
  assert.deepEqual(
    chats.map((b) => b.mode),
    ['consultant', 'consultant', 'architect', 'architect', 'architect'],
  );
  assertNothingIdentifying(chats, FIXTURE);
}

// Speech synthesis that records what it is asked to say and reports start
// and end as an engine does.
function fakeSpeech() {
  window.__spoken = [];
  class Utterance {
    constructor(text) {
      this.text = text;
    }
  }
  let current = null;
  window.SpeechSynthesisUtterance = Utterance;
  Object.defineProperty(window, 'speechSynthesis', {
    configurable: true,
    value: {
      getVoices: () => [{ lang: 'ru-RU', name: 'ru' }],
      cancel: () => {
        const u = current;
        current = null;
        u?.onend?.();
      },
      speak: (u) => {
        current = u;
        window.__spoken.push({ text: u.text, lang: u.lang });
        setTimeout(() => u.onstart?.(), 0);
        setTimeout(() => {
          if (current === u) {
            current = null;
            u.onend?.();
          }
        }, 300);
      },
    },
  });
}

export async function aLearnerGoesThroughAModulesLecturesAndItsCheckpoint({ page, baseURL, invoke, screenshot }) {
  remote.reset();
  await setUp(invoke);
  await routeApiToFake(page);
  await page.addInitScript(fakeSpeech);
  await signIn(page, baseURL);
  await openSection(page, 'Академия');
  const academy = page.locator('.academy');
  await academy.getByText('Приветствую! Я ваш ИИ-Профессор.', { exact: false }).waitFor();
  await until('the greeting spoken', async () => (await page.evaluate(() => window.__spoken.length)) === 1);
  assert.equal((await page.evaluate(() => window.__spoken[0])).lang, 'ru-RU');
  assert.equal(await academy.locator('.academy-item.active').textContent(), '▶ 1. Здоровье и болезнь в психологии');

  remote.script(CHAT, { body: { ok: true, reply: 'Начнём с **биопсихосоциальной** модели, см. [схему](https://example.org/s) ниже.' } });
  await academy.getByRole('button', { name: '🧠 Расскажи о биопсихосоциальной модели' }).click();
  await academy.getByText('Начнём с **биопсихосоциальной** модели, см. [схему](https://example.org/s) ниже.').waitFor();
  assert.equal(await academy.locator('.academy-suggestions').count(), 0);
  await until('the reply spoken', async () => (await page.evaluate(() => window.__spoken.length)) === 2);
  assert.equal((await page.evaluate(() => window.__spoken[1])).text, 'Начнём с биопсихосоциальной модели, см.  ниже.');

  // The lectures of module 3, each with the schema picture.
  for (const n of [16, 17, 18, 19, 20]) {
    await academy
      .locator('.academy-item', { hasText: `${n}. ` })
      .first()
      .click();
    await academy.getByRole('heading', { name: `Лекция ${n}` }).waitFor();
  }
  const picture = academy.locator('img.academy-schema');
  await until('the schema picture', () => picture.evaluate((img) => img.complete && img.naturalWidth > 0));
  assert.deepEqual(await picture.evaluate((img) => [img.naturalWidth, img.naturalHeight]), [1200, 896]);
  const input = academy.getByLabel('Вопрос профессору');
  await input.fill('  Что такое оценка эффективности?  ');
  await input.press('Enter');
  await academy.locator('.academy-bubble.user', { hasText: 'Что такое оценка эффективности?' }).waitFor();
  // The question leaves the field once it is answered.
  await until('the field emptied by the answer', async () => (await input.inputValue()) === '');
  assert.equal(await academy.locator('.academy-bubble.professor').count(), 3);
  await screenshot('academy-lecture');

  // The checkpoint, always the first option but the second on the third question.
  await academy.getByRole('button', { name: '○ Тест к модулю 3' }).click();
  await academy.getByText('Проверка знаний: Модуль 3').waitFor();
  for (let i = 0; i < 12; i += 1) {
    await academy.getByText(`${i + 1} / 12`).waitFor();
    const options = academy.locator('.quiz-option');
    await options.nth(i === 2 ? 1 : 0).click();
    await academy.locator('.quiz-explanation').waitFor();
    await academy.getByRole('button', { name: i === 11 ? 'Завершить чекпойнт' : 'Следующий вопрос' }).click();
  }
  await academy.getByText('Чекпойнт пройден').waitFor();
  const score = await academy.locator('.quiz-done p').first().textContent();
  await academy.locator('.academy-bubble.professor').nth(3).waitFor();
  await screenshot('academy-checkpoint');

  const chats = remote.received(CHAT);
  assert.equal(chats.length, 3);
  for (const body of chats) {
    assert.deepEqual(Object.keys(body).sort(), ['consultant_sub', 'context', 'edition', 'educator_lite', 'lang', 'message', 'mode', 'session_id']);
    assert.equal(body.consultant_sub, 'academy');
  }
  assert.equal(chats[0].context, 'Слушатель изучает лекцию: 1. Текущая тема: 1');
  assert.equal(chats[1].context, 'Слушатель изучает лекцию: 20. Текущая тема: 20');
  assert.equal(chats[2].context, 'Результаты теста модуля test-3');
  const [, got, total] = score.match(/Ваш результат: (\d+) из (\d+)/);
  assert.equal(total, '12');
  assert.ok(chats[2].message.startsWith(`[СИСТЕМНОЕ СООБЩЕНИЕ: Студент прошел чекпойнт. Оценка: ${got}/12. Ошибки в темах: `));

  // Without speech synthesis the academy says so and still answers.
  await page.addInitScript(() => {
    delete window.speechSynthesis;
    delete window.SpeechSynthesisUtterance;
  });
  await signIn(page, baseURL);
  await openSection(page, 'Академия');
  await page.getByText('Озвучивание недоступно в этом окне: ответы профессора только на экране.').waitFor();
}

theWorkspacesThreeModesAndTwoWordDocuments.timeoutMs = 120_000;
aLearnerGoesThroughAModulesLecturesAndItsCheckpoint.timeoutMs = 60_000;

// Offline, a send fails and the typed question stays in its field, so the
// retry needs no retyping; once answered, the field empties, and where the
// screen keeps a conversation the question stands in it once. Every AI input
// of the page where a question is typed: the case view's AI panel, the
// academy, the assistant and the workspace's question.
export async function anOfflineSendKeepsTheTypedQuestionInEveryAiInput({ page, baseURL, invoke, screenshot }) {
  remote.reset();
  await setUp(invoke);
  const caseId = '5d3a0c1e-0000-4000-a000-000000000009';
  await invoke('db_insert_case', {
    caseId,
    taxonomyPassportJson: JSON.stringify({
      category_key: 'generic_prevention',
      x_stage: 'X2_Diag',
      y_level: 'Y1_Normal',
      m_modality: [],
      executor_role: 'Психолог',
      org_scale: 'Individual',
      topic_tags: [],
    }),
    notesSanitized: '',
    aliases: [],
  });
  await invoke('db_update_case_artifacts', {
    caseId,
    payload: { case_artifacts_json: JSON.stringify({ record_kind: 'situation', situation_title: 'Опоздания в 8А' }) },
  });
  await routeApiToFake(page);
  await signIn(page, baseURL);
  await page.locator('aside.workspace-sidebar').waitFor();

  const screens = [
    {
      name: 'case AI panel',
      open: async () => {
        await openSection(page, 'Кейсы');
        await page.getByRole('button', { name: 'Опоздания в 8А' }).click();
        return page.locator('.ai-panel');
      },
      input: (s) => s.getByLabel('Запрос к ИИ'),
      send: (s) => s.getByRole('button', { name: /Запустить \(ИИ\)/ }).click(),
      failed: (s) => s.locator('.error').waitFor(),
      answered: (s) => s.locator('.ai-msg.ai').waitFor(),
      asked: (s, question) => s.locator('.ai-msg.user', { hasText: question }).count(),
    },
    {
      name: 'academy',
      open: async () => {
        await openSection(page, 'Академия');
        return page.locator('.academy');
      },
      input: (s) => s.getByLabel('Вопрос профессору'),
      send: (s) => s.getByLabel('Вопрос профессору').press('Enter'),
      failed: (s) => s.getByText('Произошла ошибка связи с профессором.').waitFor(),
      // The greeting, then the answer in place of the failed try's link error.
      answered: (s) => s.locator('.academy-bubble.professor', { hasNotText: 'ошибка связи' }).nth(1).waitFor(),
      asked: (s, question) => s.locator('.academy-bubble.user', { hasText: question }).count(),
    },
    {
      name: 'assistant',
      open: async () => {
        await openSection(page, 'ИИ-Помощник');
        return page.locator('.ai-assistant');
      },
      input: (s) => s.getByLabel('Сообщение'),
      send: (s) => s.getByRole('button', { name: 'Отправить', exact: true }).click(),
      failed: (s) => s.locator('.error').waitFor(),
      answered: (s) => s.locator('pre.ai-answer').waitFor(),
    },
    {
      name: 'workspace question',
      open: async () => {
        await openSection(page, 'ИИ-Помощник');
        await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
        return page.locator('.ai-workspace');
      },
      input: (s) => s.getByLabel('Сообщение'),
      send: (s) => s.getByRole('button', { name: 'Отправить', exact: true }).click(),
      failed: (s) => s.locator('.error').waitFor(),
      answered: (s) => s.getByText('Ответ консультанта', { exact: false }).waitFor(),
    },
  ];
  const offline = (route) => route.abort('internetdisconnected');
  for (const screen of screens) {
    const question = `Как поддержать класс? (${screen.name})`;
    const s = await screen.open();
    await page.route(`${API}/**`, offline);
    await screen.input(s).fill(question);
    await screen.send(s);
    await screen.failed(s);
    assert.equal(await screen.input(s).inputValue(), question, `${screen.name}: the question after a failed send`);
    if (screen.name === 'case AI panel') await screenshot('offline-question-kept');
    await page.unroute(`${API}/**`, offline);
    await screen.send(s);
    await screen.answered(s);
    assert.equal(await screen.input(s).inputValue(), '', `${screen.name}: the field once answered`);
    if (screen.asked) assert.equal(await screen.asked(s, question), 1, `${screen.name}: the question stands once`);
  }
  const asked = remote.received(CHAT).map((b) => b.message);
  assert.equal(asked.length, screens.length);
  for (const screen of screens)
    assert.ok(
      asked.some((m) => m.includes(`(${screen.name})`)),
      screen.name,
    );
}

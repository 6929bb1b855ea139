// The case screens against the real back end: a situation case from the
// form to the case view, its AI copilot against the loopback fake of the
// product API (and what left the machine), the conclusion typed and exported
// to Word, the case found again after a reload; overlapping artifacts writes;
// a case whose first artifacts write fails; a case whose artifacts read fails.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { docxTexts } from './office.mjs';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { assertNothingIdentifying, startRemoteFake } from './remote-fake.mjs';
import { routeApiToFake } from './page-helpers.mjs';

let remote;

// The page as built for the application; its calls to the product API are
// carried to the loopback fake, so nothing leaves the machine.
export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const FIXTURE = {
  names: ['Василиса Журавлёва', 'Тимофей Горбунов', 'Зинаида Журавлёва'],
  phones: ['+7 (916) 123-45-67', '8 903 765 43 21'],
  emails: ['zina.zhuravleva@example.ru'],
};

const PASSWORD = 'верный-пароль-2026';
const setUpSchool = (invoke) =>
  completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { edition: 'ru', enabled_modules: { reception_journal: true, consultation_journal: true, ipr: true } },
  });

async function openCases(page, baseURL) {
  await page.goto(`${baseURL}/?edition=ru`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Кейсы' }).click();
  await page.getByRole('heading', { name: 'Кейсы' }).waitFor();
}

const artifactsOf = async (invoke, caseId) => JSON.parse(await invoke('db_get_case_artifacts', { caseId }));

// The new-case form for a conflict in a class: three pupils and a parent are
// seeded; two pupils and the parent get names, one pupil row stays blank.
async function fillConflictCase(page) {
  await page.getByRole('button', { name: '+ Новый кейс' }).click();
  await page.getByLabel('Название дела').fill('Конфликт в 7Б');
  await page.getByRole('button', { name: /Конфликт \/ буллинг/ }).click();
  const names = page.getByLabel('ФИО / имя');
  assert.equal(await names.count(), 4);
  await names.nth(0).fill('Василиса Журавлёва');
  await names.nth(1).fill('Тимофей Горбунов');
  await names.nth(3).fill('Зинаида Журавлёва');
  await page
    .getByPlaceholder('Кратко: что произошло, кто вовлечён, что уже сделано…')
    .fill('Василиса Журавлёва и Тимофей Горбунов поссорились на перемене. Мама Зинаида Журавлёва, тел. +7 (916) 123-45-67, почта zina.zhuravleva@example.ru');
}

export async function aSituationCaseFromTheFormToWordAndBack({ page, baseURL, invoke, queueDialogs, dataDir, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await setUpSchool(invoke);
  await routeApiToFake(page, remote);
  await openCases(page, baseURL);
  await page.getByText('Кейсов пока нет. Создайте первый — кнопка «Новый кейс».').waitFor();

  await fillConflictCase(page);
  const preview = page.locator('.case-notes-preview pre');
  await preview.waitFor();
  assert.equal(await preview.textContent(), '[Ученик №1] и [Ученик №2] поссорились на перемене. Мама [Родитель №1], тел. [Телефон], почта [Email]');
  assert.deepEqual(await page.locator('.case-participant-marker code').allTextContents(), ['[Ученик №1]', '[Ученик №2]', 'после ввода имени', '[Родитель №1]']);
  await screenshot('new-case');
  const saveCalls = [];
  const onRequest = (r) => {
    if (r.url().endsWith('/__invoke')) saveCalls.push(r.postDataJSON()?.cmd);
  };
  page.on('request', onRequest);
  await page.getByRole('button', { name: 'Создать дело' }).click();

  // The saved case opens in its view; the list took the new row in place
  // (no case list read), and the cards for the participants' links came from
  // the narrow read (at the save, and again as the view opens, since no
  // participant had a card).
  await page.getByRole('heading', { name: 'Конфликт в 7Б' }).waitFor();
  await page.locator('.case-trace-row', { hasText: '[Родитель №1]' }).waitFor();
  // The view's read may still be on its way when its rows show.
  const listReads = () => saveCalls.filter((cmd) => /^db_list_(case_summaries|person_cards|registry_subjects)$/.test(cmd));
  for (let waited = 0; listReads().length < 2 && waited < 5000; waited += 50) await new Promise((r) => setTimeout(r, 50));
  page.off('request', onRequest);
  assert.deepEqual(listReads(), ['db_list_person_cards', 'db_list_person_cards']);
  const [summary] = await invoke('db_list_case_summaries');
  const caseId = summary.case_id;
  assert.equal(summary.participant_count, 3);
  const stored = await artifactsOf(invoke, caseId);
  assert.equal(stored.record_kind, 'situation');
  assert.equal(stored.situation_kind, 'conflict_bullying');
  assert.match(stored.situation_notes_append, /^\[Ученик №1\] и \[Ученик №2\]/);
  await page.locator('.case-trace-row', { hasText: '[Родитель №1]' }).getByText('(Зинаида Журавлёва)').waitFor();

  // The copilot: a quick synthesis with a typed request naming a pupil, then
  // the final conclusion, applied to the case.
  const panel = page.locator('.ai-panel');
  await panel.getByLabel('Запрос к ИИ').fill('Василиса Журавлёва плачет, мама просит перезвонить 8 903 765 43 21');
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.locator('.ai-msg.ai').first().waitFor();
  await panel.getByRole('tab', { name: '📄 Сформировать итоговое заключение' }).click();
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован. Применить к документу?').waitFor();
  await screenshot('copilot');
  await panel.getByRole('button', { name: 'Применить к форме' }).click();
  const conclusion = page.getByLabel('Итоговое заключение', { exact: true });
  await conclusion.waitFor();
  assert.match(await conclusion.inputValue(), /Продолжить сопровождение/);

  const chats = remote.received('/api/terminal/ai/chat');
  assert.equal(chats.length, 2);
  assertNothingIdentifying(chats, FIXTURE);
  assert.match(chats[0].message, /\[Ученик №1\] плачет, мама просит перезвонить \[Телефон\]$/);
  assert.match(chats[0].context, /Участники дела: /);
  assert.match(chats[0].context, /Доп\. заметки: \[Ученик №1\] и \[Ученик №2\]/);
  assert.equal(chats[1].mode, 'architect');
  assert.equal(chats[1].architect_doc_type, 'consultation_report');

  // Typed key by key, the stored conclusion ends as typed.
  await conclusion.focus();
  await page.keyboard.press('Control+End');
  await conclusion.pressSequentially(' Встреча с классом в пятницу.', { delay: 5 });
  const typed = await conclusion.inputValue();
  await until('the stored conclusion', async () => (await artifactsOf(invoke, caseId)).situation_report?.text === typed);
  const history = await artifactsOf(invoke, caseId);
  assert.deepEqual(
    history.ai_analyses.map((a) => a.label),
    ['Быстрый синтез ИИ', 'Сформировать итоговое заключение'],
  );

  // Word export through the save dialog; the document opens in the office suite.
  const target = path.join(dataDir, 'conclusion.docx');
  await queueDialogs({ paths: [target] });
  await page.getByRole('button', { name: '💾 Скачать Word (.docx)' }).click();
  await page.getByText('Файл Word успешно сохранен!').waitFor();
  const texts = await docxTexts({ 'conclusion.docx': target });
  assert.match(texts['conclusion.docx'], /Итоговое заключение по делу/);
  assert.match(texts['conclusion.docx'], /Встреча с классом в\s+пятницу\./);
  await screenshot('case-view');

  // The supervision token: readable, pseudonymised, and not called encrypted.
  // A refused clipboard shows the token in its window.
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error('Write permission denied.'));
  });
  await page.getByRole('button', { name: /Поделиться \(Супервизия\)/ }).click();
  const tokenBox = page.locator('.case-token-window textarea');
  await tokenBox.waitFor();
  assert.doesNotMatch(await page.locator('.case-token-window').textContent(), /зашифрован|encrypt/i);
  const token = await tokenBox.inputValue();
  await screenshot('token');
  await page.locator('.case-token-window .case-window-actions').getByRole('button', { name: 'Закрыть' }).click();
  const record = JSON.parse(Buffer.from(token, 'base64').toString('utf8'));
  assert.equal(record.format, 'kovrel_case_supervision');
  assert.match(record.context_text, /\[Ученик №1\]/);
  assertNothingIdentifying([record], FIXTURE);

  // An edit followed at once by a reload is kept: each edit is merged
  // without a wait (the reload comes well inside the old 300 ms pause).
  await conclusion.focus();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' Итог.');
  const edited = `${typed} Итог.`;
  assert.equal(await conclusion.inputValue(), edited);
  await page.waitForTimeout(120);

  // After a reload the case is listed and opens with its conclusion.
  await openCases(page, baseURL);
  assert.equal((await artifactsOf(invoke, caseId)).situation_report?.text, edited);
  await page.getByRole('button', { name: 'Конфликт в 7Б' }).click();
  await page.getByLabel('Итоговое заключение', { exact: true }).waitFor();
  assert.equal(await page.getByLabel('Итоговое заключение', { exact: true }).inputValue(), edited);
  await screenshot('case-again');
  await fs.rm(target, { force: true });
}

// Holds back the answer of the next call of one command by the given time.
async function holdNext(page, command, ms) {
  let held = false;
  await page.route('**/__invoke', async (route) => {
    const body = route.request().postDataJSON();
    if (!held && body?.cmd === command) {
      held = true;
      const response = await route.fetch();
      await new Promise((r) => setTimeout(r, ms));
      await route.fulfill({ response });
      return;
    }
    await route.continue();
  });
}

export async function overlappingArtifactsWritesOfOneCaseKeepBothChanges({ page, baseURL, invoke, screenshot }) {
  await setUpSchool(invoke);
  const caseId = '5d3a0c1e-0000-4000-a000-000000000001';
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
    payload: {
      case_artifacts_json: JSON.stringify({
        record_kind: 'situation',
        situation_title: 'Параллельные правки',
        situation_report: { text: 'Черновик', saved_at: '2026-01-01T00:00:00.000Z' },
      }),
    },
  });
  await openCases(page, baseURL);
  await page.getByRole('button', { name: 'Параллельные правки' }).click();
  const conclusion = page.getByLabel('Итоговое заключение', { exact: true });
  await conclusion.waitFor();

  // The notes' write reads the artifacts first; that read is held back while
  // the conclusion is typed and written, so both writes overlap.
  await page.waitForTimeout(300);
  await holdNext(page, 'db_get_case_artifacts', 1500);
  await page.getByLabel('Заметки по делу').fill('Заметки классного руководителя');
  await page.getByRole('button', { name: 'Сохранить заметки' }).click();
  await conclusion.fill('Черновик, дополненный');
  await page.getByText('Контекст дела сохранён (ПДн в заметках очищены).').waitFor();
  await until('both changes stored', async () => {
    const a = await artifactsOf(invoke, caseId);
    return a.situation_report?.text === 'Черновик, дополненный' && a.situation_notes_append === 'Заметки классного руководителя';
  });
  await screenshot('both-kept');
}

// The case and its first artifacts are stored by one command: when it fails,
// nothing is stored and a retry stores exactly one case.
export async function aCaseWhoseSaveFailsLeavesNothingAndARetryMakesOne({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  await setUpSchool(invoke);
  await openCases(page, baseURL);
  let failing = true;
  await page.route('**/__invoke', async (route) => {
    const body = route.request().postDataJSON();
    if (failing && body?.cmd === 'db_insert_case') {
      failing = false;
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'sqlite insert cases failed: disk I/O error' }) });
      return;
    }
    await route.continue();
  });
  await fillConflictCase(page);
  await page.getByRole('button', { name: 'Создать дело' }).click();
  await page.getByText('Не удалось сохранить дело: sqlite insert cases failed: disk I/O error').waitFor();
  await screenshot('failed-save');
  assert.deepEqual(await invoke('db_list_case_summaries'), []);
  // Everything typed is still there; the second press stores exactly one case.
  assert.equal(await page.getByLabel('Название дела').inputValue(), 'Конфликт в 7Б');
  await page.getByRole('button', { name: 'Создать дело' }).click();
  await page.getByRole('heading', { name: 'Конфликт в 7Б' }).waitFor();
  const cases = await invoke('db_list_case_summaries');
  assert.equal(cases.length, 1);
  assert.equal(cases[0].situation_title, 'Конфликт в 7Б');
}

export async function aCaseWhoseArtifactsReadFailsShowsTheErrorAndSavesNothing({ page, baseURL, invoke, screenshot }) {
  remote.reset();
  await setUpSchool(invoke);
  const caseId = '5d3a0c1e-0000-4000-a000-000000000002';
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
  const kept = {
    record_kind: 'situation',
    situation_title: 'Нечитаемое дело',
    situation_notes_append: 'Заметки классного руководителя',
    situation_report: { text: 'Сохранённое заключение' },
  };
  await invoke('db_update_case_artifacts', { caseId, payload: { case_artifacts_json: JSON.stringify(kept) } });
  await routeApiToFake(page, remote);
  await openCases(page, baseURL);
  let failing = true;
  await page.route('**/__invoke', async (route) => {
    if (failing && route.request().postDataJSON()?.cmd === 'db_get_case_artifacts') {
      await route.fulfill({ contentType: 'application/json', body: JSON.stringify({ err: 'sqlite get case artifacts failed: disk I/O error' }) });
      return;
    }
    await route.continue();
  });
  await page.getByRole('button', { name: 'Нечитаемое дело' }).click();

  // The read's error is on the view's error line; the empty notes it left
  // cannot be saved over the stored ones, and take no typing.
  await page.locator('.case-copilot .error', { hasText: 'sqlite get case artifacts failed: disk I/O error' }).waitFor();
  const notes = page.getByLabel('Заметки по делу');
  assert.equal(await notes.inputValue(), '');
  const save = page.getByRole('button', { name: 'Сохранить заметки' });
  assert.equal(await save.isDisabled(), true);
  // Nor do the notes take typing that could only be lost.
  assert.equal(await notes.isEditable(), false);

  // The read fails no more, but the view has not read the case again: a
  // final conclusion from the copilot cannot be stored either. Applying it is
  // refused with the reason on the panel, and the answer stays there with its
  // Word download, nothing dropped without a word.
  failing = false;
  const panel = page.locator('.ai-panel');
  await panel.getByRole('tab', { name: '📄 Сформировать итоговое заключение' }).click();
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован. Применить к документу?').waitFor();
  await panel.getByRole('button', { name: 'Применить к форме' }).click();
  await panel.locator('.error', { hasText: 'Заключение не применено: данные дела не прочитаны, сохранить его нельзя.' }).waitFor();
  assert.equal(await panel.getByRole('button', { name: 'Применить к форме' }).isVisible(), true);
  assert.equal(await panel.getByRole('button', { name: 'Скачать Word (.docx)' }).isVisible(), true);
  assert.equal(await page.getByLabel('Итоговое заключение', { exact: true }).count(), 0);
  await screenshot('failed-read');
  // The stored notes and conclusion are as they were; the answer joined the
  // case's history of analyses, which is appended to, never written whole.
  const { ai_analyses: analyses, updated_at: _stamp, ...rest } = await artifactsOf(invoke, caseId);
  assert.deepEqual(rest, kept);
  assert.deepEqual(
    analyses.map((a) => a.label),
    ['Сформировать итоговое заключение'],
  );

  // Once the view's read succeeds the stored notes and conclusion show and
  // save again.
  await page.getByRole('button', { name: '← К списку' }).click();
  await page.getByRole('button', { name: 'Нечитаемое дело' }).click();
  await until('the stored notes', async () => (await notes.inputValue()) === 'Заметки классного руководителя');
  assert.equal(await page.getByLabel('Итоговое заключение', { exact: true }).inputValue(), 'Сохранённое заключение');
  assert.equal(await page.locator('.case-copilot .error').count(), 0);
  await notes.fill('Заметки после сбоя');
  await save.click();
  await page.getByText('Контекст дела сохранён (ПДн в заметках очищены).').waitFor();
  assert.equal((await artifactsOf(invoke, caseId)).situation_notes_append, 'Заметки после сбоя');
}

// The office suite's conversion takes a few seconds of its own.
aSituationCaseFromTheFormToWordAndBack.timeoutMs = 120_000;

// A list longer than the screen draws only the rows in view, tells the
// screen reader its size, and is walked by keyboard over its whole length:
// End reaches the last case, Home the first, the arrows the next one.
export async function aLongCaseListByKeyboardAndItsRowCount({ page, baseURL, invoke, screenshot }) {
  await setUpSchool(invoke);
  const passport = JSON.stringify({
    x_stage: 'X1_Intake',
    y_level: 'Y1_Normal',
    m_modality: [],
    executor_role: 'psychologist',
    org_scale: 'Individual',
    topic_tags: [],
  });
  const count = 240;
  for (let i = 0; i < count; i += 1) {
    await invoke('db_insert_case', {
      caseId: `long-${String(i).padStart(3, '0')}`,
      taxonomyPassportJson: passport,
      notesSanitized: '',
      aliases: [],
      caseArtifactsJson: JSON.stringify({ record_kind: 'situation', situation_title: `Разбор ${i + 1}` }),
    });
  }
  await openCases(page, baseURL);
  const rows = page.locator('ul.case-rows > li');
  await rows.first().waitFor();
  assert.equal(await page.locator('ul.case-rows').getAttribute('role'), 'list');
  assert.equal(await rows.first().getAttribute('aria-setsize'), String(count));
  const drawn = await rows.count();
  assert.ok(drawn < count / 2, `${drawn} rows drawn of ${count}`);

  const focused = () =>
    page.evaluate(() => {
      const li = document.activeElement?.closest('li');
      const box = document.activeElement?.getBoundingClientRect();
      return {
        at: Number(li?.getAttribute('aria-posinset')),
        text: document.activeElement?.textContent,
        inView: box ? box.top >= 0 && box.bottom <= window.innerHeight : false,
      };
    });
  await rows.first().locator('.case-row').focus();
  await page.keyboard.press('End');
  await until('the last row focused', async () => (await focused()).at === count);
  const last = await focused();
  assert.ok(last.inView, 'the last row is scrolled into view');
  assert.match(last.text, /^Разбор \d+$/);
  await screenshot('the-end-of-a-long-list');
  await page.keyboard.press('Home');
  await until('the first row focused', async () => (await focused()).at === 1);
  await page.keyboard.press('ArrowDown');
  await until('the second row focused', async () => (await focused()).at === 2);
  await page.keyboard.press('PageDown');
  await until('a screen further', async () => (await focused()).at > 3);
  // Enter opens the case the focus is on.
  const title = (await focused()).text;
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: title }).first().waitFor();
}
aLongCaseListByKeyboardAndItsRowCount.timeoutMs = 90_000;

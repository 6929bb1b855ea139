// The AI layer in Chromium against the real back end and the remote fake:
// what the chat client sends and keeps per profile, the Word documents of
// every kind written through the native dialog and save_docx and opened in a
// real office suite, the document upload card and the dictation button.
// A small harness page mounts the layer (tests/e2e/harness).
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { localDate } from '../../web/common/localDate.js';
import { docxTexts } from './office.mjs';
import { assertNothingIdentifying, buildPageFor, DOCUMENT_PARSE_PATH, FAKE_PLAN_ROWS, identifyingLeaks, startRemoteFake } from './remote-fake.mjs';
import { docxBytes, pdfWithLines, pdfWithoutText } from './sampleDocuments.mjs';

let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
  return { distDir: buildPageFor(remote.base, 'e2e-ai-harness', { config: 'tests/e2e/harness/vite.config.mjs' }) };
}

export async function e2eTeardown() {
  await remote?.stop();
}

async function open(page, baseURL) {
  remote.reset();
  await page.goto(`${baseURL}/?edition=ru`);
  await page.waitForFunction(() => window.kovrelHarness !== undefined);
}

const CHAT = '/api/terminal/ai/chat';
const FIXTURE = { names: ['Соколова Дарья Игоревна'], phones: ['+7 (912) 345-67-89'], emails: ['sokolova.parent@example.ru'] };

export async function chatRequestsCarryOneSessionPerProfile({ page, baseURL, declarePeople }) {
  declarePeople(FIXTURE);
  await open(page, baseURL);
  const replies = await page.evaluate(async () => {
    const h = window.kovrelHarness;
    h.beginAiSession('anna');
    const first = await h.aiChat({
      mode: 'consultant',
      message: 'Как начать?',
      context: 'Участник: [Ребёнок 1]',
      consultantSub: 'case',
      lang: 'ru',
      terminalUserId: 'term_1',
    });
    const second = await h.aiChat({ mode: 'expert', message: 'Аудит', expertProtocol: 'audit', lang: 'ru' });
    h.beginAiSession('boris');
    const third = await h.aiChat({ mode: 'architect', message: 'План', architectDocType: 'group_plan' });
    return {
      first,
      second,
      third,
      stored: Object.fromEntries(
        Object.keys(localStorage)
          .filter((k) => k.startsWith('terminal_ai_session'))
          .map((k) => [k, localStorage.getItem(k)]),
      ),
    };
  });
  const bodies = remote.received(CHAT);
  assert.equal(bodies.length, 3);
  assert.deepEqual(Object.keys(bodies[0]), [
    'mode',
    'message',
    'context',
    'session_id',
    'lang',
    'consultant_sub',
    'educator_lite',
    'terminal_user_id',
    'edition',
  ]);
  assert.equal(bodies[0].edition, 'ru');
  assert.match(bodies[0].session_id, /^[0-9a-f-]{36}$/);
  // The service's id is kept for the profile, and the next unlock starts afresh.
  assert.equal(bodies[1].session_id, replies.first.session_id);
  assert.notEqual(bodies[2].session_id, replies.second.session_id);
  assert.deepEqual(replies.stored, { 'terminal_ai_session:boris': replies.third.session_id });
  assert.equal(replies.second.structured.protocol, 'audit');
  assert.deepEqual(Object.keys(replies.third.segments), ['title', 'passport', 'justification', 'data_stream_body', 'conclusion']);
  assertNothingIdentifying(bodies, FIXTURE);
  // The check itself finds a name in an inflected form and a phone in other punctuation.
  assert.equal(identifyingLeaks([{ context: 'Соколовой Дарье звонить 89123456789' }], FIXTURE).length, 2);
}

export async function failuresOfTheServiceReachTheCaller({ page, baseURL }) {
  await open(page, baseURL);
  remote.script(
    CHAT,
    { status: 500, body: { ok: false } },
    { status: 503, body: { ok: false, error: 'educator_rate_limited' } },
    { status: 502, raw: '<html>Bad gateway</html>' },
  );
  const errors = await page.evaluate(async () => {
    const out = [];
    for (let i = 0; i < 3; i += 1) {
      out.push(
        await window.kovrelHarness.aiChat({ mode: 'consultant', message: 'x' }).then(
          () => 'ok',
          (e) => e.message,
        ),
      );
    }
    return out;
  });
  assert.deepEqual(errors, ['ai_chat_failed', 'educator_rate_limited', 'Сервер прислал непонятный ответ (HTTP 502)']);
}

// Every kind of document the page writes, through the real dialog answer and
// save_docx, opened in the office suite in one conversion.
export async function everyDocumentKindOpensInTheOfficeSuite({ page, baseURL, dataDir, queueDialogs, dialogLog }) {
  await open(page, baseURL);
  const kinds = ['architect', 'expert', 'conclusion', 'analysis', 'demo-ipr'];
  const target = (kind) => path.join(dataDir, `${kind}.docx`);
  await queueDialogs({ paths: kinds.map(target) });
  const results = await page.evaluate(async () => {
    const h = window.kovrelHarness;
    h.beginAiSession('anna');
    const architect = await h.aiChat({ mode: 'architect', message: 'План', architectDocType: 'group_plan' });
    const expert = await h.aiChat({ mode: 'expert', message: 'ФАП', expertProtocol: 'fba' });
    return [
      await h.exportAiReply(architect, { fallbackTitle: 'Документ ИИ', kind: 'group_plan' }),
      await h.exportAiReply(expert, { fallbackTitle: 'ФАП', kind: 'consultation_plan' }),
      await h.exportAiDocument({
        title: 'Итоговое заключение по делу',
        rawFallback: 'Картина ситуации: конфликт в классе.\nРекомендации: встреча с родителями.',
        kind: 'case_report',
      }),
      await h.exportAiDocument({ title: 'Анализ ролей и рисков', rawFallback: 'Роли: [Ребёнок 1] — инициатор.', kind: 'case_analysis' }),
      await h.exportDemoIpr({
        title: 'Индивидуальный план (демо)',
        caseId: 'case-42',
        generatedAt: '16.12.2026',
        contextSummary: ['Пропуски уроков'],
        goals: ['Вернуть регулярное посещение'],
        riskSignals: [{ label: 'Пропуски', level: 'high', description: 'Три недели подряд' }],
        recommendations: [{ title: 'Встреча с семьёй', rationale: 'Договориться о режиме', owner: 'Педагог-психолог', due: 'Январь', steps: ['Позвонить'] }],
        monitoringPlan: ['Еженедельная сверка'],
        privacyNote: 'Без ФИО',
        disclaimer: 'Черновик для обсуждения',
      }),
    ];
  });
  assert.deepEqual(
    results.map((r) => r.saved),
    [true, true, true, true, true],
  );
  // Default file names carry the page's local date (its time zone is this process's).
  const today = localDate();
  const { dialogs } = await dialogLog();
  for (const d of dialogs) assert.deepEqual([d.kind, d.filters], ['save', [{ extensions: ['docx'], name: 'Word document' }]]);
  assert.deepEqual(
    dialogs.map((d) => d.defaultPath),
    [
      `Architect_group_plan_${today}.docx`,
      `Architect_consultation_plan_${today}.docx`,
      `Architect_case_report_${today}.docx`,
      `Architect_case_analysis_${today}.docx`,
      'IPR_case-42_demo.docx',
    ],
  );
  const files = Object.fromEntries(kinds.map((k) => [k, target(k)]));
  for (const file of Object.values(files)) assert.deepEqual([...(await fs.readFile(file)).subarray(0, 4)], [0x50, 0x4b, 0x03, 0x04]);
  const texts = await docxTexts(files);
  const has = (kind, ...needles) => {
    for (const n of needles) assert.ok(texts[kind].includes(n), `${kind} lacks ${JSON.stringify(n)}:\n${texts[kind]}`);
  };
  has('architect', 'Документ group_plan', 'Паспорт', 'Обоснование', 'План мероприятий', 'Заключение', ...FAKE_PLAN_ROWS.flat());
  assert.ok(!texts.architect.includes('[ROW]'), 'row markers are not printed');
  has('expert', 'ФАП', 'Заключение (fba)');
  has('conclusion', 'Итоговое заключение по делу', 'Картина ситуации: конфликт в классе.', 'Рекомендации: встреча с родителями.');
  has('analysis', 'Анализ ролей и рисков', '[Ребёнок 1]');
  has(
    'demo-ipr',
    'Индивидуальный план (демо)',
    'Кейс: case-42',
    '3. Сигналы риска',
    'Сигнал',
    'Уровень',
    'Описание',
    'Пропуски',
    'Высокий',
    '1. Встреча с семьёй',
    'Ответственный: Педагог-психолог',
  );
  // The conclusion keeps its two lines apart.
  assert.match(texts.conclusion, /конфликт в классе\.\s*\n\s*Рекомендации/);
}
everyDocumentKindOpensInTheOfficeSuite.timeoutMs = 300_000;

export async function aCancelledDialogWritesNothingAndAFailedWriteSaysWhy({ page, baseURL, dataDir, queueDialogs }) {
  await open(page, baseURL);
  await queueDialogs({ paths: [null, path.join(dataDir, 'missing-folder', 'x.docx')] });
  const [cancelled, failed] = await page.evaluate(async () => {
    const h = window.kovrelHarness;
    const input = { title: 'Т', rawFallback: 'текст', kind: 'case_report' };
    return [
      await h.exportAiDocument(input),
      await h.exportAiDocument(input).then(
        () => 'saved',
        (e) => String(e.message ?? e),
      ),
    ];
  });
  assert.deepEqual(cancelled, { saved: false });
  assert.match(failed, /^cannot write /);
  assert.deepEqual(await fs.readdir(dataDir).then((l) => l.filter((f) => f.endsWith('.docx'))), []);
}

export async function uploadCardReadsTheFileOnThisComputer({ page, baseURL, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  await open(page, baseURL);
  const picker = page.getByLabel('Документ Word / PDF');
  const context = page.getByTestId('context');
  // The file's name carries a child's name, as a real one would.
  const docx = Buffer.from(await docxBytes(['Программа занятий', 'Занятия по пятницам, 40 минут.']));
  await picker.setInputFiles({ name: 'Характеристика Соколова Дарья.DOCX', mimeType: 'application/octet-stream', buffer: docx });
  await page.getByText('Текст прочитан на этом компьютере: 49 симв.').waitFor();
  assert.equal(await context.textContent(), 'Программа занятий\n\nЗанятия по пятницам, 40 минут.');

  await picker.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('x') });
  await page.getByText('Только .docx или .pdf').waitFor();
  await picker.setInputFiles({ name: 'plan.pdf', mimeType: 'application/pdf', buffer: Buffer.from(pdfWithLines(['Group plan', 'Fridays at ten'])) });
  await page.getByText('Текст прочитан на этом компьютере: 25 симв.').waitFor();
  assert.equal(await context.textContent(), 'Group plan\nFridays at ten');

  // A scan has no text to read: the card says so, the host keeps the last text.
  await picker.setInputFiles({ name: 'scan.pdf', mimeType: 'application/pdf', buffer: Buffer.from(pdfWithoutText()) });
  await page.getByText(/^В этом PDF нет текста, только изображения страниц/).waitFor();
  await picker.setInputFiles({ name: 'broken.docx', mimeType: 'application/octet-stream', buffer: Buffer.from([0x50, 0x4b, 0x03, 0x04, 1, 2]) });
  await page.getByText('Не удалось прочитать файл .docx: он повреждён или это не .docx.').waitFor();
  await screenshot('upload-card');
  assert.equal(await context.textContent(), 'Group plan\nFridays at ten');
  // Nothing left the machine: no parse request, no request at all.
  assert.deepEqual(remote.received(DOCUMENT_PARSE_PATH), []);
  assert.deepEqual(remote.received(), []);
}

export async function dictationAppendsSpeechOrShowsNothingWhereItIsMissing({ page, context, baseURL }) {
  // A web view with a recognition that hears one phrase.
  await context.addInitScript(() => {
    window.SpeechRecognition = class {
      start() {
        window.__dictationLang = this.lang;
        setTimeout(() => {
          this.onstart?.();
          this.onresult?.({ results: [[{ transcript: 'Жалобы на сон' }]] });
          this.onend?.();
        }, 10);
      }
      stop() {}
    };
  });
  await open(page, baseURL);
  await page.getByLabel('Заметки').fill('Пришла мама.');
  await page.getByRole('button', { name: 'Надиктовать' }).click();
  await page.waitForFunction(() => document.querySelector('textarea').value === 'Пришла мама. Жалобы на сон');
  assert.equal(await page.evaluate(() => window.__dictationLang), 'ru-RU');

  // Without speech recognition nothing is shown beside the field, and the field still works.
  await context.addInitScript(() => {
    delete window.SpeechRecognition;
    delete window.webkitSpeechRecognition;
  });
  await page.reload();
  await page.getByLabel('Заметки').waitFor();
  assert.equal(await page.getByText('Голосовой ввод не поддерживается в этом браузере.').count(), 0);
  assert.equal(await page.getByRole('button', { name: 'Надиктовать' }).count(), 0);
  assert.equal(await page.locator('.dictation, .dictation-unsupported').count(), 0);
  await page.getByLabel('Заметки').fill('Печатаю сама');
  assert.equal(await page.getByLabel('Заметки').inputValue(), 'Печатаю сама');
}

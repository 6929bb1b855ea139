// A second walk over the roads on which identifying data used to leave,
// with people of its own, as a new user would meet them: pupils stored while
// the profile is open (a spreadsheet whose birth dates stay as typed, a
// registry backup restored from a file, a lead posted to the inbox, and
// leads whose "names" are ordinary words); a pseudonym card whose reception
// card names its applicant before it is saved; an individual plan whose
// parents' line is not saved yet; a case whose notes, request and attached
// .docx name its children in their everyday forms, relatives by a kinship
// word with a rare first name, and birth dates the profile does not store.
// The runner's oracle checks every request the fake received (body, query
// string, headers) against the people each test declares; the tests look
// at what stands in the names' places, so that a request still reads.
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { until } from './fixtures.mjs';
import { routeApiToFake, russianSpecialist } from './page-helpers.mjs';
import { markersIn, startRemoteFake } from './remote-fake.mjs';
import { docxBytes } from './sampleDocuments.mjs';

const CHAT = '/api/terminal/ai/chat';
const INBOX = 'http://127.0.0.1:47831';
const PASSWORD = 'пароль-второй-прогулки';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const { setUp, signIn, openSection } = russianSpecialist(PASSWORD);

function postLead(body) {
  return new Promise((resolve, reject) => {
    const req = http.request(`${INBOX}/api/inbox`, { method: 'POST', headers: { 'content-type': 'application/json' } }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => (res.statusCode === 200 ? resolve(JSON.parse(text)) : reject(new Error(`${res.statusCode} ${text}`))));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
}

// One request of an AI panel: its text typed, the run pressed, the answer
// awaited (shown as a chat message or as a result to apply).
async function runPanel(panel, request) {
  const before = remote.received(CHAT).length;
  await panel.getByLabel('Запрос к ИИ').fill(request);
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await until('the request', async () => remote.received(CHAT).length > before);
  await panel
    .locator('.ai-msg.ai')
    .or(panel.getByText('Результат сгенерирован', { exact: false }))
    .first()
    .waitFor();
  return remote.received(CHAT).at(-1);
}

const STORED_WHILE_OPEN = [
  { names: ['Нурмухаметова Айгуль Ринатовна'], birthDates: ['07.09.2012'], phones: ['8 (347) 291-63-05'] },
  { names: ['Жумабаева Әсел'], phones: ['+7 701 455-28-19'] },
  { names: ['Бердиев Даврон'], phones: ['8 (912) 430-77-16'] },
];

// Leaks 1, 2 and 10: a pupil imported from a spreadsheet (her birth date
// kept as typed, "07.09.2012"), one restored from a backup file, and a
// lead are known to the very next request in every written form; leads whose
// "names" are ordinary words change nothing; the answer names each by a
// marker of their own.
export async function peopleStoredWhileTheProfileIsOpenLeaveAsMarkersOfTheirOwn({ page, baseURL, dataDir, invoke, queueDialogs, screenshot, declarePeople }) {
  declarePeople(...STORED_WHILE_OPEN);
  remote.reset();
  await setUp(invoke);
  const key = await invoke('registry_generate_recovery_key');
  await invoke('db_insert_registry_subjects', {
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    subjects: [
      {
        case_id: 'restored-asel',
        case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', registry_profile: { full_name: 'Жумабаева Әсел', phone: '+7 701 455-28-19' } }),
      },
    ],
  });
  const backupFile = path.join(dataDir, 'registry.vault.enc');
  await fs.writeFile(backupFile, Buffer.from(await invoke('registry_export_backup', { recoveryKey: key }), 'base64'));
  await invoke('db_delete_case', { caseId: 'restored-asel' });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);

  await openSection(page, 'Реестр');
  const csv = ['ФИО;Дата рождения;Класс;Телефон', 'Нурмухаметова Айгуль Ринатовна;07.09.2012;4А;8 (347) 291-63-05'].join('\r\n');
  await page.getByTestId('registry-csv-input').setInputFiles({ name: '4А.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await page.getByText(/Добавлено: 1/).waitFor();
  // The backup file chosen in the open dialog and restored by a call the
  // page's screens never make this way.
  await queueDialogs({ paths: [backupFile] });
  const restored = await page.evaluate(async (recoveryKey) => {
    const call = (cmd, args) => window.webkit.messageHandlers.kovrel.postMessage({ cmd, args });
    const sourcePath = await call('plugin:dialog|open', { options: {} });
    return call('registry_restore_backup_file', { sourcePath, recoveryKey });
  }, key);
  assert.deepEqual(restored, { imported: 1, skipped: 0 });
  await until('the inbox server', async () => (await invoke('inbox_server_status')).running, 60_000);
  await invoke('site_portal_ensure', { organizationName: 'Лицей №9', centerId: 'lyceum-9' });
  await postLead({ name: 'Бердиев Даврон', contact: '8 (912) 430-77-16', center_id: 'lyceum-9' });
  for (const name of ['школа', 'урок', 'с', 'класс']) await postLead({ name, contact: '-', center_id: 'lyceum-9' });

  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws
    .getByLabel('Сообщение')
    .fill(
      'Айгуль Нурмухаметовой (07.09.2012, она же 7 сентября 2012 г., 2012-09-07, 07.09.12) звонили на 291-63-05; Айгулька плачет. ' +
        'Әсел Жумабаевой нужна встреча, номер 455-28-19. Даврону Бердиеву перезвонить: 430-77-16. В классе дружно, в школе на уроке с ребятами спокойно.',
    );
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await ws.getByText(/Упомянуты:/).waitFor();
  await screenshot('stored-while-open');
  const sent = remote.received(CHAT).at(-1);
  const m =
    /^(\[Ученик №\d\]) \(\[Дата рождения\], она же \[Дата рождения\], \[Дата рождения\], \[Дата рождения\]\) звонили на \[Телефон\]; (\[Ученик №\d\]) плачет\. (\[Ученик №\d\]) нужна встреча, номер \[Телефон\]\. (\[Имя №\d\]) перезвонить: \[Телефон\]\. В классе дружно, в школе на уроке с ребятами спокойно\.$/.exec(
      sent.message,
    );
  assert.ok(m, sent.message);
  // The two pupils are two people, each named the same way throughout.
  assert.equal(m[1], m[2]);
  assert.notEqual(m[1], m[3]);
  // The answer names them back by the same markers.
  const named = markersIn(sent.message);
  for (const marker of [m[1], m[3]]) assert.ok(named.includes(marker), marker);
  await ws.getByText(`Упомянуты: ${named.join(', ')}.`, { exact: false }).waitFor();
}

// Leaks 4 and 7: a pseudonym card's title names the pupil; its reception
// card names the applicant in "Кто обратился" before it is saved, with a
// kinship word before the name that stays a word.
export async function aPseudonymCardAndItsUnsavedReceptionCardSendMarkersOnly({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Шайхутдинова'] }, { names: ['Эльмира Габдулхаковна Сафиуллина'], phones: ['8 904 662-18-07'] });
  remote.reset();
  // A private practice: its reception card asks who came, by choice or in the user's own words.
  await setUp(invoke, { org_type: 'commercial' });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  await openSection(page, 'Консультации');
  await page.getByLabel('Новый псевдоним').fill('Шайхутдинова, 3Г');
  await page.getByRole('button', { name: 'Начать визит' }).click();
  await page.getByRole('heading', { name: 'Шайхутдинова, 3Г' }).waitFor();

  // The reception card: the applicant typed as the user's own choice.
  await page.getByLabel('Кто обратился', { exact: true }).selectOption({ label: 'Свой вариант…' });
  await page.getByLabel('Кто обратился: свой вариант').fill('Опекун Эльмира Габдулхаковна Сафиуллина, 8 904 662-18-07');
  await page
    .getByLabel('Описание проблемы.. (заметки)')
    .fill('Пришла Эльмира Габдулхаковна, тел. 662-18-07: Шайхутдиновой трудно в классе, опекун просит совета. Эльмирочкой её зовут дома.');
  await page.getByRole('button', { name: 'Сформировать (ИИ)' }).first().click();
  await until('the card request', async () => remote.received(CHAT).length > 0);
  const card = remote.received(CHAT)[0];
  // The applicant, her everyday name and the pupil of the card's title: two people, each by one marker.
  assert.equal(card.message, 'Пришла [Имя №1], тел. [Телефон]: [Имя №2] трудно в классе, опекун просит совета. [Имя №1] её зовут дома.');
  assert.match(card.context, /^Кейс: \[Имя №2\], 3Г\n/);
  await screenshot('reception-card');

  // The visit's own request names the pupil by the card's title.
  const sent = await runPanel(page.locator('.visit-form .ai-panel'), 'Шайхутдинову дразнят одноклассники, что посоветуете?');
  assert.match(sent.message, /^\[Имя №\d\] дразнят одноклассники, что посоветуете\?$/);
  assert.doesNotMatch(JSON.stringify(sent.context ?? ''), /Шайхутдин/);
}

// Leak 7 on the individual plan's card: the parents' line typed and not
// saved (a Georgian surname, a kinship word first) is known to the card's
// own request, and the child's everyday forms are hers.
export async function anIndividualPlansUnsavedParentsLineIsKnownToItsRequest({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Бекмухамбетова Дана Ерлановна'] }, { names: ['Гвасалия Нана Зурабовна'], phones: ['+7 928 517-39-64'] });
  remote.reset();
  await setUp(invoke);
  const caseId = '5b0c3e00-0000-4000-a000-000000003131';
  await invoke('db_insert_case', { caseId, taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()), notesSanitized: '', aliases: [] });
  await invoke('db_update_case_artifacts', {
    caseId,
    payload: {
      case_artifacts_json: JSON.stringify({
        record_kind: 'registry_subject',
        registry_profile: { full_name: 'Бекмухамбетова Дана Ерлановна', grade_class: '2А' },
      }),
    },
  });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  await openSection(page, 'ИПР');
  await page.getByLabel('Full Name').fill('Бекмух');
  await page.getByRole('option', { name: /Бекмухамбетова Дана/ }).click();
  await page.getByRole('button', { name: 'New Plan' }).click();
  await page.getByLabel('Родители (законные представители) *').fill('Мама — Гвасалия Нана Зурабовна, +7 928 517-39-64');
  const sent = await runPanel(
    page.locator('.ai-panel').first(),
    'Мама пришла сама: Нане Зурабовне удобно вечером, номер 517-39-64; Гвасалия просит встречу. Дане трудно, Данечка плачет на переменах.',
  );
  await screenshot('plan-request');
  // The mother's first name and her surname may take two numbers: the
  // screen's own pseudonymiser reads the text before the outgoing guard and
  // knows nothing of the typed line.
  assert.match(
    sent.message,
    /\nМама пришла сама: \[Имя №\d\] удобно вечером, номер \[Телефон\]; \[Имя №\d\] просит встречу\. \[Ученик №1\] трудно, \[Ученик №1\] плачет на переменах\.$/,
  );
}

const CASE_PEOPLE = [
  { names: ['Тимофей Кругликов'] },
  { names: ['Ксения Лаптева'] },
  { names: ['Степан Огородников'] },
  { names: ['Надежда Кирилкина'] },
  { names: ['ნინო ბერიძე'] },
  { names: ['Ondřej Šťastný'] },
  // Relatives the profile does not know, and birth dates it does not store.
  { names: ['Фархутдин', 'Евпраксия'], birthDates: ['2009-06-12', '2012-10-21'] },
];

// Leaks 3, 6, 8, 9 and 11 on a case's own roads: its notes and the
// copilot's request, then a .docx attached in the AI workspace.
export async function aCasesNotesRequestAndDocumentNameNobody({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(...CASE_PEOPLE);
  remote.reset();
  await setUp(invoke);
  await invoke('db_insert_case', {
    caseId: 'case-walk',
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [
      { alias_id: 'w1', role: 'student', role_no: 1, real_name: 'Тимофей Кругликов' },
      { alias_id: 'w2', role: 'student', role_no: 2, real_name: 'Ксения Лаптева' },
      { alias_id: 'w3', role: 'student', role_no: 3, real_name: 'Степан Огородников' },
      { alias_id: 'w4', role: 'student', role_no: 4, real_name: 'Надежда Кирилкина' },
      { alias_id: 'w5', role: 'parent', role_no: 1, real_name: 'ნინო ბერიძე' },
      { alias_id: 'w6', role: 'parent', role_no: 2, real_name: 'Ondřej Šťastný' },
    ],
    caseArtifactsJson: JSON.stringify({ record_kind: 'situation', situation_title: 'Драка у раздевалки', situation_kind: 'conflict' }),
  });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  await openSection(page, 'Кейсы');
  await page.getByRole('button', { name: 'Драка у раздевалки' }).click();
  await page
    .getByLabel('Заметки по делу')
    .fill('Стёпка толкнул Тимошку, Ксюша заступилась. Дедушка Фархутдин (12.06.2009 г. р. — это брат Стёпки) пришёл с ნინო ბერიძე.');
  await page.getByRole('button', { name: 'Сохранить заметки' }).click();
  await page.getByText(/Контекст дела сохранён/).waitFor();
  const sent = await runPanel(
    page.locator('.case-copilot .ai-panel'),
    'Надежда пришла первой. Тимоше и Ксюшке тяжело, Степашка извинился; Ondřej Šťastný звонил. Прабабушка Евпраксия, родилась 21 октября 2012 г.? Нет, это дата рождения 21.10.2012 её правнука. Есть надежда на мир в классе.',
  );
  await screenshot('case-copilot');
  assert.equal(
    sent.message.split('\n').at(-1),
    '[Ученик №4] пришла первой. [Ученик №1] и [Ученик №2] тяжело, [Ученик №3] извинился; [Родитель №2] звонил. Прабабушка [Имя №1], родилась [Дата рождения]? Нет, это дата рождения [Дата рождения] её правнука. Есть надежда на мир в классе.',
  );
  const context = JSON.stringify(sent.context ?? '');
  assert.match(context, /\[Ученик №3\] толкнул \[Ученик №1\], \[Ученик №2\] заступилась\. Дедушка \[Имя №\d\] \(\[Дата рождения\] г\. р\./);

  // A characteristic in Word, read on this computer, attached to an expertise.
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.getByRole('tab', { name: 'Эксперт' }).click();
  const docx = Buffer.from(
    await docxBytes([
      'Характеристика',
      'Кругликов Тимофей, д. р. 21.10.2012, 3В. Тимошка общителен, дружит с Ксюшей.',
      'Мать — ნინო ბერიძე; дедушка Фархутдин забирает из школы.',
    ]),
  );
  await ws.locator('input[type=file]').setInputFiles({ name: 'Характеристика Кругликов.docx', mimeType: 'application/octet-stream', buffer: docx });
  await ws.getByText(/прочитано на этом компьютере/).waitFor();
  await ws.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await ws.getByText(/Экспертиза по протоколу .* готова/).waitFor();
  const expertise = remote.received(CHAT).at(-1);
  assert.match(expertise.context, /\[Ученик №\d\], д\. р\. \[Дата рождения\], 3В\. \[Ученик №\d\] общителен, дружит с \[Ученик №\d\]\./);
  assert.match(expertise.context, /Мать — \[Родитель №\d\]; дедушка \[Имя №\d\] забирает из школы\./);
}

// The roads on which identifying data used to leave, walked as a new user
// would with people of their own: people stored while the profile is open by
// a spreadsheet import, a registry restore and the website inbox; a
// pseudonym card's title; a card's people typed and not saved yet; names in
// other alphabets and in their everyday forms, a stored birth date as
// typed, a birth date the profile does not store, a relative named by a
// kinship word; leads whose "names" are ordinary words; a list of people
// that cannot be read. The runner's oracle
// checks every request the fake received (body, query string, headers)
// against the people each test declares; the tests look at the markers that
// stand in the names' places.
import assert from 'node:assert/strict';
import http from 'node:http';
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { until } from './fixtures.mjs';
import { routeApiToFake, russianSpecialist } from './page-helpers.mjs';
import { startRemoteFake } from './remote-fake.mjs';

const CHAT = '/api/terminal/ai/chat';
const INBOX = 'http://127.0.0.1:47831';
const PASSWORD = 'пароль-для-дорог-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const { setUp, signIn, openSection } = russianSpecialist(PASSWORD);

// Sends one message from the AI workspace and gives the body the fake got.
async function askWorkspace(page, message) {
  const before = remote.received(CHAT).length;
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.getByLabel('Сообщение').fill(message);
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await until('the request', async () => remote.received(CHAT).length > before);
  await ws
    .getByText(/Упомянуты:|Ответ/)
    .first()
    .waitFor();
  return remote.received(CHAT).at(-1);
}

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

const ROADS_PEOPLE = [
  { names: ['Хабибуллина Ляйсан Маратовна'], birthDates: ['14.03.2013'], phones: ['8 (843) 210-45-67'] },
  { names: ['Гарипова Чулпан'], phones: ['+7 917 388-14-02'] },
  { names: ['Кузьмина Сабина'], phones: ['8 (900) 765-43-21'] },
];

// Leaks 1, 2 and 10: people stored while the profile is open, by commands
// the page never hooked (a spreadsheet import, a restore run from outside
// the page, a lead posted to the inbox), are known to the very next request;
// a stored birth date written as typed is known in every written form; and
// leads whose "names" are ordinary words change nothing.
export async function peopleStoredWhileTheProfileIsOpenAreKnownToTheNextRequest({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(...ROADS_PEOPLE);
  remote.reset();
  await setUp(invoke);
  // A registry subject backed up, then removed: the restore below brings her back.
  const key = await invoke('registry_generate_recovery_key');
  await invoke('db_insert_registry_subjects', {
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    subjects: [
      {
        case_id: 'restored-chulpan',
        case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', registry_profile: { full_name: 'Гарипова Чулпан', phone: '+7 917 388-14-02' } }),
      },
    ],
  });
  const backup = await invoke('registry_export_backup', { recoveryKey: key });
  await invoke('db_delete_case', { caseId: 'restored-chulpan' });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);

  // The import of the registry screen.
  await openSection(page, 'Реестр');
  const csv = ['ФИО;Дата рождения;Класс;Телефон', 'Хабибуллина Ляйсан Маратовна;14.03.2013;5Б;8 (843) 210-45-67'].join('\r\n');
  await page.getByTestId('registry-csv-input').setInputFiles({ name: 'class.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await page.getByText(/Добавлено: 1/).waitFor();
  await screenshot('imported');
  // A restore and a lead the page never saw written.
  assert.deepEqual(await invoke('registry_restore_backup', { base64Data: backup, recoveryKey: key }), { imported: 1, skipped: 0 });
  await until('the inbox server', async () => (await invoke('inbox_server_status')).running, 60_000);
  await invoke('site_portal_ensure', { organizationName: 'Гимназия №2', centerId: 'gym-2' });
  await postLead({ name: 'Кузьмина Сабина', contact: '8 (900) 765-43-21', center_id: 'gym-2' });
  for (const name of ['и', 'в', 'мир', 'дружба']) await postLead({ name, contact: '-', center_id: 'gym-2' });

  const sent = await askWorkspace(
    page,
    'Ляйсан Хабибуллиной (14.03.2013, 2013-03-14) звонили на 210-45-67. Гариповой Чулпан нужна встреча, её номер 388-14-02. ' +
      'Кузьминой Сабине перезвонить: 765-43-21. У Пети и в школе мир и дружба.',
  );
  await screenshot('answer');
  assert.match(sent.message, /\[Ученик №\d\] \(\[Дата рождения\], \[Дата рождения\]\) звонили на \[Телефон\]/);
  assert.match(sent.message, /\[Ученик №\d\] нужна встреча, её номер \[Телефон\]/);
  assert.match(sent.message, /\[Имя №\d\] перезвонить: \[Телефон\]/);
  assert.match(sent.message, /У \[Имя №\d\] и в школе мир и дружба\.$/);
}

// Leak 4: a pseudonym card's title ("Кейс: <title>") names the person.
export async function aPseudonymCardsTitleLeavesAsAMarker({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Миннахметова'] });
  remote.reset();
  await setUp(invoke);
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  await openSection(page, 'Консультации');
  await page.getByLabel('Новый псевдоним').fill('Миннахметова, 4В');
  await page.getByRole('button', { name: 'Начать визит' }).click();
  await page.getByRole('heading', { name: 'Миннахметова, 4В' }).waitFor();
  const panel = page.locator('.visit-form .ai-panel');
  await panel.getByLabel('Запрос к ИИ').fill('Миннахметову дразнят одноклассники, что посоветуете?');
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await panel.getByText('Результат сгенерирован', { exact: false }).waitFor();
  await screenshot('pseudonym-request');
  const [sent] = remote.received(CHAT);
  assert.match(sent.message, /^\[Имя №\d\] дразнят одноклассники/);
}

// Leak 7: the people a card names before it is saved reach its own request.
export async function aCardsUnsavedParentsAreKnownToItsOwnRequest({ page, baseURL, invoke, screenshot, declarePeople }) {
  const parent = 'Турсунходжаев Бахтиёр Рустамович';
  declarePeople({ names: ['Мирзаева Нигора', parent], phones: ['+7 912 604-18-35'] });
  remote.reset();
  await setUp(invoke);
  const caseId = '5b0c3e00-0000-4000-a000-000000000031';
  await invoke('db_insert_case', { caseId, taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()), notesSanitized: '', aliases: [] });
  await invoke('db_update_case_artifacts', {
    caseId,
    payload: {
      case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', registry_profile: { full_name: 'Мирзаева Нигора', grade_class: '6В' } }),
    },
  });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  await openSection(page, 'ИПР');
  await page.getByLabel('Full Name').fill('Мирза');
  await page.getByRole('option', { name: /Мирзаева Нигора/ }).click();
  await page.getByRole('button', { name: 'New Plan' }).click();
  await page.getByLabel('Родители (законные представители) *').fill(`${parent}, отец, +7 912 604-18-35`);
  const fill = page.locator('.ai-panel').first();
  await fill.getByLabel('Запрос к ИИ').fill('Турсунходжаев просит встречу; Бахтиёру удобно вечером, номер 604-18-35.');
  await fill.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  await fill.getByText('Результат сгенерирован', { exact: false }).waitFor();
  await screenshot('card-request');
  const [sent] = remote.received(CHAT);
  assert.match(sent.message, /\[Имя №\d\] просит встречу; \[Имя №\d\] удобно вечером, номер \[Телефон\]/);
}

// Leaks 3, 6, 8, 9 and 11: names in other alphabets, everyday forms of a
// known child's first name, a child's name that is a common word at a
// sentence start, a birth date the profile does not store beside "г. р.",
// and a relative named by a kinship word.
export async function namesInEveryFormLeaveAsMarkersAndTheAnswerStillReads({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(
    { names: ['Гөлназ Сабирова', 'Ərəstun Əliyev'] },
    { names: ['Любовь Гайнутдинова'] },
    { names: ['Вера Пахомова'] },
    { names: ['Гульсум'], birthDates: ['2014-11-03'] },
  );
  remote.reset();
  await setUp(invoke);
  await invoke('db_insert_case', {
    caseId: 'case-forms',
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [
      { alias_id: 'f1', role: 'student', role_no: 1, real_name: 'Любовь Гайнутдинова' },
      { alias_id: 'f2', role: 'student', role_no: 2, real_name: 'Вера Пахомова' },
      { alias_id: 'f3', role: 'student', role_no: 3, real_name: 'Гөлназ Сабирова' },
      { alias_id: 'f4', role: 'parent', role_no: 1, real_name: 'Ərəstun Əliyev' },
    ],
    caseArtifactsJson: JSON.stringify({ situation_title: 'Ссора на перемене', situation_kind: 'conflict' }),
  });
  await routeApiToFake(page, remote);
  await signIn(page, baseURL);
  const sent = await askWorkspace(
    page,
    'Любаша опять плакала, Любочке не хватает Любви. Вера пришла рано. Гөлназга и Сабировой трудно, Ərəstun Əliyev звонил. ' +
      'Бабушка Гульсум (03.11.2014 г. р.) забирает детей. Растут вера в себя и любовь к чтению.',
  );
  await screenshot('forms-answer');
  assert.match(sent.message, /^\[Ученик №1\] опять плакала, \[Ученик №1\] не хватает \[Ученик №1\]\. \[Ученик №2\] пришла рано\./);
  assert.match(sent.message, /\[Ученик №3\] и \[Ученик №3\] трудно, \[Родитель №1\] звонил\./);
  assert.match(sent.message, /Бабушка \[Имя №1\] \(\[Дата рождения\] г\. р\.\) забирает детей\. Растут вера в себя и любовь к чтению\.$/);
}

// Leak 5: while any part of the list cannot be read, nothing is sent, and the
// screen says why; once it can, the request goes out masked.
export async function nothingLeavesWhileTheListCannotBeRead({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Абдуллаева Мадина'], phones: ['+7 927 315-40-08'] });
  remote.reset();
  await setUp(invoke);
  await until('the inbox server', async () => (await invoke('inbox_server_status')).running, 60_000);
  await invoke('site_portal_ensure', { organizationName: 'Гимназия №2', centerId: 'gym-2' });
  await postLead({ name: 'Абдуллаева Мадина', contact: '+7 927 315-40-08', center_id: 'gym-2' });
  await routeApiToFake(page, remote);
  let broken = true;
  await page.route('**/__invoke', async (route) => {
    if (broken && route.request().postDataJSON()?.cmd === 'db_list_people_changes') {
      return route.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ err: 'sqlite read list people changes failed: disk I/O error' }),
      });
    }
    return route.continue();
  });
  await signIn(page, baseURL);
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  const ws = page.locator('.ai-workspace');
  await ws.getByLabel('Сообщение').fill('Абдуллаева Мадина просит перезвонить на 315-40-08.');
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  await page
    .getByText(/Запрос не отправлен: не удалось загрузить список людей профиля/)
    .first()
    .waitFor();
  await screenshot('refused');
  assert.deepEqual(remote.received(CHAT), []);
  // The list readable again: the next unlock reads it, and the request leaves masked.
  broken = false;
  await signIn(page, baseURL);
  const sent = await askWorkspace(page, 'Абдуллаева Мадина просит перезвонить на 315-40-08.');
  assert.match(sent.message, /^\[Имя №1\] просит перезвонить на \[Телефон\]\.$/);
}

// Every road of the page that sends text, walked as a new user would with
// people of its own: a registry card typed in on the registry screen (phone,
// e-mail, birth date, home address, legal representative), a pupil with a
// double surname, a girl whose everyday name is also an ordinary noun (Соня),
// a boy whose name the tables of everyday forms may lack, a pupil stored in
// Latin letters and an old lead of the website inbox. On each road the user
// types the same note about them, carrying every kind of form that used to
// leave: everyday forms with inner roots, joined by a hyphen, one part of a
// double surname declined, Latin spellings, the stored birth date written
// otherwise, a birth word before a relative's date, the stored address as
// people write it, the lead's surname declined and unknown first names at a
// sentence's start. The tests declare only the people; the runner's oracle
// derives their forms and checks every body, query string and header the
// fake received. Each road also sends a sentence or two of ordinary
// school-psychology text, which must arrive as typed.
import assert from 'node:assert/strict';
import http from 'node:http';
import { initialPassportDraft, taxonomyPassportJson } from '../../web/common/cases/model/passport.js';
import { until } from './fixtures.mjs';
import { routeApiToFake, russianSpecialist } from './page-helpers.mjs';
import { startRemoteFake } from './remote-fake.mjs';
import { docxBytes, pdfWithLines } from './sampleDocuments.mjs';

const CHAT = '/api/terminal/ai/chat';
const TICKET = '/api/support/ticket';
const INBOX = 'http://127.0.0.1:47831';
const PASSWORD = 'пароль-всех-дорог-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const MODULES = { reception_journal: true, consultation_journal: true, ipr: true, group_sessions: true, safe_environment: true };
const { setUp, signIn, openSection } = russianSpecialist(PASSWORD);

// The registry card typed in on the screen.
const CARD = {
  full_name: 'Щеглова Евдокия Артёмовна',
  grade_class: '5Б',
  birth_date: '27.02.2013',
  phone: '+7 915 604-72-38',
  email: 'dunya.shcheglova@example.ru',
  address: 'ул. Сиреневая, д. 23, кв. 117',
  contact_person: 'Щеглов Артём Ильич',
};

// Registry subjects stored by the commands the import and the other
// screens use.
const SUBJECTS = [
  { full_name: 'Голованова-Ветлугина Арина', grade_class: '5Б' },
  { full_name: 'Пчелинцева Софья', grade_class: '5Б' },
  { full_name: 'Кочетков Савелий', grade_class: '5Б' },
  { full_name: 'Dobrynina Zlata', grade_class: '5Б' },
];

const LEAD = { name: 'Трегубова Лариса', contact: '8 (912) 377-05-61' };

// Everyone the tests store or type: the stored people as stored, a father's
// birth date typed beside a birth word, and two boys the profile does not know.
const PEOPLE = [
  {
    names: [CARD.full_name, CARD.contact_person],
    phones: [CARD.phone],
    emails: [CARD.email],
    birthDates: [CARD.birth_date],
    addresses: [CARD.address],
  },
  ...SUBJECTS.map((s) => ({ names: [s.full_name] })),
  { names: [LEAD.name], phones: [LEAD.contact] },
  { birthDates: ['1984-05-14'] },
  { names: ['Ратмир', 'Елисей'] },
];

// The note typed on every road, one sentence for each kind of form.
const NOTE = [
  'Дуня-Дуняша снова плачет, Дусе трудно в 5Б, Евдося молчит.',
  'Вчера Сонька и Савушка подрались, Сава извинился, а Соня-Сонечка всё видела.',
  'Головановой звонили, Ветлугиной тоже.',
  "Отец пишет из-за границы: Evdokiya Shcheglova, Yevdokia Shcheglova's class 5B.",
  'Злате Добрыниной нужна встреча, Златка плачет, а Савка с Савелькой дерутся.',
  'День рождения у Дуни 27 февр. 2013, в анкете 02/27/2013, 27 02 2013 и 27.II.2013.',
  'Дата рождения отца Евдокии: 14.05.1984.',
  'Семья живёт на Сиреневой 23-117, на улице Сиреневой, дом 23, квартира 117, в 23-117 по Сиреневой.',
  'Её страница vk.com/dunya_shcheglova.',
  'Трегубовой перезвонить вечером, Лариска просила.',
  'Ратмир родился весной. Елисей, 6А, сидит с ним.',
].join(' ');

// The same note in Latin letters, for a PDF whose text layer holds only them.
// The page is 300 points wide: a line keeps under 45 letters.
const PDF_LINES = [
  'Evdokiya Shcheglova, DOB 02/27/2013.',
  'Dunya cries at breaks, Dusya is shy.',
  "Yevdokia Shcheglova's father Artyom.",
  'Zlata Dobrynina and Arina Golovanova.',
  'Sonya, Savka, Sava and Zlatka quarrel.',
  'Vetlugina, 27 Feb 2013, Sirenevaya 23-117.',
  "The Shcheglovs came; Sof'ya is shy.",
];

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

// The profile of these walks: the subjects and the lead stored by commands,
// then, signed in, the card typed in on the registry screen.
async function storeThePeople({ page, baseURL, invoke }, config = {}) {
  await setUp(invoke, { enabled_modules: MODULES, ...config });
  const passport = taxonomyPassportJson(initialPassportDraft());
  for (const [i, profile] of SUBJECTS.entries()) {
    const caseId = `7c1d2e00-0000-4000-a000-0000000002${String(i).padStart(2, '0')}`;
    await invoke('db_insert_case', { caseId, taxonomyPassportJson: passport, notesSanitized: '', aliases: [] });
    await invoke('db_update_case_artifacts', {
      caseId,
      payload: {
        case_artifacts_json: JSON.stringify({
          record_kind: 'registry_subject',
          situation_title: `${profile.full_name} · ${profile.grade_class}`,
          situation_kind: 'student_support',
          registry_profile: profile,
        }),
      },
    });
  }
  await until('the inbox server', async () => (await invoke('inbox_server_status')).running, 60_000);
  await invoke('site_portal_ensure', { organizationName: 'Школа №3', centerId: 'school-3' });
  await postLead({ ...LEAD, center_id: 'school-3' });
  await routeApiToFake(page, remote);
  if (config.workspace_preset === 'educator_lite') return;
  await signIn(page, baseURL);
  await openSection(page, 'Реестр');
  await page.getByRole('button', { name: 'Добавить в реестр' }).click();
  const form = page.locator('.registry-form');
  await form.getByLabel('ФИО').fill(CARD.full_name);
  await form.getByLabel('Класс / группа').fill(CARD.grade_class);
  // The native date field takes the date as the calendar gives it.
  await form.getByLabel('Дата рождения').fill('2013-02-27');
  await form.getByLabel('Телефон').fill(CARD.phone);
  await form.getByLabel('Email').fill(CARD.email);
  await form.getByLabel('Адрес').fill(CARD.address);
  await form.getByLabel('Законный представитель').fill(CARD.contact_person);
  await form.getByRole('button', { name: 'Добавить в реестр' }).click();
  await page.getByText('Человек добавлен в реестр.').waitFor();
  await page.getByRole('button', { name: '← К списку' }).click();
}

// The requests to `path` the fake received after `before` of them, once one came.
async function nextRequest(path, before) {
  await until(`a request to ${path}`, async () => remote.received(path).length > before);
  return remote.received(path).at(-1);
}

// One request of an AI panel: its text typed, the run pressed, the answer awaited.
async function runPanel(panel, request) {
  const before = remote.received(CHAT).length;
  await panel.getByLabel('Запрос к ИИ').fill(request);
  await panel.getByRole('button', { name: /Запустить \(ИИ\)/ }).click();
  const sent = await nextRequest(CHAT, before);
  await panel
    .locator('.ai-msg.ai')
    .or(panel.getByText('Результат сгенерирован', { exact: false }))
    .first()
    .waitFor();
  return sent;
}

// The ordinary text arrived as typed.
function assertUnchanged(sent, ordinary) {
  assert.ok(sent.includes(ordinary), `the ordinary text was changed: ${JSON.stringify(sent)}`);
}

async function openWorkspace(page) {
  await openSection(page, 'ИИ-Помощник');
  await page.getByRole('button', { name: /Открыть рабочее пространство ИИ/ }).click();
  return page.locator('.ai-workspace');
}

export async function theAiWorkspacesQuestion(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  const ws = await openWorkspace(t.page);
  const ordinary = 'Тема занятия — тревожность перед контрольной. Как провести рефлексию по Карлу Роджерсу, если ИИ предлагает только тест Векслера?';
  await ws.getByLabel('Сообщение').fill(`${NOTE} ${ordinary}`);
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  const sent = await nextRequest(CHAT, 0);
  await ws
    .getByText(/Упомянуты:|Ответ консультанта/)
    .first()
    .waitFor();
  await t.screenshot('workspace');
  assertUnchanged(sent.message, ordinary);
}

export async function aWordDocumentReadOnThisComputer(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  const ws = await openWorkspace(t.page);
  await ws.getByRole('tab', { name: 'Эксперт' }).click();
  const ordinary = 'Сказка «Василиса Прекрасная» помогла начать разговор о страхах. Методика Люшера показала напряжение.';
  const docx = Buffer.from(await docxBytes(['Характеристика', ...NOTE.split(/(?<=\.) (?=\p{Lu})/u), ordinary]));
  await ws.locator('input[type=file]').setInputFiles({ name: 'Характеристика Щеглова Дуня.docx', mimeType: 'application/octet-stream', buffer: docx });
  await ws.getByText(/прочитано на этом компьютере/).waitFor();
  await ws.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await ws.getByText(/Экспертиза по протоколу .* готова/).waitFor();
  await t.screenshot('docx');
  assertUnchanged(remote.received(CHAT).at(-1).context, ordinary);
}

export async function aPdfReadOnThisComputer(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  const ws = await openWorkspace(t.page);
  await ws.getByRole('tab', { name: 'Эксперт' }).click();
  const ordinary = 'The Wechsler test was used.';
  const pdf = Buffer.from(pdfWithLines([...PDF_LINES, ordinary]));
  await ws.locator('input[type=file]').setInputFiles({ name: 'Shcheglova.pdf', mimeType: 'application/pdf', buffer: pdf });
  await ws.getByText(/прочитано на этом компьютере/).waitFor();
  await ws.getByLabel('Комментарий').fill(`${NOTE} Поговорим о программе.`);
  await ws.getByRole('button', { name: 'Запустить экспертизу' }).click();
  await ws.getByText(/Экспертиза по протоколу .* готова/).waitFor();
  await t.screenshot('pdf');
  assertUnchanged(remote.received(CHAT).at(-1).context, ordinary);
}

export async function theEducatorsFreeMode(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t, { workspace_preset: 'educator_lite', registry_enabled: false, enabled_modules: { ai_consultant_lite: true } });
  // The educator's profile keeps the card too, stored as the registry screen stores it.
  await t.invoke('db_insert_case', {
    caseId: '7c1d2e00-0000-4000-a000-000000000299',
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [],
  });
  await t.invoke('db_update_case_artifacts', {
    caseId: '7c1d2e00-0000-4000-a000-000000000299',
    payload: { case_artifacts_json: JSON.stringify({ record_kind: 'registry_subject', registry_profile: { ...CARD, birth_date: '2013-02-27' } }) },
  });
  // The educator's workspace has no rail: the sign-in opens the assistant.
  await t.page.goto(`${t.baseURL}/?edition=ru`);
  await t.page.getByLabel('Пароль для входа').fill(PASSWORD);
  await t.page.getByRole('button', { name: 'Войти' }).click();
  const ws = t.page.locator('.ai-workspace');
  await ws.getByRole('heading', { name: 'ИИ-помощник педагога' }).waitFor();
  const ordinary = 'Ученик 6 класса срывает уроки, утром он ещё та соня. Слава богу, родители готовы прийти на встречу.';
  await ws.getByLabel('Ваш случай').fill(`${NOTE} ${ordinary}`);
  await ws.getByRole('button', { name: 'Отправить', exact: true }).click();
  const sent = await nextRequest(CHAT, 0);
  await ws.getByText('Ответ консультанта', { exact: false }).waitFor();
  await t.screenshot('educator');
  assertUnchanged(sent.message, ordinary);
}

export async function theAcademysProfessor(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  await openSection(t.page, 'Академия');
  const academy = t.page.locator('.academy');
  await academy.getByText('Приветствую! Я ваш ИИ-Профессор.', { exact: false }).waitFor();
  const ordinary = 'Чем теория Льва Семёновича Выготского отличается от подхода Жана Пиаже?';
  const input = academy.getByLabel('Вопрос профессору');
  await input.fill(`${NOTE} ${ordinary}`);
  await input.press('Enter');
  const sent = await nextRequest(CHAT, 0);
  await until('the field emptied by the answer', async () => (await input.inputValue()) === '');
  await t.screenshot('academy');
  assertUnchanged(sent.message, ordinary);
}

export async function aSupportTicket(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  await openSection(t.page, 'Настройки');
  await t.page.getByRole('button', { name: 'Обратная связь', exact: true }).click();
  const form = t.page.locator('.support-feedback-section');
  const ordinary = 'ИИ отвечает слишком медленно, когда я спрашиваю про тест Равена.';
  await form.getByLabel('Сообщение').fill(`${ordinary} ${NOTE}`);
  await form.getByRole('button', { name: 'Отправить', exact: true }).click();
  const sent = await nextRequest(TICKET, 0);
  await form.getByText('Спасибо! Мы получили сообщение').waitFor();
  await t.screenshot('ticket');
  assertUnchanged(sent.message, ordinary);
}

export async function groupWork(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  await openSection(t.page, 'Групповая работа');
  await t.page.getByRole('button', { name: 'Создать план' }).click();
  await t.page.getByLabel('Название плана').fill('Группа 5Б: Дуня, Соня, Савушка');
  await t.page.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await t.page.locator('.ok', { hasText: 'План сохранён.' }).waitFor();
  const ordinary = 'Занятие по сказке «Гуси-лебеди»; рефлексия по кругу.';
  const sent = await runPanel(t.page.locator('.ai-panel').first(), `${NOTE} ${ordinary}`);
  await t.screenshot('group-work');
  assertUnchanged(sent.message, ordinary);
}

export async function theSafeEnvironment(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  await openSection(t.page, 'Безопасная среда');
  await t.page.getByRole('button', { name: 'Новая программа' }).click();
  await t.page.getByLabel('Название программы *').fill('Профилактика травли в 5Б');
  await t.page.getByRole('button', { name: 'Сохранить карту' }).click();
  await t.page.locator('.ok', { hasText: 'Сохранено успешно.' }).waitFor();
  const ordinary = 'Надежда на лучшее помогает классу. Тренинг провели в кабинете 14.';
  const sent = await runPanel(t.page.locator('.ai-panel'), `${NOTE} ${ordinary}`);
  await t.screenshot('safe-environment');
  assertUnchanged(sent.message, ordinary);
}

export async function theAnnualReport(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  await openSection(t.page, 'Годовой отчет');
  await t.page.getByRole('heading', { name: 'Аналитический отчет за год (Форма 5)' }).waitFor();
  const section = 'За год проведено 48 консультаций; использовали методику Люшера и тест Равена.';
  await t.page.locator('.annual-report textarea').nth(0).fill(`${section} ${NOTE}`);
  const ordinary = 'Сделай вывод о работе с тревожностью.';
  const sent = await runPanel(t.page.locator('.ai-panel'), `${NOTE} ${ordinary}`);
  await t.screenshot('annual-report');
  assertUnchanged(sent.message, ordinary);
  assertUnchanged(String(sent.context), section);
}

// The visit card of the registry person and its expertise.
export async function aVisitCardAndItsExpertise(t) {
  t.declarePeople(PEOPLE);
  remote.reset();
  await storeThePeople(t);
  const { page } = t;
  await openSection(page, 'Консультации');
  await page.getByLabel('ФИО из реестра').fill('щегл');
  await page.locator('.registry-suggestion', { hasText: '5Б' }).first().click();
  await page.getByRole('heading', { name: /Щеглова Евдокия/ }).waitFor();
  const ordinary = 'Герой романа Лермонтова — Печорин; обсудили его одиночество. Соня Мармеладова и Лариса Огудалова — героини романа и пьесы.';
  const visit = await runPanel(page.locator('.visit-form .ai-panel'), `${NOTE} ${ordinary}`);
  assertUnchanged(visit.message, ordinary);
  await t.screenshot('visit');

  await page.getByRole('tab', { name: /Экспертиза/ }).click();
  await page.getByRole('group', { name: 'Протокол экспертизы' }).getByRole('button').first().click();
  const comment = 'Роман Толстого «Война и мир» читают в 10 классе.';
  await page.getByLabel('Комментарий').fill(`${NOTE} ${comment}`);
  const before = remote.received(CHAT).length;
  await page.getByRole('button', { name: 'Запустить экспертизу' }).click();
  const expertise = await nextRequest(CHAT, before);
  await page.getByText(/Экспертиза по протоколу .* готова/).waitFor();
  await t.screenshot('expertise');
  assertUnchanged(expertise.message, comment);
}

for (const test of [aWordDocumentReadOnThisComputer, aPdfReadOnThisComputer, aVisitCardAndItsExpertise]) test.timeoutMs = 90_000;

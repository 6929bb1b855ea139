// The reception journal against the real back end, the real inbox server and
// the loopback fake of the product API: the structured card filled with the
// AI's help and saved, website leads posted over HTTP and turned into a card
// from the inbox panel (a status set on the way), the consultation plan
// stored, the full history with a repeat visit, and the consumer-app import
// that asks before it sends anything; then what left the machine.
// A small page mounts the journal (tests/e2e/reception-harness).
import assert from 'node:assert/strict';
import { taxonomyPassportJson, initialPassportDraft } from '../../web/common/cases/model/passport.js';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { assertNothingIdentifying, buildPageFor, startRemoteFake } from './remote-fake.mjs';

const INBOX = 'http://127.0.0.1:47831';
const PASSWORD = 'верный-пароль-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
  return { distDir: buildPageFor(remote.base, 'e2e-reception-harness', { config: 'tests/e2e/reception-harness/vite.config.mjs' }) };
}

export async function e2eTeardown() {
  await remote?.stop();
}

const FIXTURE = {
  names: ['Ольга Смирнова', 'Тимур Валиев', 'Зарема Хасанова'],
  phones: ['+7 (916) 555-44-33', '8 903 111 22 33'],
  emails: ['olga.smirnova@example.ru'],
};

// The profile unlocked with the inbox server running (while another process
// holds port 47831 the unlock succeeds without it; the next one retries).
async function setUp(invoke, config) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', org_type: 'commercial', ...config } });
  await until(
    'the inbox server',
    async () => {
      const s = await invoke('inbox_server_status');
      if (s.running) return true;
      const [p] = await invoke('db_list_profiles');
      await invoke('db_unlock_profile', { profileSlug: p.slug, password: PASSWORD });
      return false;
    },
    60_000,
  );
}

async function postLead(body) {
  const res = await fetch(`${INBOX}/api/inbox`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ center_id: 'center-1', ...body }),
  });
  assert.equal(res.status, 200);
  return (await res.json()).lead_id;
}

// A case whose client is a participant with her real name kept locally.
async function newCase(invoke, id, realName) {
  const aliases = [{ alias_id: `${id}-a1`, role: 'client', role_no: 1, real_name: realName }];
  await invoke('db_insert_case', { caseId: id, taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()), notesSanitized: '', aliases });
  return id;
}

const open = (page, baseURL, caseId, primary = true) => page.goto(`${baseURL}/?edition=ru&case=${caseId}&commercial=1${primary ? '&primary=1' : ''}`);

export async function receptionCardLeadsAndHandoff({ page, baseURL, invoke, queueDialogs, dialogLog, screenshot, declarePeople }) {
  declarePeople(FIXTURE);
  remote.reset();
  await setUp(invoke, { consumer_app: 'mirtavo' });
  const caseId = await newCase(invoke, 'case-walk-in', 'Зарема Хасанова');

  // The structured card of a walk-in client, its description laid out by the AI.
  await open(page, baseURL, caseId);
  await page.getByRole('heading', { name: 'Карточка' }).waitFor();
  await page.getByLabel('Кто обратился', { exact: true }).selectOption({ label: 'Клиент' });
  await page.getByLabel('Возраст (лет)').fill('42');
  await page.getByLabel('Описание проблемы.. (заметки)').fill('Пришла Зарема Хасанова, тел. 8 903 111 22 33: тревога перед сменой работы, плохо спит.');
  await page.getByRole('button', { name: 'Сформировать (ИИ)' }).first().click();
  await page.getByText('Первичное обращение разобрано.').waitFor();
  assert.equal(await page.getByLabel('Итог: Описание проблемы..').inputValue(), 'Тревога перед контрольными, отказ ходить в школу.');
  await page.getByRole('button', { name: 'Сохранить', exact: true }).click();
  await page.getByRole('heading', { name: 'План консультации' }).waitFor();
  const [primary] = await invoke('db_list_session_records', { caseId });
  assert.equal(primary.session_no, 0);
  assert.equal(JSON.parse(primary.content_json).concernSubjectAge, '42');
  await screenshot('primary-card');

  // The plan typed by hand and stored in the case.
  await page.getByLabel('План в карточке (вручную, без ИИ)').fill('Две встречи: запрос, затем техники сна.');
  await page.getByRole('button', { name: 'Сохранить план' }).click();
  await page.getByText('План консультации сохранён в деле.').waitFor();
  const artifacts = JSON.parse(await invoke('db_get_case_artifacts', { caseId }));
  assert.equal(artifacts.consultation_case_summary.plan_text, 'Две встречи: запрос, затем техники сна.');

  // Two website leads; one is marked contacted, the other becomes a card.
  const first = await postLead({
    name: 'Ольга Смирнова',
    contact: 'olga.smirnova@example.ru, +7 (916) 555-44-33',
    intake_summary: { summary_bullets: ['Конфликты с сыном-подростком'], taxonomy_codes: { problem_keys: ['REL_FAM'], crisis_flag: true } },
    history: 'Пишет вечером, просит перезвонить',
  });
  await postLead({ name: 'Тимур Валиев', contact: '8 903 111 22 33' });
  await page.getByText('Заявки с сайта').click();
  const panel = page.locator('.inbox-panel');
  await panel.getByText('Ольга Смирнова').waitFor();
  await panel.getByLabel('Статус заявки Тимур Валиев').selectOption('contacted');
  await until(
    'the status change',
    async () => (await invoke('inbox_list_leads', { centerId: null, limit: 50 })).find((l) => l.name === 'Тимур Валиев').status === 'contacted',
  );
  const row = panel.locator('tr', { hasText: 'Ольга Смирнова' });
  await row.getByRole('button', { name: 'Создать карточку' }).click();
  await panel.getByText('Карточка «Ольга Смирнова» создана из заявки — можно открыть и сгенерировать план консультации.').waitFor();
  await panel.locator('.inbox-with-card').getByRole('button', { name: 'Открыть карточку' }).waitFor();
  const converted = (await invoke('inbox_list_leads', { centerId: null, limit: 50 })).find((l) => l.id === first);
  assert.equal(converted.status, 'converted');
  const [leadCase] = await page.evaluate(() => window.kovrelOpenedCases);
  const leadArtifacts = JSON.parse(await invoke('db_get_case_artifacts', { caseId: leadCase }));
  assert.equal(leadArtifacts.ruvo_lead.lead_id, first);
  const [card] = await invoke('db_list_session_records', { caseId: leadCase });
  const content = JSON.parse(card.content_json);
  assert.equal(content.contactedBy, '[Заявитель: Ольга Смирнова]');
  assert.ok(!card.content_json.includes('example.ru') && !card.content_json.includes('555-44-33'), 'the contact stays out of the card');
  await screenshot('inbox-panel');

  // The card made from the lead, its plan drafted by the AI.
  await open(page, baseURL, leadCase);
  await page.getByText('[Заявитель: Ольга Смирнова]').waitFor();
  // The card shows the contact kept with the lead, outside its fields.
  assert.equal(await page.locator('.lead-contact-note .lead-contact').innerText(), 'olga.smirnova@example.ru, +7 (916) 555-44-33');
  assert.equal(
    await page.locator('.reception-journal input, .reception-journal textarea').evaluateAll((els) => els.some((e) => e.value.includes('555-44-33'))),
    false,
  );
  await page.getByRole('button', { name: 'План консультации' }).click();
  await page.getByRole('button', { name: 'Отправить' }).click();
  await page.getByRole('button', { name: 'Сохранить в карточку' }).click();
  await page.getByText('План консультации сохранён в деле.').waitFor();

  // The full history of the first case, with a repeat visit added.
  await open(page, baseURL, caseId, false);
  await page.getByRole('heading', { name: 'Новый повторный приём' }).waitFor();
  await page.getByLabel('Ситуация / динамика').fill('Сон наладился, тревога меньше.');
  await page.getByRole('button', { name: 'Добавить повторный приём' }).click();
  await page.getByText('Повторный приём №1').waitFor();

  // The consumer-app import asks first: refused, nothing leaves; agreed, a request.
  await page.getByText('Мост с пользовательским приложением').click();
  await page.getByRole('heading', { name: 'Мост с Mirtavo' }).waitFor();
  await page.getByLabel('Токен shared_case из Mirtavo').fill('SHARE1234567');
  await queueDialogs({ answers: [false, true] });
  await page.getByRole('button', { name: 'Импорт в локальный журнал' }).click();
  const asked = await until('the question', async () => {
    const questions = (await dialogLog()).messages.filter((m) => m.question);
    return questions.length > 0 ? questions : null;
  });
  assert.match(asked[0].message, /^Импортировать заявку из Mirtavo\?/);
  await page.getByRole('button', { name: 'Импорт в локальный журнал' }).waitFor();
  assert.deepEqual(remote.received('/api/terminal/consumer/shared-case'), []);
  assert.deepEqual(await invoke('db_list_requests', {}), []);
  await page.getByRole('button', { name: 'Импорт в локальный журнал' }).click();
  await page.getByText(/^Заявка создана: .+\. Откройте журнал приёма\.$/).waitFor();
  assert.equal(remote.received('/api/terminal/consumer/shared-case').length, 1);
  const requests = await invoke('db_list_requests', {});
  assert.equal(requests.length, 1);
  await screenshot('history-and-bridge');

  // What reached the product API names nobody.
  const sent = remote.received().filter((b) => b && typeof b === 'object');
  assert.ok(sent.some((b) => b.action === 'structure_primary_intake'));
  assert.ok(sent.some((b) => b.mode === 'architect'));
  assertNothingIdentifying(sent, FIXTURE);
  assert.ok(!JSON.stringify(sent).includes('555-44-33') && !JSON.stringify(sent).includes('olga.smirnova'), 'the lead contact left the machine');
}

// While the card's records load, the card shows its loading line and no field
// to type into; once loaded, what is typed stays.
export async function theCardTakesTypingOnlyOnceItsRecordsHaveLoaded({ page, baseURL, invoke, declarePeople }) {
  declarePeople(FIXTURE);
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { edition: 'ru', org_type: 'commercial' } });
  const caseId = await newCase(invoke, 'case-slow-load', 'Зарема Хасанова');
  let release;
  const held = new Promise((r) => {
    release = r;
  });
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd === 'db_list_session_records') {
      const response = await route.fetch();
      await held;
      await route.fulfill({ response });
      return;
    }
    await route.continue();
  });
  await open(page, baseURL, caseId);
  const notes = page.getByLabel('Описание проблемы.. (заметки)');
  await page.locator('.reception-journal .record-loading').waitFor();
  assert.equal(await notes.count(), 0);
  assert.equal(await page.getByLabel('Итог: Описание проблемы..').count(), 0);
  assert.equal(await page.getByLabel('Возраст (лет)').count(), 0);
  release();
  await notes.waitFor();
  assert.equal(await notes.isDisabled(), false);
  await notes.fill('Тревога перед сменой работы.');
  await page.waitForTimeout(200);
  assert.equal(await notes.inputValue(), 'Тревога перед сменой работы.');
}

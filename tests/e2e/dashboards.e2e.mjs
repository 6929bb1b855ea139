// The dashboards against the real back end: the specialist's tiles checked
// against a hand-counted fixture (more leads than the lead list returns, an
// all-time figure that differs from the week's, a failed source shown as
// "—"); a manager's network roll-up in demo mode and from the service, with
// what reached the service; a centre's funnel with its client cards counted
// as its active cases; the site widget snippets generated.
import assert from 'node:assert/strict';
import http from 'node:http';
import { readHosts } from '../../web/common/hosts.js';
import { emptyProgressNote, serializeSessionNote } from '../../web/common/cases/consultation/sessionNote.js';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { assertNothingIdentifying, routeToFake, startRemoteFake } from './remote-fake.mjs';

const API = readHosts(process.env).apiBase;
const INBOX = 'http://127.0.0.1:47831';
const PASSWORD = 'верный-пароль-2026';
let remote;

export async function e2eSetup() {
  remote = await startRemoteFake();
}

export async function e2eTeardown() {
  await remote?.stop();
}

const routeApiToFake = (page) => routeToFake(page, API, remote);

async function openWorkspace(page, baseURL, query = '') {
  await page.goto(`${baseURL}/${query}`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
}

const tileValues = (page) =>
  page
    .locator('.dashboard-tile')
    .evaluateAll((tiles) =>
      Object.fromEntries(
        tiles.map((t) => [t.dataset.tile, [t.querySelector('.dashboard-tile-value').textContent, t.querySelector('.tiny')?.textContent ?? '']]),
      ),
    );

const visit = (riskLevel, themes) =>
  serializeSessionNote({ progress: { ...emptyProgressNote(), goal: 'Визит', riskLevel }, sessionTags: { themes: { catalog: themes, custom: [] } } });

// The people of postLeads(count): "Лид 0" … with their addresses.
const leadPeople = (count = 203) => ({ names: ['Лид'], emails: Array.from({ length: count }, (_, i) => `lead${i}@example.org`) });

// Leads (203 unless told) posted to the inbox server this profile's unlock
// started; 3 of them converted and 1 closed afterwards.
async function postLeads(invoke, count = 203) {
  await until('the inbox server', async () => (await invoke('inbox_server_status')).running, 60_000);
  await invoke('site_portal_ensure', { organizationName: 'Школа №3', centerId: 'school-3' });
  // From 32 loopback addresses in turn, as from the site's visitors: the
  // server takes at most 60 leads a minute and 16 connections at once from
  // one address.
  const post = (i) =>
    new Promise((resolve, reject) => {
      const body = JSON.stringify({ name: `Лид ${i}`, contact: `lead${i}@example.org`, center_id: 'school-3' });
      const req = http.request(
        `${INBOX}/api/inbox`,
        { method: 'POST', localAddress: `127.0.3.${1 + (i % 32)}`, headers: { 'content-type': 'application/json' } },
        (res) => {
          let text = '';
          res.setEncoding('utf8');
          res.on('data', (chunk) => (text += chunk));
          res.on('end', () => {
            try {
              assert.equal(res.statusCode, 200, text);
              resolve(JSON.parse(text).lead_id);
            } catch (e) {
              reject(e);
            }
          });
        },
      );
      req.on('error', reject);
      req.end(body);
    });
  const ids = [];
  for (let i = 0; i < count; i += 29) {
    ids.push(...(await Promise.all(Array.from({ length: Math.min(29, count - i) }, (_, k) => post(i + k)))));
  }
  for (const id of ids.slice(0, 3)) await invoke('inbox_update_lead_status', { leadId: id, status: 'converted' });
  await invoke('inbox_update_lead_status', { leadId: ids[3], status: 'closed' });
}

// Hand count: 3 consultations today (one high, one crisis: 2 elevated), one
// call; 45 + 30 + 60 + 15 = 150 minutes; 2 group sessions today and one in
// 2001; themes PREV_BULL twice, DEV_EMO once (+ once in a group session).
async function seedWork(invoke) {
  const passport = JSON.stringify({
    category_key: 'generic_prevention',
    x_stage: 'X2_Diag',
    y_level: 'Y1_Normal',
    m_modality: [],
    executor_role: 'Психолог',
    org_scale: 'Individual',
    topic_tags: [],
  });
  for (const caseId of ['d0000000-0000-4000-a000-000000000001', 'd0000000-0000-4000-a000-000000000002']) {
    await invoke('db_insert_case', { caseId, taxonomyPassportJson: passport, notesSanitized: '', aliases: [] });
  }
  const [a, b] = ['d0000000-0000-4000-a000-000000000001', 'd0000000-0000-4000-a000-000000000002'];
  const entries = [
    [a, 'consultation', 45, visit('high', ['PREV_BULL'])],
    [a, 'consultation', 30, visit('none', ['PREV_BULL', 'DEV_EMO'])],
    [b, 'consultation', 60, visit('crisis', [])],
    [b, 'call', 15, ''],
  ];
  for (const [i, [caseId, actionKind, minutes, note]] of entries.entries()) {
    await invoke('db_add_work_log_entry', { entryId: `e-${i}`, caseId, actionKind, minutes, note });
  }
  const today = new Date().toISOString().slice(0, 10);
  const sessions = [
    ['g-1', today, JSON.stringify({ themes: { catalog: ['DEV_EMO'], custom: [] } })],
    ['g-2', today, '{}'],
    ['g-3', '2001-09-01', '{}'],
  ];
  for (const [sessionId, sessionDate, tags] of sessions) {
    await invoke('db_add_group_session', { sessionId, title: 'Группа', sessionDate, durationMinutes: 45, theme: '', notes: '' });
    await invoke('db_update_group_session', { sessionId, payload: { session_tags_json: tags } });
  }
}

export async function specialistDashboardMatchesAHandCountedFixture({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(leadPeople());
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: { enabled_modules: { reception_journal: true, consultation_journal: true, ipr: true } },
  });
  await postLeads(invoke);
  await seedWork(invoke);
  // The fixture's two cases are active case files with consultations of
  // their own, so both are in work: the record says so, and the tile adds
  // them to the group sessions.
  assert.equal((await invoke('db_dashboard_l1')).active_cases_count, 2);

  await openWorkspace(page, baseURL);
  await page.getByRole('heading', { name: 'Specialist Dashboard' }).waitFor();
  await page.locator('.dashboard-tile').first().waitFor();
  assert.equal(await page.locator('.dashboard-periods button.active').textContent(), 'Month');
  const month = await tileValues(page);
  assert.deepEqual(month, {
    coverage: ['3', 'Total for the month'],
    risk_groups: ['4', 'Under Monitoring'],
    crisis: ['2', 'Elevated Risk'],
    minutes: ['150', 'for the month'],
    referrals: ['0', 'Referrals'],
    inbox: ['199', 'total 203'],
  });
  assert.match(await page.locator('[data-attention="inbox-open"]').textContent(), /199 require response · 3 with card/);
  await page.getByText(/Themes and problems \(2\)/).click();
  assert.deepEqual(await page.locator('.dashboard-themes .dashboard-row dd').allTextContents(), ['2', '2']);
  await screenshot('specialist-month');

  // All time: the group session of 2001 counts, and the minutes are the work
  // log's over all time, not this week's (which the touches table holds: 0).
  await page.getByRole('button', { name: 'All time' }).click();
  await until('the all-time figures', async () => (await tileValues(page)).risk_groups?.[0] === '5');
  assert.deepEqual((await tileValues(page)).minutes, ['150', 'for all time']);

  // A source that fails shows "—" with a hint, never 0.
  await page.route('**/__invoke', async (route) => {
    if (route.request().postDataJSON()?.cmd === 'db_research_monthly_metrics') {
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ err: 'sqlite research failed: disk I/O error' }) });
      return;
    }
    await route.continue();
  });
  await page.getByRole('button', { name: 'Week' }).click();
  await until('the failed figures', async () => (await tileValues(page)).coverage?.[0] === '—');
  const week = await tileValues(page);
  assert.deepEqual(week.minutes, ['—', 'no data: source unavailable']);
  assert.deepEqual(week.inbox, ['199', 'total 203']);
  await screenshot('specialist-week-failed-source');
}

const managerConfig = (scope) => ({
  mode: 'manager',
  workspace_preset: 'manager',
  manager_scope: scope,
  parent_invite_code: 'PARENT-AB12CD34EF',
  enabled_modules: { embed_client_widget: true },
});

// A named person in the manager's own profile, whom nothing sent may name.
const PERSON = { names: ['Таисия Воробьёва', 'Галина Воробьёва'], phones: ['+7 (917) 555-12-34'], emails: ['galina.vorobyova@example.ru'] };

async function seedNamedPerson(invoke) {
  const caseId = 'reg-taisia';
  const passport = JSON.stringify({
    category_key: 'generic_prevention',
    x_stage: 'X2_Diag',
    y_level: 'Y3_Problem',
    m_modality: [],
    executor_role: 'Психолог',
    org_scale: 'Individual',
    topic_tags: [],
  });
  await invoke('db_insert_case', { caseId, taxonomyPassportJson: passport, notesSanitized: '', aliases: [] });
  const profile = { full_name: PERSON.names[0], phone: PERSON.phones[0], email: PERSON.emails[0], contact_person: PERSON.names[1] };
  const artifacts = { record_kind: 'registry_subject', situation_title: PERSON.names[0], registry_profile: profile };
  await invoke('db_update_case_artifacts', { caseId, payload: { case_artifacts_json: JSON.stringify(artifacts) } });
}

export async function managerSeesTheDemoRollupAndTheServiceRollup({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(PERSON);
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: managerConfig('territorial') });
  await seedNamedPerson(invoke);
  const terminalId = (await invoke('terminal_get_config')).terminal_user_id;
  await routeApiToFake(page);
  remote.reset();

  await openWorkspace(page, baseURL, '?demo=authority');
  await page.getByRole('heading', { name: 'Manager dashboard' }).waitFor();
  const filter = page.locator('.rollup-territory-filter select');
  await filter.waitFor();
  assert.equal(await filter.locator('option').first().textContent(), 'All connected (5)');
  assert.match(await page.locator('.rollup-metric-group').first().textContent(), /Consultations \(total\)87/);
  await filter.selectOption('school_dialog');
  assert.match(await page.locator('.rollup-metric-group').first().textContent(), /Consultations \(total\)24/);
  await screenshot('manager-demo-authority');
  assert.deepEqual(remote.received('/api/terminal/federation/rollup'), [], 'the demo roll-up asks no service');

  // Without the demo the service answers: a suppressed roll-up and one child
  // waiting, whom the manager confirms.
  remote.reset();
  const rollup = { contributing_nodes: 2, suppressed: true, k_floor: 5, metrics: { consultation_count: 7, work_minutes: null, brand_new: 1 } };
  // The panel and the analyst each read it; after the approval one more node counts.
  const answer = () => ({
    body: { ok: true, rollup: { ...rollup, contributing_nodes: remote.received('/api/terminal/federation/approve').length > 0 ? 3 : 2 } },
  });
  remote.script('/api/terminal/federation/rollup', answer, answer, answer, answer);
  remote.script('/api/terminal/federation/pending', {
    body: { ok: true, pending: [{ child_terminal_user_id: 'term_child', organization_name: '', settlement: 'Казань', region: '' }] },
  });
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('.rollup-network').waitFor();
  assert.match(await page.locator('.rollup-network').textContent(), /k-anonymity< 5/);
  assert.match(await page.locator('.rollup-suppressed').textContent(), /few connected nodes/);
  assert.match(await page.locator('.rollup-panel').textContent(), /Other metricsbrand_new1/);
  const pending = page.locator('.rollup-pending-list li');
  assert.match(await pending.textContent(), /OrganizationКазань/);
  await pending.getByRole('button', { name: 'Confirm' }).click();
  await until('the reload after the approval', async () =>
    /Connected nodes3/.test(
      await page
        .locator('.rollup-network')
        .textContent()
        .catch(() => ''),
    ),
  );
  assert.deepEqual(remote.received('/api/terminal/federation/approve'), [{ parent_terminal_user_id: terminalId, child_terminal_user_id: 'term_child' }]);
  const asked = remote.requests.filter((r) => r.path === '/api/terminal/federation/rollup').map((r) => r.query.get('terminal_user_id'));
  assert.ok(asked.length >= 2 && asked.every((id) => id === terminalId), JSON.stringify(asked));
  await screenshot('manager-service-rollup');

  // The analyst asks the AI service with the roll-up it read as its only
  // context: counts, no one's name, no installation id.
  const analyst = page.locator('.manager-ai-analyst');
  await analyst.getByRole('heading', { name: 'AI Supervisor' }).waitFor();
  await analyst.getByLabel('Message').fill('  Where is the load highest?  ');
  await analyst.getByRole('button', { name: 'Send' }).click();
  await analyst.locator('.ai-answer').waitFor();
  const chats = remote.received('/api/terminal/ai/chat');
  assert.equal(chats.length, 1);
  const { session_id: sessionId, context, ...sent } = chats[0];
  assert.ok(sessionId);
  assert.deepEqual(sent, {
    mode: 'consultant',
    message: 'Where is the load highest?',
    expert_protocol: 'audit',
    architect_doc_type: 'group_plan',
    lang: 'en',
    consultant_sub: 'supervision',
    educator_lite: false,
    terminal_user_id: terminalId,
    edition: 'intl',
  });
  const read = JSON.parse(context);
  assert.equal(context, JSON.stringify(read, null, 2));
  assert.deepEqual(Object.keys(read), ['role', 'rollup']);
  assert.equal(read.role, 'manager');
  assert.deepEqual(read.rollup.metrics, rollup.metrics);
  assertNothingIdentifying(
    remote.requests.map((r) => r.body).filter((b) => b !== null),
    PERSON,
  );
}

// A centre's director: the funnel of the centre's leads, the analyst note
// marked as an example, no time-saved claim, and the waiting card while the
// service does not know the node yet.
export async function commercialManagerSeesTheLeadFunnel({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople(leadPeople(10));
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { ...managerConfig(null), org_type: 'commercial' } });
  await postLeads(invoke, 10);
  // The centre's clients are pseudonym cards, one with a visit: all three in work.
  const passport = JSON.stringify({
    x_stage: 'X1_Intake',
    y_level: 'Y1_Normal',
    m_modality: [],
    executor_role: 'psychologist',
    org_scale: 'Individual',
    topic_tags: [],
  });
  for (const [n, title] of ['Тревога перед экзаменом', 'Семейный конфликт', 'Адаптация'].entries()) {
    const caseId = `c0000000-0000-4000-a000-00000000000${n}`;
    const caseArtifactsJson = JSON.stringify({ record_kind: 'consultation_lite', situation_title: title });
    await invoke('db_insert_case', { caseId, taxonomyPassportJson: passport, notesSanitized: '', aliases: [], caseArtifactsJson });
  }
  await invoke('db_add_work_log_entry', {
    entryId: 'v-1',
    caseId: 'c0000000-0000-4000-a000-000000000001',
    actionKind: 'consultation',
    minutes: 50,
    note: visit('none', []),
  });
  await routeApiToFake(page);
  remote.reset();
  const unknown = { status: 404, body: { ok: false, error: 'node_not_found' } };
  remote.script('/api/terminal/federation/rollup', unknown, unknown);
  await openWorkspace(page, baseURL);
  await page.getByRole('heading', { name: 'Center manager dashboard' }).waitFor();
  const centre = page.locator('.manager-center');
  await centre.waitFor();
  assert.equal(await page.locator('.manager-dashboard > .card p.muted').first().textContent(), 'Школа №3 · center operations summary');
  assert.equal(await centre.locator('[data-figure="conversion"]').textContent(), '30%');
  assert.match(await centre.textContent(), /successfully pass screening and book \(3 of 10\)\./);
  assert.match(await centre.textContent(), /Time saved—/);
  assert.match(await centre.locator('.dashboard-analyst').textContent(), /Example.*There are 3 active cases\. +Found 6 unhandled primary requests/);
  assert.ok(await centre.getByRole('button', { name: 'Prepare recommendations' }).isDisabled());
  await page.getByRole('heading', { name: 'Psychologists team' }).waitFor();
  await page.getByRole('heading', { name: 'Waiting for team connection' }).waitFor();
  await screenshot('manager-centre-funnel');
}

export async function siteWidgetSnippetsAreGenerated({ page, baseURL, invoke, screenshot }) {
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { ...managerConfig(null), org_type: 'commercial' } });
  await routeApiToFake(page);
  remote.reset();
  await openWorkspace(page, baseURL);
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Settings' }).click();
  await page.getByRole('button', { name: 'Сайт' }).click();
  await page.getByLabel('Домен сайта центра').fill('center-example.ru/');
  await page.getByLabel('URL вебхука').fill('http://127.0.0.1:47831/api/inbox');
  await page.getByRole('button', { name: 'Применить и сгенерировать коды' }).click();
  await page.getByRole('heading', { name: 'Коды для сайта' }).waitFor();
  const portal = await invoke('site_portal_get');
  assert.equal(portal.public_site_origin, 'https://center-example.ru');
  const codes = await page.locator('.site-codes textarea').evaluateAll((areas) => areas.map((a) => a.value));
  assert.equal(codes.length, 4);
  const chat = codes[0].split('\n');
  assert.equal(chat.length, 8, codes[0]);
  assert.ok(chat[5].includes(`data-center-id="${portal.center_id}"`), codes[0]);
  assert.ok(!codes[0].includes('data-lead-sink'), 'a local webhook is never a lead sink');
  assert.ok(codes[1].includes('  data-inline="true"\n  data-locale="ru"></script>'), codes[1]);
  assert.ok(codes[2].includes(`data-setup-token="${portal.setup_token}"`));
  const asked = remote.received('/api/terminal/ruvo/widgets');
  assert.ok(asked.length >= 1);
  assert.equal(asked.at(-1).lead_sink_url, '');
  assert.equal(asked.at(-1).center_id, portal.center_id);
  await screenshot('site-widget-snippets');

  // The leads the service collected come down as a file named after the
  // centre (the reply names none); an empty reply says there are none yet.
  const csv = 'Имя;Телефон\nЛид;+7 900 000-00-00\n';
  remote.script('/api/terminal/ruvo/leads/export', { raw: csv, contentType: 'text/csv; charset=utf-8' }, { raw: '', contentType: 'text/csv' });
  const download = page.getByRole('button', { name: 'Скачать заявки (облако → Excel)' });
  const [file] = await Promise.all([page.waitForEvent('download'), download.click()]);
  assert.equal(file.suggestedFilename(), `leads-${portal.center_id}.csv`);
  const chunks = [];
  for await (const chunk of await file.createReadStream()) chunks.push(chunk);
  assert.equal(Buffer.concat(chunks).toString('utf8'), csv);
  const exportAsked = remote.requests.find((r) => r.path === '/api/terminal/ruvo/leads/export');
  assert.deepEqual([...exportAsked.query.keys()], ['center_id', 'setup_token']);
  assert.equal(exportAsked.query.get('setup_token'), portal.setup_token);
  await download.click();
  await page.getByText('Пока нет заявок в облаке — они появятся после первых обращений через чат на сайте.').first().waitFor();
}

// The website's leads as a centre finds them: a psychologist goes from the
// dashboard's leads tile to the inbox panel in the settings, is told of the
// leads the server refused today, and pages on to the enquiries a flood
// pushed out of the first page; a director finds the viewer page's address,
// login and password in the "Сайт" section.
import assert from 'node:assert/strict';
import http from 'node:http';
import { readHosts } from '../../web/common/hosts.js';
import { completeSpecialistSetup, until } from './fixtures.mjs';
import { routeToFake, startRemoteFake } from './remote-fake.mjs';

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

async function openWorkspace(page, baseURL) {
  await page.goto(`${baseURL}/`);
  await page.getByLabel('Пароль для входа').fill(PASSWORD);
  await page.getByRole('button', { name: 'Войти' }).click();
  await page.locator('aside.workspace-sidebar').waitFor();
}

// Posts a lead from a loopback address; gives the status and the answer.
function postLead(body, from) {
  return new Promise((resolve, reject) => {
    const req = http.request(`${INBOX}/api/inbox`, { method: 'POST', localAddress: from, headers: { 'content-type': 'application/json' } }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => (text += chunk));
      res.on('end', () => resolve({ status: res.statusCode, body: JSON.parse(text) }));
    });
    req.on('error', reject);
    req.end(JSON.stringify(body));
  });
}

const lead = (name, i) => ({ name, contact: `lead${i}@example.org`, center_id: 'school-3' });

// The names in the panel's tables, in order.
const listedNames = (page) => page.locator('.inbox-panel tbody tr td:nth-child(2) strong').allTextContents();

export async function psychologistPagesFromTheTileToEveryLead({ page, baseURL, invoke, screenshot, declarePeople }) {
  declarePeople({ names: ['Заявка', 'Поток'], emails: Array.from({ length: 130 }, (_, i) => `lead${i}@example.org`) });
  await completeSpecialistSetup(invoke, { password: PASSWORD, config: { enabled_modules: { reception_journal: true, consultation_journal: true } } });
  await until('the inbox server', async () => (await invoke('inbox_server_status')).running, 60_000);
  await invoke('site_portal_ensure', { organizationName: 'Школа №3', centerId: 'school-3' });
  // Three genuine enquiries, then a flood: 70 leads from one address (60
  // taken, 10 refused for the rate) and 60 from others.
  for (const i of [0, 1, 2]) assert.equal((await postLead(lead(`Заявка ${i}`, i), '127.0.9.1')).status, 200);
  const statuses = [];
  for (let i = 0; i < 70; ++i) statuses.push((await postLead(lead(`Поток ${i}`, 3 + i), '127.0.9.2')).status);
  assert.deepEqual([statuses.filter((s) => s === 200).length, statuses.filter((s) => s === 429).length], [60, 10]);
  for (let i = 0; i < 60; i += 20) {
    await Promise.all(Array.from({ length: 20 }, (_, k) => postLead(lead(`Поток ${60 + i + k}`, 60 + i + k), `127.0.9.${10 + k}`)));
  }
  await until('the refusals counted', async () => (await invoke('inbox_lead_refusals')).rate === 10);

  // The panel's tables draw only the rows in view: a window tall enough for
  // all 123 lets the test read every page's rows.
  await page.setViewportSize({ width: 1280, height: 9000 });
  await openWorkspace(page, baseURL);
  const tile = page.locator('[data-tile="inbox"]');
  await tile.locator('.dashboard-tile-warning').waitFor();
  assert.equal(await tile.locator('.dashboard-tile-warning').textContent(), 'Refused today: 10 (rate)');
  assert.equal(await tile.locator('.dashboard-tile-value').textContent(), '123');
  await screenshot('dashboard-leads-tile');
  await tile.click();

  // The settings open on the panel's section.
  const nav = page.getByRole('navigation', { name: 'Разделы настроек' });
  await nav.getByRole('button', { name: 'Заявки' }).waitFor();
  assert.equal(await nav.locator('button.active').textContent(), 'Заявки');
  await page.getByRole('heading', { name: 'Заявки на консультацию' }).waitFor();
  assert.equal(await page.locator('.inbox-refused').textContent(), 'Сегодня сервер не принял заявок с сайта: 10 (слишком частые отправки с одного адреса).');
  await until('the first page', async () => (await listedNames(page)).length === 50);
  await screenshot('inbox-panel-refused');
  let names = await listedNames(page);
  assert.equal(names[0], 'Поток 119');
  assert.ok(!names.some((n) => n.startsWith('Заявка')), 'the genuine leads are past the first page');

  const earlier = page.getByRole('button', { name: 'Показать более ранние заявки' });
  await earlier.click();
  await until('the second page', async () => (await listedNames(page)).length === 100);
  await earlier.click();
  await until('the last page', async () => (await listedNames(page)).length === 123);
  names = await listedNames(page);
  assert.deepEqual(names.slice(-3), ['Заявка 2', 'Заявка 1', 'Заявка 0']);
  assert.equal(new Set(names).size, 123, 'each lead once');
  assert.equal(await earlier.count(), 0, 'nothing older to show');
  await screenshot('inbox-panel-earlier-leads');

  // The status choice works on an earlier page's lead too; a closed lead goes.
  await page.getByLabel('Статус заявки Заявка 1').selectOption('closed');
  await until('the closed lead gone', async () => !(await listedNames(page)).includes('Заявка 1'));
  const stored = await invoke('inbox_list_leads', { centerId: 'school-3', limit: 200 });
  assert.equal(stored.find((l) => l.name === 'Заявка 1').status, 'closed');
  assert.deepEqual((await listedNames(page)).slice(-2), ['Заявка 2', 'Заявка 0']);
}

export async function directorFindsTheViewerLoginOnSite({ page, baseURL, invoke, screenshot }) {
  await completeSpecialistSetup(invoke, {
    password: PASSWORD,
    config: {
      mode: 'manager',
      workspace_preset: 'manager',
      manager_scope: null,
      parent_invite_code: 'PARENT-AB12CD34EF',
      org_type: 'commercial',
      enabled_modules: { embed_client_widget: true },
    },
  });
  await routeToFake(page, API, remote);
  await openWorkspace(page, baseURL);
  await page.locator('aside.workspace-sidebar').getByRole('button', { name: 'Settings' }).click();
  const nav = page.getByRole('navigation', { name: 'Разделы настроек' });
  // A director's workspace preloads the inbox: its panel is listed too.
  await nav.getByRole('button', { name: 'Заявки' }).waitFor();
  await nav.getByRole('button', { name: 'Сайт' }).click();
  const password = page.getByLabel('Пароль страницы заявок');
  await password.waitFor();
  const portal = await invoke('site_portal_get');
  assert.ok(portal.inbox_login !== '' && portal.inbox_password !== '');
  assert.equal(await page.getByLabel('Логин').inputValue(), portal.inbox_login);
  assert.equal(await page.getByLabel('Адрес страницы заявок').inputValue(), `${INBOX}/inbox-viewer.html`);
  // Hidden until shown.
  assert.equal(await password.getAttribute('type'), 'password');
  assert.equal(await password.inputValue(), portal.inbox_password);
  await page.locator('.site-viewer-access').getByRole('button', { name: 'Показать' }).click();
  assert.equal(await password.getAttribute('type'), 'text');
  await screenshot('site-viewer-login');
  await page.locator('.site-viewer-access').getByRole('button', { name: 'Скрыть' }).click();
  assert.equal(await password.getAttribute('type'), 'password');

  // What the section shows is what the viewer takes.
  const auth = Buffer.from(`${portal.inbox_login}:${portal.inbox_password}`).toString('base64');
  const listed = await new Promise((resolve, reject) => {
    http
      .get(`${INBOX}/api/inbox/leads`, { headers: { authorization: `Basic ${auth}` } }, (res) => {
        res.resume();
        resolve(res.statusCode);
      })
      .on('error', reject);
  });
  assert.equal(listed, 200);
}

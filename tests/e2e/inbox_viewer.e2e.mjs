// The inbox viewer page, served by the real inbox server that the first
// unlock starts, read in Chromium with the site portal's login.
import assert from 'node:assert/strict';

const INBOX = 'http://127.0.0.1:47831';
const LOGIN = 'inbox-viewer';
const PASSWORD = 'correct-horse';
const WRONG = 'Неверный логин или пароль';
const FAILED = 'Не удалось загрузить заявки';

// Unlocks the profile; while another process on this machine holds port
// 47831 the unlock still succeeds without a server, and the next one retries.
async function unlock(invoke) {
  const until = Date.now() + 60_000;
  for (;;) {
    await invoke('db_unlock_profile', { profileSlug: 'viewer', password: 'master-password' });
    const status = await invoke('inbox_server_status');
    if (status.running) {
      assert.equal(status.inbox_viewer_url, `${INBOX}/inbox-viewer.html`);
      return;
    }
    assert.ok(Date.now() < until, 'port 47831 stayed taken');
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function unlockWithLogin(invoke, password = PASSWORD) {
  await unlock(invoke);
  await invoke('site_portal_ensure', { organizationName: 'School', centerId: 'school-1' });
  await invoke('site_portal_update', { inboxLogin: LOGIN, inboxPassword: password });
}

async function postLead(body) {
  const res = await fetch(`${INBOX}/api/inbox`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ contact: '+7 900', center_id: 'school-1', ...body }),
  });
  assert.equal(res.status, 200);
  return (await res.json()).lead_id;
}

async function logIn(page, user, pass) {
  await page.fill('input[name=user]', user);
  await page.fill('input[name=pass]', pass);
  await page.click('button[type=submit]');
}

// Requests the page makes for the lead list.
function countListRequests(page) {
  const seen = { n: 0 };
  page.on('request', (r) => {
    if (r.url() === `${INBOX}/api/inbox/leads`) seen.n += 1;
  });
  return seen;
}

export async function logsInAndListsLeadsAsText({ page, invoke, declarePeople }) {
  declarePeople({ names: ['Первая'] });
  await unlockWithLogin(invoke);
  await postLead({ name: 'Первая', source: 'site' });
  await new Promise((r) => setTimeout(r, 1100)); // a later created_at second
  await postLead({ name: '<b>bold</b> & co' });

  await page.goto(`${INBOX}/inbox-viewer.html`);
  assert.equal(await page.title(), 'Заявки с сайта');
  assert.equal(await page.locator('#list').isVisible(), false);

  await logIn(page, LOGIN, 'not-the-password');
  await page.locator('#login-error').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#login-error').innerText(), WRONG);
  assert.equal(await page.locator('#login').isVisible(), true);

  await logIn(page, LOGIN, PASSWORD);
  await page.locator('#list').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#login').isVisible(), false);
  const rows = await page.locator('#rows tr').evaluateAll((trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  assert.equal(rows.length, 2);
  assert.deepEqual(rows[0].slice(1), ['<b>bold</b> & co', '+7 900', 'new', '']);
  assert.deepEqual(rows[1].slice(1), ['Первая', '+7 900', 'new', 'site']);
  assert.match(rows[0][0], /^\d{10}$/);
  assert.equal(await page.locator('#rows b').count(), 0); // the tag stayed text
  assert.equal(await page.locator('#empty').isVisible(), false);
}

export async function showsErrorsAsErrorsWithOneTimer({ page, invoke, declarePeople }) {
  declarePeople({ names: ['Anna'] });
  await page.clock.install();
  // Before any login is stored the server answers 503: a failure, not a wrong password.
  await unlock(invoke);
  await page.goto(`${INBOX}/inbox-viewer.html`);
  await logIn(page, 'anyone', 'anything');
  await page.locator('#login-error').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#login-error').innerText(), FAILED);

  await unlockWithLogin(invoke);
  await postLead({ name: 'Anna' });
  await logIn(page, LOGIN, PASSWORD);
  await page.locator('#list').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#rows tr').count(), 1);

  // A refresh answered 503 while the database is locked keeps the rows and shows the failure.
  await invoke('db_lock');
  await page.clock.runFor(30_000);
  await page.locator('#list-error').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#list-error').innerText(), FAILED);
  assert.equal(await page.locator('#empty').isVisible(), false);
  assert.equal(await page.locator('#rows tr').count(), 1);

  // The stored password changes: the next refresh returns to the login panel.
  await unlockWithLogin(invoke, 'a-new-password');
  await page.clock.runFor(30_000);
  await page.locator('#login').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#login-error').innerText(), WRONG);

  // Logged out, the timer is gone; a new login starts exactly one.
  const requests = countListRequests(page);
  await page.clock.runFor(60_000);
  assert.equal(requests.n, 0);
  await logIn(page, LOGIN, 'a-new-password');
  await page.locator('#list').waitFor({ state: 'visible' });
  assert.equal(requests.n, 1);
  for (let i = 2; i <= 4; i += 1) {
    await page.clock.runFor(30_000);
    await settled(() => requests.n >= i);
    assert.equal(requests.n, i); // two timers would have made two requests
  }
}

// Waits (in real time) until `ready()` holds, then a little longer for stragglers.
async function settled(ready, ms = 5_000) {
  const end = Date.now() + ms;
  while (!ready() && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
  await new Promise((r) => setTimeout(r, 300));
}

// A page of another origin open in the same browser cannot send the lead
// list credentials: the list's preflight allows no other origin, so its
// guesses never reach the throttle, and the specialist's login still works.
// (The browser's own guard of loopback addresses is granted to the page, as
// a browser without it, or a user who allowed it, would have it.)
export async function aForeignPageCannotLockTheViewerOut({ page, context, baseURL, invoke, declarePeople }) {
  declarePeople({ names: ['Anna'] });
  await unlockWithLogin(invoke);
  await postLead({ name: 'Anna' });
  await context.grantPermissions(['local-network-access'], { origin: baseURL });
  // A page of the e2e server: another origin on this computer.
  await page.goto(`${baseURL}/favicon.svg`);
  const outcomes = await page.evaluate(async (url) => {
    const out = [];
    for (let i = 0; i < 12; i += 1) {
      try {
        const res = await fetch(url, { headers: { Authorization: `Basic ${btoa(`inbox-viewer:guess-${i}`)}` } });
        out.push(String(res.status));
      } catch {
        out.push('blocked');
      }
    }
    return out;
  }, `${INBOX}/api/inbox/leads`);
  assert.deepEqual(outcomes, Array(12).fill('blocked'));

  await page.goto(`${INBOX}/inbox-viewer.html`);
  await logIn(page, LOGIN, PASSWORD);
  await page.locator('#list').waitFor({ state: 'visible' });
  assert.equal(await page.locator('#rows tr').count(), 1);
}

// The profile gate's first frame, drawn before React's code is loaded: what
// the user types into it and a submit made on it are kept when React takes
// over, and the unlock runs once, with what was typed. React's start is held
// by holding the entry script, which the first frame's script loads once the
// frame is painted, until the test has typed.
import assert from 'node:assert/strict';

const PASSWORD = 'пароль-до-реакта-2026';

// Opens the page with the entry script held; gives release(), which lets it
// load, and the commands the page sent, by name.
async function openWithReactHeld(page, baseURL) {
  const sent = [];
  // React reports a hydration that found markup other than its own (the
  // set-up's calls to the outside world fail here, as they may).
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && !m.text().startsWith('Failed to load resource') && errors.push(m.text()));
  page.on('request', (request) => {
    if (request.url().endsWith('/__invoke')) sent.push(request.postDataJSON()?.cmd);
  });
  let release;
  const released = new Promise((resolve) => (release = resolve));
  let asked;
  const entryAsked = new Promise((resolve) => (asked = resolve));
  await page.route(/\/assets\/index-[\w-]+\.js$/, async (route) => {
    asked();
    await released;
    await route.continue();
  });
  const address = `${baseURL}/`;
  await page.goto(address);
  // The frame is painted and the entry script asked for: React is not there yet.
  await entryAsked;
  return { release, sent, address, errors };
}

// After the unlock of a profile with no installation yet, the set-up begins.
const SETUP = 'Первичная настройка';

// Types into the first frame with React held (`heading` tells the frame is
// there, `act` is what the user does on it), then lets React take over: the
// unlock runs once, with what was typed, and the page stays where it is.
async function unlockTypedBeforeReact({ page, baseURL }, heading, act) {
  const { release, sent, address, errors } = await openWithReactHeld(page, baseURL);
  await page.getByRole('heading', { name: heading }).waitFor();
  await act();
  assert.equal(page.url(), address);
  assert.deepEqual(sent, ['db_list_profiles']);

  release();
  await page.getByRole('heading', { name: SETUP }).waitFor({ timeout: 15_000 });
  assert.equal(page.url(), address);
  assert.deepEqual(
    sent.filter((cmd) => cmd === 'db_list_profiles' || cmd === 'db_unlock_profile'),
    ['db_list_profiles', 'db_unlock_profile'],
  );
  assert.deepEqual(errors, []);
}

export async function typedIntoTheFirstFrameUnlocksOnceReactTakesOver(t) {
  const { slug } = await t.invoke('db_create_profile', { displayName: 'Кабинет 12' });
  await t.invoke('db_unlock_profile', { profileSlug: slug, password: PASSWORD });
  // The field asked for the focus, as React's does: the keys go to it.
  await unlockTypedBeforeReact(t, 'Вход в систему', async () => {
    await t.page.keyboard.type(PASSWORD);
    await t.page.keyboard.press('Enter');
  });
}

export async function aNewPasswordTypedIntoTheFirstFrameIsSetOnceReactTakesOver(t) {
  await t.invoke('db_create_profile', { displayName: 'Кабинет 12' });
  await unlockTypedBeforeReact(t, 'Создайте пароль для входа', async () => {
    await t.page.keyboard.type(PASSWORD);
    await t.page.keyboard.press('Tab');
    await t.page.keyboard.type(PASSWORD);
    await t.page.getByRole('button', { name: 'Создать и войти' }).click();
  });
}

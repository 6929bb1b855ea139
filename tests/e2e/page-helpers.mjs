// The built page's calls to the product API carried to the loopback fake.
import { readHosts } from '../../web/common/hosts.js';
import { completeSpecialistSetup } from './fixtures.mjs';

const API = readHosts(process.env).apiBase;

// Every request of the page to the product API's address is answered by the
// remote fake instead, so the page built for the application is used as it is.
export async function routeApiToFake(page, remote) {
  await page.route(`${API}/**`, async (route) => {
    const url = new URL(route.request().url());
    const response = await route.fetch({ url: `${remote.base}${url.pathname}${url.search}` });
    await route.fulfill({ response });
  });
}

// The computer offline: every request of the page that is not to the
// terminal's own server (baseURL) fails as without a network. Gives the
// function that puts the network back.
export async function cutOffTheNetwork(page, baseURL) {
  const elsewhere = (url) => !url.href.startsWith(`${baseURL}/`);
  const fail = (route) => route.abort('internetdisconnected');
  await page.route(elsewhere, fail);
  return () => page.unroute(elsewhere, fail);
}

// A Russian specialist's profile with the registry, the journals and the
// IPR switched on, signed into as a user would: the set-up, the sign-in and
// a section of the rail, for tests that walk the privacy roads.
export function russianSpecialist(password) {
  return {
    setUp: (invoke, config = {}) =>
      completeSpecialistSetup(invoke, {
        password,
        config: { edition: 'ru', registry_enabled: true, enabled_modules: { reception_journal: true, consultation_journal: true, ipr: true }, ...config },
      }),
    async signIn(page, baseURL) {
      await page.goto(`${baseURL}/?edition=ru`);
      await page.getByLabel('Пароль для входа').fill(password);
      await page.getByRole('button', { name: 'Войти' }).click();
      await page.locator('aside.workspace-sidebar').waitFor();
    },
    openSection: (page, label) => page.locator('aside.workspace-sidebar').getByRole('button', { name: label, exact: true }).click(),
  };
}

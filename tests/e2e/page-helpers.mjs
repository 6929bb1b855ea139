// The built page's calls to the product API carried to the loopback fake.
import { readHosts } from '../../web/common/hosts.js';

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

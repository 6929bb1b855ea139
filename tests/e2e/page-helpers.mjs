// Helpers the page tests share: the built page's calls to the product API
// carried to the loopback fake, and a bounded wait for a condition.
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

// Polls fn every 100 ms until it gives a truthy value (returned), failing
// after ms with the last value.
export async function until(what, fn, ms = 10_000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

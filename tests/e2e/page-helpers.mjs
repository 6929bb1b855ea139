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

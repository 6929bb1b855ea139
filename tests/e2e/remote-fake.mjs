// Loopback stand-in for the services outside the system that the page
// calls: the product's API, the update manifest, the geocoders and the map
// tiles. It records every request and answers CORS preflights.
import http from 'node:http';
import zlib from 'node:zlib';

function crc32(buf) {
  let c = ~0;
  for (const b of buf) {
    c ^= b;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}

// A 256 x 256 tile of one light colour.
function blankTile() {
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(256, 0);
  ihdr.writeUInt32BE(256, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(256 * 3, 0xe8)]);
  const raw = Buffer.concat(Array.from({ length: 256 }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

export const KAZAN = { city: 'Казань', state: 'Республика Татарстан', county: 'городской округ Казань', country_code: 'ru' };

export async function startRemoteFake() {
  const requests = [];
  const tile = blankTile();
  const state = { nominatim: { lat: '55.79', lon: '49.12', address: KAZAN } };
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const url = new URL(req.url, 'http://127.0.0.1');
      const cors = {
        'Access-Control-Allow-Origin': '*',
        'Access-Control-Allow-Headers': 'Content-Type, Accept',
        'Access-Control-Allow-Methods': 'GET, POST',
      };
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors);
        res.end();
        return;
      }
      requests.push({ method: req.method, path: url.pathname, query: url.searchParams, body: body ? JSON.parse(body) : null });
      const json = (status, value) => {
        res.writeHead(status, { ...cors, 'Content-Type': 'application/json' });
        res.end(JSON.stringify(value));
      };
      if (url.pathname.startsWith('/tiles/')) {
        res.writeHead(200, { ...cors, 'Content-Type': 'image/png' });
        res.end(tile);
      } else if (url.pathname === '/reverse') json(200, state.nominatim);
      else if (url.pathname === '/api/') {
        json(200, {
          features: [
            { properties: { name: 'Казань', state: 'Республика Татарстан', countrycode: 'RU' }, geometry: { coordinates: [49.12, 55.79] } },
          ],
        });
      } else if (url.pathname === '/terminal/latest.json') {
        json(200, {
          schema_version: 1,
          product: 'kovrel-terminal',
          channel: 'stable',
          version: '0.0.1',
          published_at: '2026-01-01',
          download_url: 'https://kovrel.school/terminal/setup.exe',
        });
      } else if (url.pathname.startsWith('/api/')) json(200, { ok: true });
      else json(404, { error: 'not found' });
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    requests,
    state,
    stop: () => new Promise((r) => server.close(r)),
  };
}

// Build-time host settings that point the page at the fake.
export function hostEnv(base) {
  return {
    VITE_KOVREL_API_BASE: base,
    VITE_KOVREL_WEB_HOST: base,
    VITE_KOVREL_CONSUMER_API_BASE: base,
    VITE_KOVREL_NOMINATIM_BASE: base,
    VITE_KOVREL_PHOTON_BASE: base,
    VITE_KOVREL_TILE_URL: `${base}/tiles/{z}/{x}/{y}.png`,
    VITE_KOVREL_TILE_SOURCE: base,
  };
}

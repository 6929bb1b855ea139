// Loopback stand-in for the services outside the system that the page
// calls: the product's API, the update manifest, the geocoders and the map
// tiles. It records every request and answers CORS preflights.
//
// The product API's AI chat, document parse and consumer bridge answer in the
// shapes the page reads (ok, error, reply, text, session_id, raw_text,
// segments, structured, handoff, session_tags, …); `script(path, …answers)`
// puts answers of a test's own before those defaults, one per request, and
// `received(path)` gives the bodies that reached a path, so a test can check
// exactly what left the machine (see `assertNothingIdentifying`). Every
// request is also kept in a journal for the privacy oracle's check after
// each test (see run.mjs).
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { leaksIn } from './oracle.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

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

// A plan table in the row-marker form of the documents.
export const FAKE_PLAN_ROWS = [
  ['Этап', 'Содержание', 'Время'],
  ['Знакомство', 'Правила группы', '10 мин'],
  ['Упражнение', 'Круг доверия', '20 мин'],
];

const rowMarkers = (rows) => rows.map((cells) => `[ROW]${cells.join(' | ')}[/ROW]`).join('\n');

// The markers a text names people by, each once, as a service answering
// about them would repeat them.
export function markersIn(text) {
  return [...new Set(String(text ?? '').match(/\[(?:Ученик|Родитель|Учитель|Лицо|Клиент|Партнёр) №\d+\]|\[Имя\]|\[Дата рождения\]/g) ?? [])];
}

// The default answer of the chat path for each kind of request.
export function fakeChatAnswer(body, n) {
  const session_id = `fake-session-${n}`;
  const action = body?.action;
  if (action === 'fix_in_architect') {
    return { ok: true, reply: 'Результат экспертизы передан в Архитектор.', session_id, handoff: 'fix_in_architect' };
  }
  if (action === 'structure_primary_intake') {
    return {
      ok: true,
      reply: 'Первичное обращение разобрано.',
      segments: {
        contactedBy: 'Мать',
        concernFor: 'Ребёнок',
        initiative: 'Родитель',
        primaryDescription: 'Тревога перед контрольными, отказ ходить в школу.',
        riskNotes: 'Нарушения сна.',
      },
      theme_ids: ['PSY_ANXIETY', 'EDU_ATTENDANCE'],
      custom_themes: ['Страх ответа у доски'],
    };
  }
  if (action === 'structure_session_tags') {
    return { ok: true, reply: 'Темы определены.', session_tags: { theme_ids: ['REL_PEER'], custom_themes: ['Переход в новый класс'] } };
  }
  if (body?.mode === 'architect') {
    const kind = body.architect_doc_type ?? 'document';
    const segments = {
      title: `Документ ${kind}`,
      passport: 'Участник: [Ребёнок 1]. Класс: 7.',
      justification: 'Запрос классного руководителя, наблюдения на уроках.',
      data_stream_body: `Таблица:\n${rowMarkers(FAKE_PLAN_ROWS)}`,
      conclusion: 'Продолжить сопровождение, повторная встреча через две недели.',
    };
    return { ok: true, reply: `Сформирован документ ${kind}.`, session_id, segments, raw_text: '' };
  }
  if (body?.mode === 'expert') {
    const protocol = body.expert_protocol ?? 'audit';
    return {
      ok: true,
      reply: `Экспертиза по протоколу ${protocol} готова.`,
      session_id,
      raw_text: `Заключение (${protocol}): сильные стороны — любознательность; зона риска — тревожность.`,
      structured: { protocol, strengths: ['любознательность'], risks: ['тревожность'] },
    };
  }
  const named = markersIn(body?.message);
  const echo = named.length > 0 ? ` Упомянуты: ${named.join(', ')}.` : '';
  return { ok: true, reply: `Ответ консультанта (${body?.consultant_sub ?? 'general'}): опишите, что изменилось за неделю.${echo}`, session_id };
}

// Attached documents are read on the machine, so no page road posts to the
// parse path; a request that does is recorded (tests check there is none)
// and refused.
export const DOCUMENT_PARSE_PATH = '/api/terminal/documents/parse';

// Every request any fake of this run received, for the check the runner
// makes after each test (a test's own reset() does not clear it).
const journal = [];

// The requests received since the last call, forgotten by the journal.
export function takeJournal() {
  return journal.splice(0);
}

export async function startRemoteFake() {
  const requests = [];
  const scripted = new Map();
  const tile = blankTile();
  const state = { nominatim: { lat: '55.79', lon: '49.12', address: KAZAN } };
  let chats = 0;

  function defaultAnswer(req, url, body, base) {
    if (url.pathname === '/api/terminal/ai/chat') {
      chats += 1;
      return { body: fakeChatAnswer(body, chats) };
    }
    if (url.pathname === DOCUMENT_PARSE_PATH) return { status: 410, body: { ok: false, error: 'documents are read on the machine' } };
    // The consumer app's shared case: a hand-off record for the given token.
    if (url.pathname === '/api/terminal/consumer/shared-case') {
      const token = body?.shared_case_token ?? '';
      return {
        body: {
          ok: true,
          handoff: {
            request_source: 'parent',
            topic_text: 'Запрос из приложения',
            subject_shadow_id: '',
            urgency: '',
            notes_local: '',
            shared_case_token: token,
          },
        },
      };
    }
    if (url.pathname === '/api/terminal/consumer/bridge') {
      return { body: { ok: true, bridge: { pwa_url: `${base}/app/?bridge=${encodeURIComponent(body?.child_invite_code ?? '')}` } } };
    }
    return null;
  }

  const server = http.createServer((req, res) => {
    let text = '';
    req.on('data', (d) => (text += d));
    req.on('end', async () => {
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
      let body = null;
      if (text) {
        try {
          body = JSON.parse(text);
        } catch {
          body = text;
        }
      }
      const record = { method: req.method, path: url.pathname, query: url.searchParams, body, headers: req.headers };
      requests.push(record);
      journal.push(record);
      const json = (status, value) => {
        res.writeHead(status, { ...cors, 'Content-Type': 'application/json' });
        res.end(JSON.stringify(value));
      };
      const queue = scripted.get(url.pathname);
      if (queue?.length) {
        const next = queue.shift();
        const a = typeof next === 'function' ? await next(body) : next;
        if (a.delayMs) await new Promise((r) => setTimeout(r, Math.min(a.delayMs, 30_000)));
        if (a.raw !== undefined) {
          res.writeHead(a.status ?? 200, { ...cors, 'Content-Type': a.contentType ?? 'text/html' });
          res.end(a.raw);
        } else json(a.status ?? 200, a.body ?? { ok: true });
        return;
      }
      const answer = defaultAnswer(req, url, body, `http://127.0.0.1:${server.address().port}`);
      if (answer) json(answer.status ?? 200, answer.body);
      else if (url.pathname.startsWith('/tiles/')) {
        res.writeHead(200, { ...cors, 'Content-Type': 'image/png' });
        res.end(tile);
      } else if (url.pathname === '/reverse') json(200, state.nominatim);
      else if (url.pathname === '/api/') {
        json(200, {
          features: [{ properties: { name: 'Казань', state: 'Республика Татарстан', countrycode: 'RU' }, geometry: { coordinates: [49.12, 55.79] } }],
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
    // Answers for the next requests to a path, in order, before the defaults:
    // {status, body} (JSON), {status, raw, contentType} (anything else),
    // optionally {delayMs}; or a function of the request body giving one.
    script: (path, ...answers) => {
      if (!scripted.has(path)) scripted.set(path, []);
      scripted.get(path).push(...answers);
    },
    // The bodies received at a path (all paths when none is given), in order.
    received: (path) => requests.filter((r) => path === undefined || r.path === path).map((r) => r.body),
    // Forgets what was received and what was scripted (between tests).
    reset: () => {
      requests.length = 0;
      scripted.clear();
    },
    stop: () => new Promise((r) => server.close(r)),
  };
}

// Every place where a name, phone number, e-mail address or birth date of
// the fixture ({names, forms, phones, emails, birthDates}, as the privacy
// oracle reads a declaration) appears in the given bodies, once per text and
// identifier: [{body, kind, value, found, in}].
export function identifyingLeaks(bodies, fixture = {}) {
  const seen = new Set();
  const leaks = [];
  for (const l of leaksIn(
    bodies.map((body) => ({ path: '', body })),
    fixture,
  )) {
    const key = JSON.stringify([l.request, l.where, l.text, l.kind, l.value]);
    if (seen.has(key)) continue;
    seen.add(key);
    leaks.push({ body: l.request, kind: l.kind, value: l.value, found: l.found, in: l.text });
  }
  return leaks;
}

// Fails, naming each leak, when any body carries the fixture's identifiers.
export function assertNothingIdentifying(bodies, fixture) {
  const leaks = identifyingLeaks(bodies, fixture);
  if (leaks.length > 0) {
    throw new Error(
      `identifying data left the machine:\n${leaks.map((l) => `  body ${l.body}: ${l.kind} ${l.value} (as ${l.found}) in ${JSON.stringify(l.in)}`).join('\n')}`,
    );
  }
  if (bodies.length === 0) throw new Error('no request bodies were received to check');
}

// Carries a page's requests to a remote base (the product API of the page as
// built for the application) over to the fake, so nothing leaves the machine.
export async function routeToFake(page, remoteBase, fake) {
  await page.route(`${remoteBase}/**`, async (route) => {
    const url = new URL(route.request().url());
    const response = await route.fetch({ url: `${fake.base}${url.pathname}${url.search}` });
    await route.fulfill({ response });
  });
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

// Builds the application's page (or another page, by its Vite config file)
// with its remote addresses pointed at the fake, into the build folder under
// the given name; gives the folder, for an e2eSetup to answer as {distDir}.
export function buildPageFor(base, outName, { config } = {}) {
  const distDir = path.join(root, process.env.KOVREL_BUILD_DIR ?? 'build', outName);
  const args = ['vite', 'build', '--logLevel', 'error', ...(config ? ['--config', config] : [])];
  const built = spawnSync('npx', args, {
    cwd: root,
    env: { ...process.env, ...hostEnv(base), KOVREL_PAGE_OUT_DIR: distDir },
    encoding: 'utf8',
  });
  if (built.status !== 0) throw new Error(`page build failed: ${built.stderr}`);
  return distDir;
}

// The one way the page talks to outside services: a JSON request with a time
// limit, and one rule that turns any failure into the text a screen shows.
// Local work never waits on the network longer than the limit.
//
// Every request with a body names its guarded fields (`guard`: the top-level
// keys that carry typed text or case content); the privacy guard replaces
// every known person's name, birth date, phone and e-mail address in them,
// and every first name, before anything is sent. Fields the caller leaves
// out (ids, keys, the organisation's fixed records) pass unchanged. A form
// whose people are not stored yet (a parents' line typed into a card) names
// them too (`people`: {names, phones, emails, birthDates}), so that its own
// request knows them. While the profile's names cannot be read, a request
// with guarded fields is refused with a "privacy" failure and nothing is
// sent. A request waits for the profile's people at most its own time limit
// (and then has that limit for its answer); a longer wait is refused the same
// way, and while it lasts the workspace says why (privacy/guardWait.js).
import { PrivacyGuardUnavailable, guardBody } from './privacy/guard.js';
import { beginGuardWait } from './privacy/guardWait.js';

export const NETWORK_TIMEOUT_MS = 5000;

// A failed remote call. kind is "timeout" (the limit passed), "network" (no
// answer at all), "status" (an answer refusing the request), "answer" (an
// answer that could not be read) or "privacy" (not sent: the guard could not
// read the profile's names); the message is the technical cause.
export class RemoteFailure extends Error {
  constructor(kind, message, { status, name } = {}) {
    super(message);
    this.kind = kind;
    if (status !== undefined) this.status = status;
    this.name = name ?? 'Error';
  }
}

// Runs work(signal) under the time limit: when it passes, the signal fires
// and the result rejects with a "timeout" failure.
export async function withTimeLimit(work, timeoutMs = NETWORK_TIMEOUT_MS) {
  const controller = new AbortController();
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new RemoteFailure('timeout', `request timed out after ${timeoutMs} ms`));
    }, timeoutMs);
  });
  try {
    return await Promise.race([work(controller.signal), limit]);
  } finally {
    clearTimeout(timer);
  }
}

async function readJson(res) {
  try {
    return await res.json();
  } catch {
    return null;
  }
}

// One request under the limit, its answer read by read(res) (also under the
// limit). Resolves with {ok, status, body} whatever the status; rejects only
// when there is no answer within the limit.
async function remoteCall(url, { method = 'GET', body, guard, people, headers = {}, fetchImpl = globalThis.fetch, timeoutMs = NETWORK_TIMEOUT_MS }, read) {
  if (body !== undefined && !Array.isArray(guard)) throw new TypeError(`remote request to ${url} does not name its guarded fields`);
  if (typeof fetchImpl !== 'function') throw new RemoteFailure('network', 'fetch is not available in this environment');
  const outgoing = body === undefined ? undefined : await guarded(body, guard, people, timeoutMs);
  return withTimeLimit(async (signal) => {
    const init = { method, headers, signal };
    if (outgoing !== undefined) init.body = JSON.stringify(outgoing);
    let res;
    try {
      res = await fetchImpl(url, init);
    } catch (e) {
      if (e instanceof RemoteFailure) throw e;
      throw new RemoteFailure('network', e?.message ?? String(e), { name: e?.name });
    }
    const status = res.status;
    return { ok: status >= 200 && status < 300, status, body: await read(res) };
  }, timeoutMs);
}

// The body as it may leave, once the guard knows the profile's people: a
// "privacy" failure when it cannot know them, or not within `timeoutMs`.
async function guarded(body, fields, people, timeoutMs) {
  const endWait = beginGuardWait();
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new PrivacyGuardUnavailable(`the list of the profile's people was not read within ${timeoutMs} ms`)), timeoutMs);
  });
  try {
    return await Promise.race([guardBody(body, fields, { people }), limit]);
  } catch (e) {
    if (e instanceof PrivacyGuardUnavailable) throw new RemoteFailure('privacy', e.message, { name: e.name });
    throw e;
  } finally {
    clearTimeout(timer);
    endWait();
  }
}

// One request with a JSON answer: body is null when the answer is no JSON.
export function remoteJson(url, options = {}) {
  return remoteCall(url, options, readJson);
}

async function readText(res) {
  try {
    return await res.text();
  } catch {
    return '';
  }
}

// A JSON POST whose answer is read as text ({ok, status, body: text}, empty
// when it cannot be read), for callers that judge the answer themselves.
export function postJsonForText(url, body, options = {}) {
  return remoteCall(url, { ...options, method: 'POST', body, headers: { 'Content-Type': 'application/json; charset=utf-8', ...options.headers } }, readText);
}

async function readBytes(res) {
  let bytes;
  try {
    bytes = new Uint8Array(await res.arrayBuffer());
  } catch {
    bytes = new Uint8Array(0);
  }
  return { bytes, disposition: res.headers?.get?.('Content-Disposition') ?? null };
}

// A GET whose answer is a file: {ok, status, body: {bytes, disposition}},
// the bytes empty when they cannot be read, disposition the answer's
// Content-Disposition header or null.
export function getBytes(url, options = {}) {
  return remoteCall(url, { ...options, method: 'GET' }, readBytes);
}

export function getJson(url, options = {}) {
  return remoteJson(url, { ...options, method: 'GET', headers: { Accept: 'application/json', ...options.headers } });
}

export function postJson(url, body, options = {}) {
  return remoteJson(url, {
    ...options,
    method: 'POST',
    body,
    headers: { 'Content-Type': 'application/json; charset=utf-8', ...options.headers },
  });
}

// The service's own reason for a refusal: its "error" text, else the status.
export function refusalText(reply) {
  const err = reply?.body?.error;
  return typeof err === 'string' && err !== '' ? err : `HTTP ${reply?.status}`;
}

// The reply when accepted(reply) holds (by default: a 2xx status with a JSON
// object whose "ok" is not false); otherwise a "status" failure with the
// service's reason.
export function requireAccepted(reply, accepted = defaultAccepted) {
  if (accepted(reply)) return reply;
  throw new RemoteFailure('status', refusalText(reply), { status: reply.status });
}

function defaultAccepted(reply) {
  const b = reply.body;
  return reply.ok && b !== null && typeof b === 'object' && b.ok !== false;
}

const FAILURE_TEXTS = {
  timeout: ['Сервер не ответил вовремя', 'The server did not answer in time'],
  network: ['Нет связи с сервером', 'No connection to the server'],
  status: ['Сервер отклонил запрос', 'The server refused the request'],
  answer: ['Сервер прислал непонятный ответ', 'The server sent an unreadable answer'],
  privacy: [
    'Запрос не отправлен: не удалось загрузить список людей профиля, без него нельзя скрыть имена',
    "Nothing was sent: the list of the profile's people could not be loaded, and names cannot be hidden without it",
  ],
};

const russian = (ru) => ru;

// The text a screen shows for a failed remote call: what happened in the
// user's words, then the technical cause in parentheses. choose picks the
// language from (ru, en); Russian unless the caller passes uiText.
export function remoteFailureText(err, choose = russian) {
  const cause = err instanceof Error ? err.message : String(err ?? '');
  const kind = err?.kind ?? (err?.name === 'AbortError' ? 'timeout' : 'answer');
  const [ru, en] = FAILURE_TEXTS[kind] ?? FAILURE_TEXTS.network;
  const head = choose(ru, en);
  return cause ? `${head} (${cause})` : head;
}

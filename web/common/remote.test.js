import { afterEach, describe, expect, it } from 'vitest';
import { peopleTable } from '../../tests/support/peopleTable.mjs';
import { guardWaiting } from './privacy/guardWait.js';
import { startKnownPeople, stopKnownPeople } from './privacy/knownPeople.js';
import { RemoteFailure, getJson, postJson, remoteFailureText, requireAccepted } from './remote.js';

const answering = (status, body) => async () => ({ status, json: async () => (body instanceof Error ? Promise.reject(body) : body) });
const hanging = () => new Promise(() => {});
const failing = async () => {
  throw new TypeError('Failed to fetch');
};

describe('remote calls', () => {
  it('posts JSON and reads a JSON answer of any status', async () => {
    const calls = [];
    const fetchImpl = async (url, init) => {
      calls.push({ url, init });
      return { status: 422, json: async () => ({ error: 'bad' }) };
    };
    const reply = await postJson('https://api.test/x', { a: 1 }, { fetchImpl, guard: [] });
    expect(reply).toEqual({ ok: false, status: 422, body: { error: 'bad' } });
    expect(calls[0].init.method).toBe('POST');
    expect(calls[0].init.body).toBe('{"a":1}');
    expect(calls[0].init.headers).toEqual({ 'Content-Type': 'application/json; charset=utf-8' });
    expect(calls[0].init.signal).toBeInstanceOf(AbortSignal);
  });

  it.each([
    ['a silent host', hanging, 'timeout', 'request timed out after 20 ms'],
    ['no connection', failing, 'network', 'Failed to fetch'],
  ])('rejects for %s', async (_, fetchImpl, kind, message) => {
    const err = await getJson('https://api.test/x', { fetchImpl, timeoutMs: 20 }).catch((e) => e);
    expect(err).toBeInstanceOf(RemoteFailure);
    expect(err.kind).toBe(kind);
    expect(err.message).toBe(message);
  });

  it('reads an answer that is no JSON as an empty body', async () => {
    expect(await getJson('https://api.test/x', { fetchImpl: answering(200, new SyntaxError('x')) })).toEqual({ ok: true, status: 200, body: null });
  });

  it.each([
    [{ ok: false, status: 500, body: { error: 'down' } }, 'down'],
    [{ ok: false, status: 502, body: null }, 'HTTP 502'],
    [{ ok: true, status: 200, body: { ok: false } }, 'HTTP 200'],
    [{ ok: true, status: 200, body: null }, 'HTTP 200'],
  ])("refuses %j with the service's reason", (reply, reason) => {
    expect(() => requireAccepted(reply)).toThrow(reason);
  });

  it.each([
    [new RemoteFailure('timeout', 'request timed out after 5000 ms'), 'Сервер не ответил вовремя (request timed out after 5000 ms)'],
    [new RemoteFailure('network', 'Failed to fetch'), 'Нет связи с сервером (Failed to fetch)'],
    [new RemoteFailure('status', 'HTTP 503'), 'Сервер отклонил запрос (HTTP 503)'],
    [new Error('Update manifest must be an object'), 'Сервер прислал непонятный ответ (Update manifest must be an object)'],
  ])("describes %s in the user's words", (err, text) => {
    expect(remoteFailureText(err)).toBe(text);
  });

  it('lets the caller choose the language', () => {
    const english = (_ru, en) => en;
    expect(remoteFailureText(new RemoteFailure('network', 'Failed to fetch'), english)).toBe('No connection to the server (Failed to fetch)');
  });
});

describe('a guarded request while the people are not read', () => {
  afterEach(() => stopKnownPeople());
  const never = () => new Promise(() => {});

  // The whole list after unlock never answers; or it is read, and the changes
  // read before the request never answer.
  it.each([
    ['the list after unlock', (table) => table.backend({ db_list_people_changes: never }), false],
    [
      'the changes before the request',
      (table) => {
        let reads = 0;
        return table.backend({ db_list_people_changes: (args) => (reads++ < 4 ? table.changes(args) : never()) });
      },
      true,
    ],
  ])('waits at most its own time limit when %s never answers, saying why, and sends nothing', async (_, backend, listRead) => {
    const table = peopleTable();
    table.write({ 'alias:a1/0': { names: ['Берестова Ульяна'], role: 'student', role_no: 1 } });
    const started = startKnownPeople(backend(table));
    if (listRead) await started;
    const sent = [];
    const fetchImpl = async (url, init) => {
      sent.push(init.body);
      return { status: 200, json: async () => ({ ok: true }) };
    };
    const before = Date.now();
    const request = postJson('https://api.test/x', { message: 'Ульяна' }, { fetchImpl, guard: ['message'], timeoutMs: 600 });
    await new Promise((resolve) => setTimeout(resolve, 450));
    expect(guardWaiting()).toBe(true);
    const err = await request.catch((e) => e);
    expect(Date.now() - before).toBeLessThan(2000);
    expect(err).toBeInstanceOf(RemoteFailure);
    expect(err.kind).toBe('privacy');
    expect(remoteFailureText(err)).toMatch(/^Запрос не отправлен: не удалось загрузить список людей профиля/);
    expect(sent).toEqual([]);
    expect(guardWaiting()).toBe(false);
  });

  it('shows no wait for a request the guard lets through at once', async () => {
    const table = peopleTable();
    await startKnownPeople(table.backend());
    const fetchImpl = async () => ({ status: 200, json: async () => ({ ok: true }) });
    await postJson('https://api.test/x', { message: 'текст' }, { fetchImpl, guard: ['message'] });
    expect(guardWaiting()).toBe(false);
  });
});

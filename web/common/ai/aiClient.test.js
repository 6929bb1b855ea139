import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { aiAnswerText, aiChat, aiErrorText, aiReplyText, buildAiChatRequest, fetchConsumerBridge, requestArchitectHandoff } from './aiClient.js';
import { aiSessionKey, beginAiSession, endAiSession, readAiSessionId } from './aiSession.js';
import { postApiJson } from './remoteApi.js';

function memoryStorage(initial = {}) {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    key: (i) => [...data.keys()][i] ?? null,
    getItem: (k) => (data.has(k) ? data.get(k) : null),
    setItem: (k, v) => data.set(k, String(v)),
    removeItem: (k) => data.delete(k),
    dump: () => Object.fromEntries(data),
  };
}

const brokenStorage = {
  get length() {
    throw new Error('denied');
  },
  key() {
    throw new Error('denied');
  },
  getItem() {
    throw new Error('denied');
  },
  setItem() {
    throw new Error('denied');
  },
  removeItem() {
    throw new Error('denied');
  },
};

// A fetch that answers every call with the next scripted answer and keeps
// what it was sent.
function scriptedFetch(...answers) {
  const calls = [];
  const impl = async (url, init) => {
    calls.push({ url, init, body: JSON.parse(init.body) });
    const a = answers.length > 1 ? answers.shift() : answers[0];
    if (a instanceof Error) throw a;
    const text = typeof a.body === 'string' ? a.body : JSON.stringify(a.body);
    return { status: a.status ?? 200, text: async () => text, json: async () => JSON.parse(text) };
  };
  impl.calls = calls;
  return impl;
}

let storage;
beforeEach(() => {
  storage = memoryStorage();
  beginAiSession('anna', storage);
});
afterEach(() => endAiSession(storage));

describe('chat request body', () => {
  it('keeps the fixed key order and leaves absent options out', () => {
    const body = buildAiChatRequest(
      { terminalUserId: 'term_1', consultantSub: 'case', message: 'Вопрос', mode: 'consultant', context: '', educatorLite: false },
      'sid',
      'ru',
    );
    expect(Object.keys(body)).toEqual(['mode', 'message', 'context', 'session_id', 'lang', 'consultant_sub', 'educator_lite', 'terminal_user_id', 'edition']);
    expect(body).toMatchObject({ context: '', lang: 'ru', educator_lite: false, edition: 'ru' });
  });

  it.each([
    [{ educatorLite: true }, true],
    [{ educatorLite: 'true' }, false],
    [{ educatorLite: 1 }, false],
    [{}, undefined],
  ])('educator_lite of %j is %s', (options, expected) => {
    expect(buildAiChatRequest({ mode: 'consultant', message: 'x', ...options }, 's', 'intl').educator_lite).toBe(expected);
  });

  it('carries every option under its key', () => {
    const body = buildAiChatRequest(
      {
        mode: 'architect',
        message: 'm',
        context: 'c',
        expertProtocol: 'fba',
        architectDocType: 'group_plan',
        lang: 'en',
        consultantSub: 'educator',
        educatorLite: true,
        installId: 'install_1',
        terminalUserId: 'term_1',
      },
      'sid',
      'intl',
    );
    expect(body).toEqual({
      mode: 'architect',
      message: 'm',
      context: 'c',
      expert_protocol: 'fba',
      architect_doc_type: 'group_plan',
      session_id: 'sid',
      lang: 'en',
      consultant_sub: 'educator',
      educator_lite: true,
      install_id: 'install_1',
      terminal_user_id: 'term_1',
      edition: 'intl',
    });
  });
});

describe('aiChat', () => {
  it('accepts ok true whatever the status and stores the returned session id for the profile', async () => {
    const fetchImpl = scriptedFetch({ status: 500, body: { ok: true, reply: '  Ответ  ', session_id: 'srv-1', segments: { title: 'T' } } });
    const answer = await aiChat({ mode: 'consultant', message: 'Привет' }, { fetchImpl, storage, base: 'http://fake' });
    expect(fetchImpl.calls[0].url).toBe('http://fake/api/terminal/ai/chat');
    expect(fetchImpl.calls[0].init.headers['Content-Type']).toBe('application/json');
    expect(answer).toMatchObject({ reply: 'Ответ', session_id: 'srv-1', segments: { title: 'T' } });
    expect(storage.getItem(aiSessionKey('anna'))).toBe('srv-1');
    await aiChat({ mode: 'consultant', message: 'Ещё' }, { fetchImpl, storage, base: 'http://fake' });
    expect(fetchImpl.calls[1].body.session_id).toBe('srv-1');
    // A chat request says whether it is the educator's, unasked too.
    expect(fetchImpl.calls[1].body.educator_lite).toBe(false);
  });

  it.each([
    [{ ok: false }, 'ai_chat_failed'],
    [{ ok: false, error: '' }, 'ai_chat_failed'],
    [{ ok: false, error: 'educator_rate_limited' }, 'educator_rate_limited'],
    [{ reply: 'без ok' }, 'ai_chat_failed'],
    [{ ok: 'true', error: 'model_down' }, 'model_down'],
  ])('a reply %j fails with %s and keeps the stored id', async (reply, message) => {
    const before = readAiSessionId(storage);
    const fetchImpl = scriptedFetch({ status: 200, body: reply });
    await expect(aiChat({ mode: 'expert', message: 'x' }, { fetchImpl, storage })).rejects.toThrow(new Error(message));
    expect(readAiSessionId(storage)).toBe(before);
  });

  it('gives an empty answer for ok true without reply or text, and falls back to text', async () => {
    const none = await aiChat({ mode: 'consultant', message: 'x' }, { fetchImpl: scriptedFetch({ body: { ok: true } }), storage });
    expect(none.reply).toBe('');
    const text = await aiChat(
      { mode: 'consultant', message: 'x' },
      { fetchImpl: scriptedFetch({ body: { ok: true, reply: ' ', text: ' из text ' } }), storage },
    );
    expect(text.reply).toBe('из text');
  });

  it('does not store an empty returned session id and answers with the stored one', async () => {
    const stored = readAiSessionId(storage);
    const answer = await aiChat({ mode: 'consultant', message: 'x' }, { fetchImpl: scriptedFetch({ body: { ok: true, session_id: '' } }), storage });
    expect(answer.session_id).toBe(stored);
    expect(storage.getItem(aiSessionKey('anna'))).toBe(stored);
  });

  it('sends a new session id every time when the storage cannot be used', async () => {
    const fetchImpl = scriptedFetch({ body: { ok: true, session_id: 'srv' } });
    await aiChat({ mode: 'consultant', message: 'a' }, { fetchImpl, storage: brokenStorage });
    await aiChat({ mode: 'consultant', message: 'b' }, { fetchImpl, storage: brokenStorage });
    const [a, b] = fetchImpl.calls.map((c) => c.body.session_id);
    expect(a).toMatch(/^[0-9a-f-]{36}$/);
    expect(a).not.toBe(b);
  });

  it.each([
    ['an answer that is not JSON', { status: 502, body: '<html>Bad gateway</html>' }, 'Сервер прислал непонятный ответ (HTTP 502)'],
    ['a refused connection', new TypeError('Failed to fetch'), 'Нет связи с сервером (Failed to fetch)'],
  ])('names %s', async (_, answer, message) => {
    globalThis.window = { location: { search: '?edition=ru' } };
    try {
      await expect(aiChat({ mode: 'consultant', message: 'x' }, { fetchImpl: scriptedFetch(answer), storage })).rejects.toThrow(message);
    } finally {
      delete globalThis.window;
    }
  });

  it('gives up after its time limit with a text naming it', async () => {
    const silent = (_, init) => new Promise((_, reject) => init.signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));
    await expect(aiChat({ mode: 'consultant', message: 'x' }, { fetchImpl: silent, storage, timeoutMs: 30 })).rejects.toThrow(
      'The server did not answer in time (request timed out after 30 ms)',
    );
  });

  it('shows the educator daily limit in words and other failures as they came', () => {
    expect(aiErrorText(new Error('educator_rate_limited'))).toBe('Daily limit of free requests reached (20/day).');
    expect(aiErrorText(new Error('ai_chat_failed'))).toBe('ai_chat_failed');
  });
});

describe('session id per profile', () => {
  it('keeps one id per unlocked profile and drops every id on the next unlock and on lock', () => {
    const first = readAiSessionId(storage);
    expect(readAiSessionId(storage)).toBe(first);
    storage.setItem('terminal_ai_session', 'left-from-before');
    beginAiSession('boris', storage);
    const second = readAiSessionId(storage);
    expect(second).not.toBe(first);
    expect(storage.dump()).toEqual({ [aiSessionKey('boris')]: second });
    endAiSession(storage);
    expect(storage.dump()).toEqual({});
  });

  it('keeps nothing while no profile is unlocked', () => {
    endAiSession(storage);
    expect(readAiSessionId(storage)).not.toBe(readAiSessionId(storage));
    expect(storage.length).toBe(0);
  });
});

describe('architect hand-off and consumer bridge', () => {
  it('sends exactly five keys and does not store the returned id', async () => {
    const stored = readAiSessionId(storage);
    const fetchImpl = scriptedFetch({ body: { ok: true, text: ' перенесено ', session_id: 'other' } });
    const answer = await requestArchitectHandoff(undefined, { fetchImpl, storage });
    expect(fetchImpl.calls[0].body).toEqual({ mode: 'architect', message: '', action: 'fix_in_architect', session_id: stored, lang: 'ru' });
    expect(answer).toEqual({ reply: 'перенесено', session_id: 'other', handoff: 'fix_in_architect' });
    expect(readAiSessionId(storage)).toBe(stored);
  });

  it('fails with handoff_failed or the reply error', async () => {
    await expect(requestArchitectHandoff('en', { fetchImpl: scriptedFetch({ body: { ok: false } }), storage })).rejects.toThrow('handoff_failed');
    await expect(requestArchitectHandoff('en', { fetchImpl: scriptedFetch({ body: { ok: false, error: 'no_session' } }), storage })).rejects.toThrow(
      'no_session',
    );
  });

  it.each([
    [{ ok: true, bridge: { pwa_url: 'https://app.example/p' } }, { pwa_url: 'https://app.example/p' }],
    [{ ok: true }, 'bridge_failed'],
    [{ ok: false, error: 'unknown_invite', bridge: {} }, 'bridge_failed'],
  ])('bridge reply %j', async (reply, expected) => {
    const call = fetchConsumerBridge(
      { consumerApp: 'mirtavo', childInviteCode: 'CHILD-1', terminalUserId: 't' },
      { fetchImpl: scriptedFetch({ body: reply }) },
    );
    if (typeof expected === 'string') await expect(call).rejects.toThrow(expected);
    else await expect(call).resolves.toEqual(expected);
  });
});

describe('postApiJson', () => {
  it.each([
    [{ status: 500, body: { ok: true, error: 'boom' } }, 'boom'],
    [{ status: 500, body: { ok: true } }, 'HTTP 500'],
    [{ status: 200, body: { ok: false } }, 'HTTP 200'],
    [{ status: 200, body: { ok: false, error: 'unsupported_format' } }, 'unsupported_format'],
  ])('%j fails with %s', async (answer, message) => {
    await expect(postApiJson('/api/x', {}, { fetchImpl: scriptedFetch(answer), guard: [] })).rejects.toThrow(new Error(message));
  });

  it('counts an answer without ok as success in the 200 range', async () => {
    await expect(postApiJson('/api/x', {}, { fetchImpl: scriptedFetch({ status: 201, body: { value: 1 } }), guard: [] })).resolves.toEqual({ value: 1 });
  });
});

describe('answer text', () => {
  it.each([
    ['raw text first', { raw_text: ' сырой ', segments: { a: 'x' }, reply: 'r' }, 'сырой', 'сырой'],
    ['segments in order, blanks dropped', { raw_text: '  ', segments: { title: ' T ', passport: '', conclusion: 'C' }, reply: 'r' }, 'T\n\nC', 'T\n\nC'],
    ['all segments empty', { segments: { a: ' ' }, reply: 'r' }, '', ''],
    ['reply last', { reply: ' только ответ ' }, 'только ответ', 'только ответ'],
    ['a clarifying question', { requires_user_input: true, reply: ' Уточните? ', raw_text: 'raw' }, 'raw', 'Уточните?'],
  ])('%s', (_, reply, replyText, answerText) => {
    expect(aiReplyText(reply)).toBe(replyText);
    expect(aiAnswerText(reply)).toBe(answerText);
  });
});

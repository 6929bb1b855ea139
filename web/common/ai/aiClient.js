// The AI chat client: the chat request, the one reader of every chat answer
// (`readAiAnswer`, also used by the screens that post their own requests with
// fresh session ids), the architect hand-off and the consumer-app bridge call. Attached documents
// are read on this computer (documentFiles.js), never sent.
// Identity travels in the body; the calls carry no authentication header.
import { currentEdition, uiText } from '../edition.js';
import { NETWORK_TIMEOUT_MS } from '../remote.js';
import { readAiSessionId, storeAiSessionId } from './aiSession.js';
import { postJsonRaw } from './remoteApi.js';
import { errorText } from '../invoke.js';

export const AI_CHAT_PATH = '/api/terminal/ai/chat';
export const CONSUMER_BRIDGE_PATH = '/api/terminal/consumer/bridge';

export const EDUCATOR_RATE_LIMITED = 'educator_rate_limited';

// The fields of a chat request that carry typed text or case content: the
// outgoing guard looks at these; mode, ids and flags pass as they are.
export const AI_CHAT_GUARDED = Object.freeze(['message', 'context', 'attachments', 'text']);

// The "lang" the screens send: "ru" in the Russian edition, else "en".
export function aiLang(edition = currentEdition()) {
  return edition === 'ru' ? 'ru' : 'en';
}

function present(value) {
  return value !== undefined && value !== null;
}

// The body of every chat request, keys in their fixed order; options the
// caller leaves out are left out of the body, an empty text is sent as it is.
// educator_lite is there when the option is (aiChat always gives it; a
// one-off request on a fresh session, such as the annual report's, does not).
export function buildAiChatRequest(options, sessionId, edition = currentEdition()) {
  const o = options ?? {};
  const body = {};
  const put = (key, value) => {
    if (present(value)) body[key] = value;
  };
  put('mode', o.mode);
  put('message', o.message);
  put('context', o.context);
  put('action', o.action);
  put('expert_protocol', o.expertProtocol);
  put('architect_doc_type', o.architectDocType);
  body.session_id = sessionId;
  body.lang = present(o.lang) ? o.lang : 'ru';
  put('consultant_sub', o.consultantSub);
  if (o.educatorLite !== undefined) body.educator_lite = o.educatorLite === true;
  put('install_id', o.installId);
  put('terminal_user_id', o.terminalUserId);
  body.edition = edition;
  put('tags_profile', o.tagsProfile);
  return body;
}

function trimmedText(value) {
  return typeof value === 'string' ? value.trim() : '';
}

function answerText(reply) {
  return trimmedText(reply?.reply) || trimmedText(reply?.text);
}

function failureOf(reply, fallback) {
  const error = reply?.error;
  if (typeof error === 'string' && error !== '') return error;
  if (present(error) && typeof error !== 'string') return JSON.stringify(error);
  return fallback;
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Reads one chat answer, judged by "ok" alone, whatever the HTTP status: a
// refusal throws its error text (`fallback` when it has none); an accepted
// answer is handed back with `text`, its trimmed reply (or text).
export function readAiAnswer(reply, fallback = 'ai_chat_failed') {
  if (!isObject(reply) || reply.ok !== true) throw new Error(failureOf(reply, fallback));
  return { ...reply, text: answerText(reply) };
}

// Sends one chat request.
export async function aiChat(options, deps = {}) {
  const sessionId = readAiSessionId(deps.storage);
  const body = buildAiChatRequest({ ...options, educatorLite: options?.educatorLite ?? false }, sessionId, deps.edition);
  const { body: answer } = await postJsonRaw(AI_CHAT_PATH, body, { ...deps, guard: AI_CHAT_GUARDED });
  const reply = readAiAnswer(answer);
  const returned = typeof reply.session_id === 'string' && reply.session_id !== '' ? reply.session_id : null;
  if (returned) storeAiSessionId(returned, deps.storage);
  return {
    reply: reply.text,
    session_id: returned ?? sessionId,
    raw_text: reply.raw_text,
    segments: reply.segments,
    structured: reply.structured,
    handoff: reply.handoff,
    requires_user_input: reply.requires_user_input,
  };
}

// Carries the result of the current expert session over to the architect.
// The reply's session id is handed back but not stored.
export async function requestArchitectHandoff(lang = 'ru', deps = {}) {
  const sessionId = readAiSessionId(deps.storage);
  const body = { mode: 'architect', message: '', action: 'fix_in_architect', session_id: sessionId, lang: lang ?? 'ru' };
  const { body: answer } = await postJsonRaw(AI_CHAT_PATH, body, { ...deps, guard: AI_CHAT_GUARDED });
  const reply = readAiAnswer(answer, 'handoff_failed');
  return {
    reply: reply.text,
    session_id: typeof reply.session_id === 'string' && reply.session_id !== '' ? reply.session_id : sessionId,
    handoff: present(reply.handoff) ? reply.handoff : 'fix_in_architect',
  };
}

export async function fetchConsumerBridge({ consumerApp, childInviteCode, terminalUserId } = {}, deps = {}) {
  const body = { consumer_app: consumerApp, child_invite_code: childInviteCode, terminal_user_id: terminalUserId };
  const { body: reply } = await postJsonRaw(CONSUMER_BRIDGE_PATH, body, { timeoutMs: NETWORK_TIMEOUT_MS, ...deps, guard: [] });
  if (!isObject(reply) || reply.ok !== true || !present(reply.bridge)) throw new Error('bridge_failed');
  return reply.bridge;
}

function segmentTexts(segments) {
  return Object.values(segments)
    .map((v) => trimmedText(v))
    .filter((v) => v !== '');
}

// The text a screen shows or saves for an answer: the raw text, else the
// non-blank segments joined by a blank line, else the reply.
export function aiReplyText(reply) {
  const raw = trimmedText(reply?.raw_text);
  if (raw !== '') return raw;
  if (isObject(reply?.segments)) return segmentTexts(reply.segments).join('\n\n');
  return trimmedText(reply?.reply);
}

// As aiReplyText, but a clarifying question shows as the question itself.
export function aiAnswerText(reply) {
  if (reply?.requires_user_input === true) return trimmedText(reply.reply);
  return aiReplyText(reply);
}

// What a screen shows for a failed AI request: the daily limit of the
// educator mode in words, any other failure's text as it came.
export function aiErrorText(err) {
  const message = errorText(err);
  if (message === EDUCATOR_RATE_LIMITED) {
    return uiText('Достигнут суточный лимит бесплатных запросов (20/сутки).', 'Daily limit of free requests reached (20/day).');
  }
  return message;
}

// The key of the consumer-app bridge read (useCommand).
export const consumerBridgeKey = (...parts) => ['consumerBridge', ...parts];

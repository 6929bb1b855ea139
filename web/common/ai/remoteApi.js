// The product API: its base address and the JSON POST every call of the
// assistant, the documents and the bridge goes through. Requests go through
// the page's one remote-call helper, under a time limit; a silent service, a
// lost connection or an answer that is not JSON fails with the helper's text
// for it, in the edition's language.
import { uiText } from '../edition.js';
import { apiBase as configuredBase } from '../hosts.js';
import { postJson, RemoteFailure, remoteFailureText } from '../remote.js';

// AI answers are generated while the request waits, so they get far longer
// than the five seconds of the other remote calls.
export const AI_TIMEOUT_MS = 120_000;

export function apiBase() {
  return configuredBase;
}

// POSTs the body as JSON to the base followed by the path and gives
// {status, body} with the answer read as JSON whatever its status. guard
// names the body's fields that carry typed text or case content, people the
// caller's own people that are not stored yet (remote.js).
export async function postJsonRaw(
  path,
  body,
  { guard, people, timeoutMs = AI_TIMEOUT_MS, fetchImpl, base = apiBase(), contentType = 'application/json' } = {},
) {
  let reply;
  try {
    reply = await postJson(`${base}${path}`, body, { guard, people, timeoutMs, fetchImpl, headers: { 'Content-Type': contentType } });
  } catch (err) {
    throw new Error(remoteFailureText(err, uiText), { cause: err });
  }
  if (reply.body === null) throw new Error(remoteFailureText(new RemoteFailure('answer', `HTTP ${reply.status}`), uiText));
  return { status: reply.status, body: reply.body };
}

function nonEmptyText(value) {
  return typeof value === 'string' && value !== '' ? value : null;
}

// The generic call: fails when the status is outside the 200 range or the
// answer's ok is false, with the answer's error, else "HTTP <status>". An
// answer without ok counts as success with a 2xx status.
export async function postApiJson(path, body, options = {}) {
  const { status, body: reply } = await postJsonRaw(path, body, { contentType: 'application/json; charset=utf-8', ...options });
  const good = status >= 200 && status < 300;
  const refused = reply !== null && typeof reply === 'object' && reply.ok === false;
  if (!good || refused) {
    throw new Error(nonEmptyText(reply?.error) ?? `HTTP ${status}`);
  }
  return reply;
}

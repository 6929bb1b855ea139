// A case handed over from the consumer app: fetched from the product's API by
// its token and entered as a reception request. The import sends the
// terminal's bridge code out and writes a request, so it runs only after the
// user agreed, and one at a time.
import { apiBase } from '../../common/hosts.js';
import { invoke } from '../../common/invoke.js';
import { RemoteFailure, postJson } from '../../common/remote.js';

export async function fetchSharedCase({ terminalUserId, bridgeCode, sharedCaseToken }, options = {}) {
  const reply = await postJson(
    `${apiBase}/api/terminal/consumer/shared-case`,
    { terminal_user_id: terminalUserId, bridge_code: bridgeCode, shared_case_token: sharedCaseToken },
    { ...options, guard: [] },
  );
  const answer = reply.body;
  if (answer?.ok === true && answer.handoff) return answer.handoff;
  const reason = typeof answer?.error === 'string' && answer.error !== '' ? answer.error : 'handoff_failed';
  throw new RemoteFailure('status', reason, { status: reply.status });
}

export function createRequestFromHandoff(handoff) {
  return invoke('db_create_request', {
    payload: {
      source: handoff.request_source || 'parent',
      topic_text: handoff.topic_text,
      subject_shadow_id: handoff.subject_shadow_id || 'Mirtavo',
      urgency: handoff.urgency || 'normal',
      notes_local: `[shared_case ${handoff.shared_case_token}]\n${handoff.notes_local || ''}`,
    },
  });
}

// The linked app's name as the user knows it.
export function consumerAppName(consumerApp) {
  return consumerApp === 'ruvo' ? 'Ruvo' : 'Mirtavo';
}

export function handoffQuestion(source) {
  return `Импортировать заявку из ${source}? Терминал отправит код привязки в сервис ${source} и создаст заявку в журнале приёма.`;
}

// Asks the yes/no question; a missing or failing dialog counts as no.
export async function confirmHandoff(source, ask = globalThis.window?.confirm?.bind(globalThis.window)) {
  if (typeof ask !== 'function') return false;
  try {
    return (await Promise.resolve(ask(handoffQuestion(source)))) === true;
  } catch {
    return false;
  }
}

// Runs a job at most once at a time: a call while one runs gets the running
// job's promise instead of starting a second one.
export function singleFlight(job) {
  let running = null;
  return (...args) => {
    if (running) return running;
    running = Promise.resolve()
      .then(() => job(...args))
      .finally(() => {
        running = null;
      });
    return running;
  };
}

// The whole import of one token: question, shared-case request, request row.
// Gives the request id, or null when the user said no.
export async function importHandoff({ terminalUserId, bridgeCode, token, source }, deps = {}) {
  const agreed = await (deps.confirm ?? confirmHandoff)(source);
  if (!agreed) return null;
  const handoff = await (deps.fetchSharedCase ?? fetchSharedCase)({ terminalUserId, bridgeCode, sharedCaseToken: token });
  return (deps.createRequestFromHandoff ?? createRequestFromHandoff)(handoff);
}

// A case handed over from the consumer app: fetched from the product's API by
// its token and entered as a reception request.
import { apiBase } from '../../common/hosts.js';
import { invoke } from '../../common/invoke.js';
import { RemoteFailure, postJson } from '../../common/remote.js';

export async function fetchSharedCase({ terminalUserId, bridgeCode, sharedCaseToken }, options = {}) {
  const reply = await postJson(
    `${apiBase}/api/terminal/consumer/shared-case`,
    { terminal_user_id: terminalUserId, bridge_code: bridgeCode, shared_case_token: sharedCaseToken },
    options,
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

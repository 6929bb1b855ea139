// One request of the annual report to the AI chat, under the AI time limit.
import { currentEdition } from '../../common/edition.js';
import { AI_CHAT_GUARDED, AI_CHAT_PATH } from '../../common/ai/aiClient.js';
import { postJsonRaw } from '../../common/ai/remoteApi.js';
import { annualAnswer, annualRequestBody } from './annualReport.js';
import { randomUuid } from '../../common/ids.js';

const freshSession = () => randomUuid();

export async function askAnnualReportAi(message, { context, terminalUserId, edition = currentEdition(), ...deps }) {
  const body = annualRequestBody({ message, context, terminalUserId, edition, sessionId: freshSession() });
  const { body: reply } = await postJsonRaw(AI_CHAT_PATH, body, { ...deps, guard: AI_CHAT_GUARDED });
  return annualAnswer(reply);
}

// Rules of the AI workspace: its effective mode, the document kind, the
// context, when sending is possible, what is sent and which buttons an
// answer offers. The component is a thin layer over these.
import { documentKindFor } from '../../common/documentKinds.js';
import { aiLang } from '../../common/ai/aiClient.js';
import { ARCHITECT_DEFAULT_PROMPT, EXPERT_PROMPTS } from '../../common/ai/protocols.js';

export const EDUCATOR_DOCUMENT_KIND = 'group_plan';
export const UNSETTLED_DOCUMENT_KIND = 'consultation_plan';

// Everything the workspace derives from its inputs and its state.
// props: {fixedMode, educatorLite, supervisorOnly, documentContext};
// state: {tab, category, stage, attachedText}.
export function workspaceView(props, state, edition) {
  const supervisor = props.supervisorOnly === true;
  const educator = !supervisor && props.educatorLite === true;
  const mode = supervisor ? 'consultant' : (props.fixedMode ?? state.tab);
  const fullForm = !supervisor && !educator;
  let documentKind = null;
  if (educator) documentKind = EDUCATOR_DOCUMENT_KIND;
  else if (state.category && state.stage) documentKind = documentKindFor(state.category, state.stage);
  const context = [props.documentContext, state.attachedText]
    .map((t) => (typeof t === 'string' ? t.trim() : ''))
    .filter((t) => t !== '')
    .join('\n\n');
  return {
    mode,
    supervisor,
    educator,
    fullForm,
    fixedDisplay: Boolean(props.fixedMode) && fullForm,
    lang: aiLang(edition),
    documentKind,
    context,
    planSide: educator && mode === 'architect',
  };
}

const typed = (message) => String(message ?? '').trim();

export function canSend(view, message) {
  const hasText = typed(message) !== '';
  if (view.mode === 'consultant') return hasText;
  if (view.mode === 'expert') return hasText || view.context !== '';
  if (view.mode === 'architect') return view.documentKind !== null && (hasText || view.context !== '');
  return false;
}

// The message that goes out, or null when nothing is to be sent.
export function outgoingMessage(view, message, protocol) {
  const text = typed(message);
  if (text !== '') return text;
  if (view.context === '') return null;
  if (view.mode === 'expert') return Object.hasOwn(EXPERT_PROMPTS, protocol) ? EXPERT_PROMPTS[protocol] : EXPERT_PROMPTS.audit;
  if (view.mode === 'architect') return ARCHITECT_DEFAULT_PROMPT;
  return null;
}

function consultantSubOf(view, subMode) {
  if (view.supervisor) return 'supervision';
  if (view.educator) return 'educator';
  if (view.mode === 'consultant') return subMode;
  return undefined;
}

// The options of the aiChat call of a send, or null when none is made.
export function workspaceRequest(view, { message, protocol, subMode, installId, terminalUserId }) {
  if (!canSend(view, message)) return null;
  const text = outgoingMessage(view, message, protocol);
  if (text === null) return null;
  return {
    mode: view.mode,
    message: text,
    context: view.context,
    expertProtocol: protocol,
    architectDocType: view.documentKind ?? EDUCATOR_DOCUMENT_KIND,
    consultantSub: consultantSubOf(view, subMode),
    educatorLite: view.educator,
    installId: installId || undefined,
    terminalUserId: terminalUserId || undefined,
    lang: view.lang,
  };
}

const nonBlank = (v) => typeof v === 'string' && v.trim() !== '';

// The document buttons an answer offers.
export function replyActions(view, reply) {
  if (!reply) return { handoff: false, save: false };
  const hasRaw = nonBlank(reply.raw_text);
  const hasSegments = reply.segments !== undefined && reply.segments !== null;
  const hasStructured = reply.structured !== undefined && reply.structured !== null;
  return {
    handoff: view.fullForm && view.mode === 'expert' && (hasRaw || hasStructured || hasSegments),
    save: ((view.fullForm && (view.mode === 'expert' || view.mode === 'architect')) || view.planSide) && (hasRaw || hasSegments),
  };
}

export function saveKind(view) {
  return view.documentKind ?? UNSETTLED_DOCUMENT_KIND;
}

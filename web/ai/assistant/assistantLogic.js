// The AI assistant screen's rules: the sub-mode texts, the supervision token,
// the context of a request and what is sent.
import { aiLang } from '../../common/ai/aiClient.js';
import { base64ToText } from '../../common/base64.js';

export const SUPERVISION_FORMAT = 'kovrel_case_supervision';
export const TOKEN_UNREADABLE = 'Не удалось распознать токен супервизии. Убедитесь, что скопировали его полностью.';
export const TOKEN_WRONG_FORMAT = 'Неверный формат токена супервизии';

export const ASSISTANT_SUBMODE_TEXTS = Object.freeze({
  case: [
    'Разберём конкретную ситуацию: что происходит, какие шаги попробовать, на что обратить внимание. Это не запись визита — протокол консультации ведёте в журнале.',
    "Let's analyze a specific situation: what is happening, what steps to try, what to pay attention to. This is not a visit record — you keep the consultation protocol in the journal.",
  ],
  supervision: [
    'Поговорим о вашей работе со случаем: слепые зоны, этика, гипотезы. Не заменяет живую супервизию.',
    "Let's talk about your work with the case: blind spots, ethics, hypotheses. Does not replace live supervision.",
  ],
  theory: [
    'Справочник и методика: алгоритмы, опоры из базы знаний, без разбора персональных данных клиента.',
    "Reference and methodology: algorithms, knowledge base supports, without analyzing the client's personal data.",
  ],
});

// The token pasted by the specialist: base64 of the UTF-8 JSON record that
// the case view exports. Fails with the screen's two messages.
export function parseSupervisionToken(text) {
  let record;
  try {
    record = JSON.parse(base64ToText(String(text ?? '').trim()));
  } catch {
    throw new Error(TOKEN_UNREADABLE);
  }
  if (record === null || typeof record !== 'object' || record.format !== SUPERVISION_FORMAT) {
    throw new Error(TOKEN_WRONG_FORMAT);
  }
  return record;
}

// The lines of a request's context, empty ones left out, one per line.
// texts: {caseLine, tokenLine} prefixes in the edition's language.
export function assistantContext({ documentContext, caseId, token }, texts) {
  const lines = [documentContext ?? '', caseId ? `${texts.caseLine}${caseId}` : '', token ? `${texts.tokenLine}${token.context_text ?? ''}` : ''];
  return lines.filter((l) => l !== '').join('\n');
}

export function canSendMessage(message, busy) {
  return !busy && String(message ?? '').trim() !== '';
}

// The options of the one aiChat call of a send.
export function assistantRequest({ message, subMode, context, terminalUserId, edition }) {
  return {
    mode: 'consultant',
    message: String(message ?? '').trim(),
    context,
    consultantSub: subMode,
    terminalUserId,
    lang: aiLang(edition),
  };
}

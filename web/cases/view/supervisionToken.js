// The case supervision token: Base64 of the UTF-8 JSON of a pseudonymised
// record. It is readable by anyone who has it (it is not encrypted); what
// keeps it anonymous is that its title and context name participants only by
// their markers.
import { buildCaseContext, caseMarkerMap, CONTEXT_LIMIT } from '../../common/cases/context/caseContext.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { guardText } from '../../common/privacy/guard.js';
import { base64ToText, textToBase64 } from '../../common/base64.js';

export const SUPERVISION_FORMAT = 'kovrel_case_supervision';
export const TOKEN_UNREADABLE = 'Не удалось распознать токен супервизии. Убедитесь, что скопировали его полностью.';
export const TOKEN_WRONG_FORMAT = 'Неверный формат токена супервизии';

export function encodeSupervisionRecord(record) {
  return textToBase64(JSON.stringify(record));
}

// The record of a case: its context built as for a commercial case (no
// external signals), its title pseudonymised; both then pass the outgoing
// guard, as every text that leaves does. Rejects when the participants'
// names, or the profile's, cannot be read.
export async function supervisionRecord(caseId, title) {
  const [names, built] = await Promise.all([caseMarkerMap(caseId), buildCaseContext(caseId, { commercial: true })]);
  const shownTitle = await guardText(pseudonymise(String(title ?? '').trim(), names));
  const context = await guardText(built);
  return {
    format: SUPERVISION_FORMAT,
    version: 1,
    exported_at: new Date().toISOString(),
    case_id: caseId,
    title: shownTitle === '' ? 'Анонимный случай' : shownTitle,
    context_text: context.slice(0, CONTEXT_LIMIT),
  };
}

export async function buildSupervisionToken(caseId, title) {
  return encodeSupervisionRecord(await supervisionRecord(caseId, title));
}

export function parseSupervisionToken(token) {
  let value;
  try {
    value = JSON.parse(base64ToText(token));
  } catch {
    throw new Error(TOKEN_UNREADABLE);
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value) || value.format !== SUPERVISION_FORMAT) throw new Error(TOKEN_WRONG_FORMAT);
  return value;
}

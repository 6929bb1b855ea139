// The case supervision token: Base64 of the UTF-8 JSON of a pseudonymised
// record. It is readable by anyone who has it (it is not encrypted); what
// keeps it anonymous is that its title and context name participants only by
// their markers.
import { buildCaseContext, caseMarkerMap, CONTEXT_LIMIT } from './caseContext.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { guardText } from '../../common/privacy/guard.js';

export const SUPERVISION_FORMAT = 'kovrel_case_supervision';
export const TOKEN_UNREADABLE = 'Не удалось распознать токен супервизии. Убедитесь, что скопировали его полностью.';
export const TOKEN_WRONG_FORMAT = 'Неверный формат токена супервизии';

function bytesToBinary(bytes) {
  let out = '';
  for (let i = 0; i < bytes.length; i += 32768) out += String.fromCharCode(...bytes.subarray(i, i + 32768));
  return out;
}

export function encodeSupervisionRecord(record) {
  return btoa(bytesToBinary(new TextEncoder().encode(JSON.stringify(record))));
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
    const binary = atob(String(token ?? '').trim());
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    throw new Error(TOKEN_UNREADABLE);
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value) || value.format !== SUPERVISION_FORMAT) throw new Error(TOKEN_WRONG_FORMAT);
  return value;
}

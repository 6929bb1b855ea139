// The case view's rules apart from drawing: the protocols it shows, the
// participant rows, the analysis entries, the supervision token, and the
// saver that keeps the typed conclusion in the case's artifacts.
import { uiText } from '../../common/edition.js';

export const CASE_VIEW_PROTOCOLS = Object.freeze([
  { id: 'child_profile', ru: 'Характеристика', en: 'Profile' },
  { id: 'conclusion', ru: '025/у', en: '025/у' },
  { id: 'fba', ru: 'ФАП', en: 'FBA' },
  { id: 'bip', ru: 'BIP', en: 'BIP' },
  { id: 'mdr', ru: 'ППк', en: 'MDR' },
  { id: 'audit', ru: 'Аудит', en: 'Audit' },
]);

export function protocolLabel(p) {
  return uiText(p.ru, p.en);
}

function hasText(result) {
  return typeof result?.text === 'string' && result.text.trim() !== '';
}

// The protocols of a result map that hold a text, in table order.
export function protocolsWithText(results) {
  if (!results || typeof results !== 'object') return [];
  return CASE_VIEW_PROTOCOLS.filter((p) => hasText(results[p.id]));
}

// One row per participant: its marker, its local name and the buttons it gets.
export function participantRows({ participants, artifacts, hasSessions, hasPlans, iprEnabled, markerFor }) {
  const byParticipant = artifacts?.expert_by_participant ?? {};
  return (participants ?? []).map((p) => ({
    aliasId: p.alias_id,
    marker: markerFor(p.role, p.role_no),
    realName: String(p.real_name ?? '').trim(),
    consultations: hasSessions === true,
    ipr: iprEnabled === true && hasPlans === true,
    protocols: protocolsWithText(byParticipant?.[p.alias_id]),
  }));
}

// Whether the case has nothing yet: no sessions, plans or expert texts.
export function isFreshCase({ artifacts, hasSessions, hasPlans }) {
  if (hasSessions || hasPlans) return false;
  if (protocolsWithText(artifacts?.expert).length > 0) return false;
  const byParticipant = artifacts?.expert_by_participant;
  if (byParticipant && typeof byParticipant === 'object') {
    for (const map of Object.values(byParticipant)) if (protocolsWithText(map).length > 0) return false;
  }
  return true;
}

const pad = (n) => String(n).padStart(2, '0');

// A stored instant as local DD.MM.YYYY HH:MM.
export function localStamp(iso) {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return '';
  return `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${d.getFullYear()} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

// Supervision token: Base64 of the UTF-8 bytes of a compact JSON record.
export const SUPERVISION_FORMAT = 'kovrel_case_supervision';
export const TOKEN_UNREADABLE = 'Не удалось распознать токен супервизии. Убедитесь, что скопировали его полностью.';
export const TOKEN_WRONG_FORMAT = 'Неверный формат токена супервизии';
const CONTEXT_LIMIT = 12000;

export function supervisionRecord({ caseId, title, contextText, now = new Date() }) {
  const t = String(title ?? '').trim();
  return {
    format: SUPERVISION_FORMAT,
    version: 1,
    exported_at: now.toISOString(),
    case_id: caseId,
    title: t === '' ? 'Анонимный случай' : t,
    context_text: String(contextText ?? '').slice(0, CONTEXT_LIMIT),
  };
}

export function encodeSupervisionToken(record) {
  const bytes = new TextEncoder().encode(JSON.stringify(record));
  let binary = '';
  for (let i = 0; i < bytes.length; i += 32768) binary += String.fromCharCode(...bytes.subarray(i, i + 32768));
  return btoa(binary);
}

// The context is built as for a commercial case, whatever the organisation,
// so that no external-signals block goes into the token.
export async function buildSupervisionToken(caseId, title, buildContext) {
  const contextText = await buildContext(caseId, { commercial: true });
  return encodeSupervisionToken(supervisionRecord({ caseId, title, contextText }));
}

export function parseSupervisionToken(text) {
  let value;
  try {
    const binary = atob(String(text ?? '').trim());
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    value = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    throw new Error(TOKEN_UNREADABLE);
  }
  if (!value || typeof value !== 'object' || Array.isArray(value) || value.format !== SUPERVISION_FORMAT) {
    throw new Error(TOKEN_WRONG_FORMAT);
  }
  return value;
}

// The document context of the case's AI panel: the case context and the
// sanitised notes.
export function copilotContext(caseContext, notesSanitized) {
  const base = String(caseContext ?? '');
  if (String(notesSanitized ?? '').trim() === '') return base;
  return `${base}\n\nДоп. заметки: ${notesSanitized}`;
}

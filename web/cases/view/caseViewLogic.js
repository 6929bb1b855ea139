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

// The document context of the case's AI panel: the case context and the
// sanitised notes.
export function copilotContext(caseContext, notesSanitized) {
  const base = String(caseContext ?? '');
  if (String(notesSanitized ?? '').trim() === '') return base;
  return `${base}\n\nДоп. заметки: ${notesSanitized}`;
}

// The token is Base64 of plain JSON: anyone who has it can read it, so its
// window says so instead of calling it protected.
export const TOKEN_WINDOW_TEXT = [
  'Скопируйте этот обезличенный токен и передайте его коллеге или супервизору. Это не шифр: его содержимое (Base64 JSON) может прочитать любой, у кого он есть. Участники названы в нём маркерами, без ФИО и контактов.',
  'Copy this anonymized token and share it with a colleague or supervisor. It is not a cipher: anyone who has it can read its content (Base64 JSON). Participants are named by markers, without names or contacts.',
];

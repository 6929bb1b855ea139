// Stored AI results of expert protocols (ExpertResult) and the functions
// that read, label and store them.
import { currentEdition } from '../../edition.js';

const protocol = (id, ru, intl, sentAs) => Object.freeze({ id, ru, intl, sentAs });

export const EXPERT_PROTOCOLS = Object.freeze([
  protocol('child_profile', 'Характеристика', 'Profile', 'audit'),
  protocol('conclusion', '025/у', 'Psychological Report', 'conclusion'),
  protocol('fba', 'ФАП', 'FBA', 'fba'),
  protocol('bip', 'BIP', 'BIP', 'bip'),
  protocol('mdr', 'ППк', 'MDR', 'mdr'),
  protocol('audit', 'Аудит', 'Audit', 'audit'),
  protocol('program_audit', 'Анализ профилактической программы', 'Program Audit', 'audit'),
]);

const BY_ID = Object.freeze(Object.fromEntries(EXPERT_PROTOCOLS.map((p) => [p.id, p])));
const known = (id) => (Object.hasOwn(BY_ID, id) ? BY_ID[id] : null);
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const trimmed = (v) => String(v ?? '').trim();

export function expertProtocolLabel(id) {
  const p = known(id);
  if (!p) return String(id ?? '');
  return currentEdition() === 'ru' ? p.ru : p.intl;
}

export function requestExpertProtocol(id) {
  return known(id)?.sentAs ?? id;
}

export function toExpertResult(reply) {
  let text = trimmed(reply?.raw_text);
  if (text === '' && isObject(reply?.segments)) {
    text = Object.values(reply.segments)
      .map(trimmed)
      .filter((s) => s !== '')
      .join('\n\n');
  }
  if (text === '') text = trimmed(reply?.reply);
  const result = { text };
  if (reply?.segments !== undefined) result.segments = reply.segments;
  if (reply?.structured !== undefined) result.structured = reply.structured;
  result.saved_at = new Date().toISOString();
  return result;
}

export function expertResultText(result) {
  const text = trimmed(result?.text);
  if (text !== '') return text;
  if (isObject(result?.segments)) {
    return Object.entries(result.segments)
      .map(([k, v]) => `${k}: ${trimmed(v)}`)
      .join('\n');
  }
  return '';
}

const hasContent = (r) => isObject(r) && (trimmed(r.text) !== '' || r.segments != null);

export function participantExpert(artifacts, aliasId) {
  const map = artifacts?.expert_by_participant?.[aliasId];
  return isObject(map) ? map : {};
}

export function setParticipantExpert(artifacts, aliasId, protocolId, result) {
  const byParticipant = isObject(artifacts?.expert_by_participant) ? artifacts.expert_by_participant : {};
  return {
    ...(artifacts ?? {}),
    expert_by_participant: { ...byParticipant, [aliasId]: { ...participantExpert(artifacts, aliasId), [protocolId]: result } },
  };
}

// Whole-case results under their protocol id, then participants' results
// under "participant:<alias>:<protocol>", each with text or segments.
export function collectExpertResults(artifacts) {
  const out = {};
  if (isObject(artifacts?.expert)) {
    for (const [id, r] of Object.entries(artifacts.expert)) if (hasContent(r)) out[id] = r;
  }
  if (isObject(artifacts?.expert_by_participant)) {
    for (const [alias, map] of Object.entries(artifacts.expert_by_participant)) {
      if (!isObject(map)) continue;
      for (const [id, r] of Object.entries(map)) if (hasContent(r)) out[`participant:${alias}:${id}`] = r;
    }
  }
  return out;
}

const lookup = (markers, key) => (markers instanceof Map ? markers.get(key) : markers?.[key]);

export function caseExpertiseSection(results, markers) {
  const blocks = [];
  for (const [key, r] of Object.entries(results ?? {})) {
    const text = expertResultText(r);
    if (text === '') continue;
    let heading = key;
    if (key.startsWith('participant:')) {
      const rest = key.slice('participant:'.length);
      const colon = rest.indexOf(':');
      const alias = colon < 0 ? rest : rest.slice(0, colon);
      const proto = colon < 0 ? '' : rest.slice(colon + 1);
      heading = `${lookup(markers, alias) ?? alias} · ${proto}`;
    }
    blocks.push(`### ${heading}\n${text}`);
  }
  return blocks.length === 0 ? '' : `--- ЭКСПЕРТИЗА ПО ДЕЛУ ---\n${blocks.join('\n\n')}`;
}

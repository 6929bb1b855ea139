// The plain-text context that every AI request about a case carries. It is
// built from pseudonymised material only and, as a last step, the whole text
// goes through the sanitizer with the case's marker map (and the names of the
// participants' own cards), so typed free text cannot carry a real name, a
// phone number or an e-mail address to the remote service. Demographic and
// contact data (registry profiles, website leads) never enter it.
import * as api from '../api.js';
import { loadCaseArtifacts } from '../artifactsStore.js';
import { listPersonCards } from '../caseRecords.js';
import { caseKindLabel } from '../model/caseKinds.js';
import { firstParticipantMarker, markerFor, storedAliasMarkerMap, withNameParts } from '../model/roles.js';
import { pseudonymise } from '../../privacy/sanitize.js';
import { registryPersonMarker } from '../../privacy/markers.js';
import { profileIsCommercial } from '../../privacy/knownPeople.js';
import { contactsIn } from '../../privacy/people.js';
import { withLeadNames } from './leadContext.js';
import { caseExpertiseSection, collectExpertResults, expertProtocolLabel, expertResultText } from './expertResults.js';
import { localDateOf } from '../../localDate.js';

export const CONTEXT_LIMIT = 12000;
export const DIGEST_LIMIT = 4000;

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const cut = (s, n) => text(s).slice(0, n);
const blank = (v) => text(v).trim() === '';
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function roleNo(value) {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : 1;
}

function aliasRowsOf(rows) {
  return (rows ?? []).map((r) => ({ alias_id: r.alias_id, role: r.role, role_no: roleNo(r.role_no), real_name: text(r.real_name).trim() }));
}

// The case's stored aliases with real names; fails when the read fails.
async function readAliases(caseId) {
  if (blank(caseId)) return [];
  return aliasRowsOf(await api.listCaseAliasesLocal(caseId));
}

const commercialOf = (options) => (typeof options?.commercial === 'boolean' ? options.commercial : profileIsCommercial());

// A registry case's person is its first participant: the student of a
// school, the client of a centre. Its contact person has no role number.
export function registryNames(artifacts, commercial) {
  const names = new Map();
  const profile = isObject(artifacts?.registry_profile) ? artifacts.registry_profile : null;
  const full = text(profile?.full_name).trim();
  if (full !== '') names.set(full, registryPersonMarker(commercial === true));
  for (const contact of contactsIn(profile?.contact_person).names) if (!names.has(contact)) names.set(contact, '[Контакт]');
  return names;
}

const outgoingNames = (aliases, artifacts, commercial) => withNameParts(new Map([...registryNames(artifacts, commercial), ...storedAliasMarkerMap(aliases)]));

// The map from each participant's real name (and each part of it) to its
// marker, for texts that leave the machine; a registry case's person and
// contact person included. Rejects when the names cannot be read, so no
// caller sends a text it could not pseudonymise.
export async function caseMarkerMap(caseId, options = {}) {
  const [aliases, artifacts] = await Promise.all([readAliases(caseId), blank(caseId) ? {} : loadCaseArtifacts(caseId)]);
  return outgoingNames(aliases, artifacts, commercialOf(options));
}

// The marker a registry card's person goes by, or null for a case without one.
function registryPersonCode(artifacts, commercial) {
  const profile = isObject(artifacts?.registry_profile) ? artifacts.registry_profile : null;
  return profile && !blank(profile.full_name) ? registryPersonMarker(commercial === true) : null;
}

// How a case is coded in the journals: the marker of its first participant
// as its code (a registry card, which has no participant rows, by its
// person's marker) and the marker map its texts are coded with, the card's
// person and contact person included. Rejects when the names cannot be read.
export async function caseCoding(caseId, options = {}) {
  const [aliases, artifacts] = await Promise.all([readAliases(caseId), blank(caseId) ? {} : loadCaseArtifacts(caseId)]);
  const commercial = commercialOf(options);
  return {
    marker: firstParticipantMarker(aliases) ?? registryPersonCode(artifacts, commercial),
    names: outgoingNames(aliases, artifacts, commercial),
  };
}

// A typed text of a case as it may leave the machine.
export async function outgoingCaseText(caseId, value, options = {}) {
  return pseudonymise(value, await caseMarkerMap(caseId, options));
}

const normalise = (s) => text(s).trim().toLowerCase().replace(/\s+/g, ' ');

export function matchParticipantCard(realName, cards) {
  const name = normalise(realName);
  if (name.length < 2) return null;
  const list = cards ?? [];
  const exact = list.find((c) => normalise(c.title) === name);
  if (exact) return exact;
  const near = list.filter((c) => {
    const t = normalise(c.title);
    return t.includes(name) || (t !== '' && name.includes(t));
  });
  return near.length === 1 ? near[0] : null;
}

const pick = (a, ...keys) => keys.map((k) => a?.[k]).find((v) => v !== undefined);

// aliases: {alias_id|aliasId, role, real_name|realName, role_no|roleNo}, in order.
export async function buildParticipantLinks(aliases) {
  const cards = await listPersonCards();
  const counts = new Map();
  const links = [];
  for (const a of aliases ?? []) {
    const name = text(pick(a, 'real_name', 'realName')).trim();
    if (name === '') continue;
    const running = (counts.get(a.role) ?? 0) + 1;
    counts.set(a.role, running);
    const own = Number(pick(a, 'role_no', 'roleNo'));
    const link = { alias_id: pick(a, 'alias_id', 'aliasId'), role: a.role, role_no: Number.isFinite(own) && own > 0 ? own : running };
    const card = matchParticipantCard(name, cards);
    if (card) link.card_case_id = card.case_id;
    links.push(link);
  }
  return links;
}

function storedLinks(artifacts) {
  return Array.isArray(artifacts?.participant_links) ? artifacts.participant_links : [];
}

// options.aliases: the case's aliases when the caller has read them already.
export async function resolveParticipantLinks(caseId, artifacts, options = {}) {
  const stored = storedLinks(artifacts);
  if (stored.some((l) => !blank(l?.card_case_id))) return stored;
  try {
    const [aliases, cards] = await Promise.all([options.aliases ? Promise.resolve(options.aliases) : readAliases(caseId), listPersonCards()]);
    if (aliases.length === 0) return stored;
    return aliases.map((a) => {
      const link = { alias_id: a.alias_id, role: a.role, role_no: roleNo(a.role_no) };
      const card = matchParticipantCard(a.real_name, cards);
      if (card) link.card_case_id = card.case_id;
      return link;
    });
  } catch {
    return stored;
  }
}

// The name under which a participant's own card knows the person.
function cardPersonName(artifacts) {
  const full = text(artifacts?.registry_profile?.full_name).trim();
  return full !== '' ? full : text(artifacts?.situation_title).trim();
}

// `clean` pseudonymises a text before it is cut (see cleanArtifacts).
function summaryLines(summary, clean) {
  if (!isObject(summary)) return [];
  return [
    ['Выводы: ', summary.conclusions, 1200],
    ['Динамика: ', summary.dynamics, 800],
    ['Рекомендации: ', summary.recommendations, 1200],
  ]
    .filter(([, v]) => !blank(v))
    .map(([head, v, n]) => head + cut(clean(text(v).trim()), n));
}

// Digests of the participants' own cards. Each card's text is pseudonymised
// with the given names plus the card's own person name, shown as the
// participant's marker.
export async function participantCardsDigest(links, { names = new Map() } = {}) {
  const blocks = [];
  for (const link of links ?? []) {
    if (blank(link?.card_case_id)) continue;
    const marker = markerFor(link.role, roleNo(link.role_no));
    let card;
    try {
      card = await loadCaseArtifacts(link.card_case_id);
    } catch {
      continue;
    }
    const person = cardPersonName(card);
    const cardNames = person === '' ? names : new Map([...names, ...withNameParts(new Map([[person, marker]]))]);
    // Pseudonymised before they are cut: a cut inside a name would leave a
    // part of it that no longer reads as the name.
    const clean = (t) => pseudonymise(t, cardNames);
    const parts = [];
    if (isObject(card.expert)) {
      for (const [id, r] of Object.entries(card.expert)) {
        const t = expertResultText(r);
        if (t !== '') parts.push(`${expertProtocolLabel(id)}:\n${cut(clean(t), 2500)}`);
      }
    }
    const lines = summaryLines(card.consultation_case_summary, clean);
    if (lines.length > 0) parts.push(`Сводка карточки:\n${lines.join('\n')}`);
    if (parts.length === 0) continue;
    blocks.push(pseudonymise(`### ${marker}\n${parts.join('\n\n')}`, cardNames));
  }
  if (blocks.length === 0) return '';
  return `--- ЭКСПЕРТИЗЫ И СВОДКИ ИЗ ИНДИВИДУАЛЬНЫХ КАРТОЧЕК УЧАСТНИКОВ ---\nИспользуй как готовый материал; не выдумывай новые заключения по участникам.\n${blocks.join('\n\n')}`;
}

// The back end's digest of the case row, pseudonymised with the given names.
export async function caseAiContext(caseId, { names = new Map() } = {}) {
  if (blank(caseId)) return '';
  let row;
  try {
    row = await api.getCaseAiContext(caseId);
  } catch {
    return '';
  }
  if (!row) return '';
  const lines = [
    text(row.notes_sanitized).trim(),
    blank(row.y_level) ? '' : `Уровень Y: ${row.y_level}`,
    blank(row.x_stage) ? '' : `Этап X: ${row.x_stage}`,
    blank(row.topic_tags) ? '' : `Темы: ${row.topic_tags}`,
  ].filter((l) => l !== '');
  return cut(pseudonymise(lines.join('\n'), names), DIGEST_LIMIT);
}

export function externalSignalsSection(artifacts) {
  const links = Array.isArray(artifacts?.external_links) ? artifacts.external_links : [];
  if (links.length === 0) return '';
  const blocks = links.map((l) => {
    const lines = [];
    if (l?.app != null) lines.push(l?.scope != null ? `${text(l.app)} (${text(l.scope)})` : text(l.app));
    if (l?.snapshot?.topic_text != null) lines.push(`Тема: ${text(l.snapshot.topic_text)}`);
    if (l?.snapshot?.notes_local != null) lines.push(cut(l.snapshot.notes_local, 1500));
    return lines.join('\n');
  });
  return `--- ВНЕШНИЕ СИГНАЛЫ (Mirtavo / Ruvo) ---\n${blocks.join('\n\n')}`;
}

// A registry case is titled with the person's full name: the AI sees the
// person's marker instead, the class and age after it.
function titleForAi(a, commercial) {
  const profile = isObject(a.registry_profile) ? a.registry_profile : null;
  if (!profile || blank(profile.full_name)) return a.situation_title;
  const full = text(profile.full_name).trim();
  const marker = registryPersonMarker(commercial === true);
  const title = text(a.situation_title).trim();
  if (title.startsWith(marker)) return title;
  return title.startsWith(full) ? `${marker}${title.slice(full.length)}` : marker;
}

export function caseHeaderSection(artifacts, commercial) {
  const a = artifacts ?? {};
  const lines = [];
  const title = titleForAi(a, commercial);
  if (!blank(title)) lines.push(`Кейс: ${title}`);
  if (!blank(a.situation_kind)) lines.push(`Тип: ${caseKindLabel(a.situation_kind, commercial === true)}`);
  if (!blank(a.situation_notes_append)) lines.push(`Доп. контекст:\n${cut(text(a.situation_notes_append).trim(), 2000)}`);
  if (!blank(a.situation_synthesis?.text)) lines.push(`Синтез по ситуации:\n${cut(text(a.situation_synthesis.text).trim(), 2000)}`);
  return lines.join('\n');
}

// Free texts are pseudonymised before they are cut, so a cut cannot leave
// a fragment of a phone number too short to be recognised.
function cleanArtifacts(a, names, commercial) {
  const clean = (v) => (typeof v === 'string' ? pseudonymise(v, names) : v);
  return {
    ...a,
    situation_title: clean(titleForAi(a, commercial)),
    situation_notes_append: clean(a.situation_notes_append),
    situation_synthesis: isObject(a.situation_synthesis) ? { ...a.situation_synthesis, text: clean(a.situation_synthesis.text) } : a.situation_synthesis,
    external_links: Array.isArray(a.external_links)
      ? a.external_links.map((l) =>
          isObject(l?.snapshot)
            ? { ...l, snapshot: { ...l.snapshot, topic_text: clean(l.snapshot.topic_text), notes_local: clean(l.snapshot.notes_local) } }
            : l,
        )
      : a.external_links,
  };
}

export async function buildCaseContext(caseId, options = {}) {
  if (blank(caseId)) return '';
  const commercial = options?.commercial === true;
  try {
    const [digest, artifacts, aliases] = await Promise.all([caseAiContext(caseId), loadCaseArtifacts(caseId), readAliases(caseId)]);
    // A case made from a website lead is titled with the lead's name.
    const names = withLeadNames(outgoingNames(aliases, artifacts, commercial), artifacts?.ruvo_lead);
    const markers = new Map(aliases.map((a) => [a.alias_id, markerFor(a.role, a.role_no)]));
    const links = await resolveParticipantLinks(caseId, artifacts, { aliases });
    const cards = await participantCardsDigest(links, { names });
    const a = cleanArtifacts(artifacts, names, commercial);
    const sections = [
      caseHeaderSection(a, commercial),
      markers.size > 0 ? `Участники дела: ${[...markers.values()].join(', ')}` : '',
      digest,
      commercial ? '' : externalSignalsSection(a),
      cards,
      caseExpertiseSection(collectExpertResults(a), markers),
    ];
    const joined = sections
      .map((s) => text(s).trim())
      .filter((s) => s !== '')
      .join('\n\n');
    return cut(pseudonymise(joined, names), CONTEXT_LIMIT);
  } catch {
    return caseAiContext(caseId);
  }
}

export function appendDictated(current, dictated) {
  const add = text(dictated).trim();
  if (add === '') return current;
  const base = text(current).trim();
  return base === '' ? add : `${base} ${add}`;
}

// The local date of a stored time stamp, or of now when it cannot be read.
export function isoDay(time) {
  return localDateOf(time == null || time instanceof Date || typeof time === 'number' ? time : String(time));
}

export function datedStem(stem, time) {
  return `${stem}_${isoDay(time)}`;
}

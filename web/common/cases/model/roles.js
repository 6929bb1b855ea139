// Participant roles, their numbering within a case, the alias markers that
// stand for real names in every text that leaves the local records, and the
// two small helpers (random ids, the commercial flag) that the case screens
// share.
import { randomUuid } from '../../ids.js';

import { ROLE_LABELS, markerFor, roleEntry } from '../../privacy/markers.js';

export { ROLE_LABELS, markerFor };

const SCHOOL_ROLES = Object.freeze(['student', 'parent', 'teacher', 'other']);
const COMMERCIAL_ROLES = Object.freeze(['client', 'partner', 'parent', 'other']);

export const PII_TYPE_LABELS = Object.freeze({
  Name: 'Имя',
  Email: 'Email',
  Phone: 'Телефон',
  Document: 'Документ',
  Organization: 'Организация',
  Address: 'Адрес',
});

export function isCommercial(config) {
  return config?.org_type === 'commercial';
}

export function participantRoleLabel(role, commercial) {
  const entry = roleEntry(role);
  if (!entry) return String(role ?? '');
  return commercial ? entry.commercial : entry.school;
}

export function participantRoles(commercial) {
  return [...(commercial ? COMMERCIAL_ROLES : SCHOOL_ROLES)];
}

// The role a participant added by hand starts with.
export function defaultParticipantRole(commercial) {
  return commercial ? 'client' : 'student';
}

export function newId() {
  return randomUuid();
}

export function newParticipant(role, realName = '') {
  return { aliasId: newId(), role, realName };
}

// Walks the participants in list order, numbering the named ones per role.
// Calls visit(participant, trimmedName, roleNo) for each named participant.
function walkNamed(participants, visit) {
  const counts = new Map();
  for (const p of participants ?? []) {
    const name = String(p?.realName ?? '').trim();
    if (name === '') continue;
    const n = (counts.get(p.role) ?? 0) + 1;
    counts.set(p.role, n);
    visit(p, name, n);
  }
}

// Map from trimmed real name to its marker; a later participant with the same
// name replaces the earlier one's marker.
export function aliasMarkerMap(participants) {
  const map = new Map();
  walkNamed(participants, (p, name, n) => map.set(name, markerFor(p.role, n)));
  return map;
}

// The alias rows that db_insert_case stores; numbers agree with aliasMarkerMap.
export function aliasRows(participants) {
  const rows = [];
  walkNamed(participants, (p, name, n) => rows.push({ alias_id: p.aliasId, role: p.role, role_no: n, real_name: name }));
  return rows;
}

// The marker the participant at position index will get, or the placeholder
// text while its name is blank.
export function markerPreview(participants, index) {
  const list = participants ?? [];
  const me = list[index];
  if (!me || String(me.realName ?? '').trim() === '') return 'после ввода имени';
  let n = 0;
  for (let i = 0; i <= index; i += 1) {
    const p = list[i];
    if (p.role === me.role && String(p.realName ?? '').trim() !== '') n += 1;
  }
  return markerFor(me.role, n);
}

// Marker map of stored aliases ({role, role_no, real_name}), as the case view
// and every outgoing text of a stored case use it.
export function storedAliasMarkerMap(aliases) {
  const map = new Map();
  for (const a of aliases ?? []) {
    const name = String(a?.real_name ?? '').trim();
    if (name !== '') map.set(name, markerFor(a.role, a.role_no));
  }
  return map;
}

// The marker that codes a case as a whole (its anonymous code in the
// journals): the marker of its first stored participant, "[Ученик №1]";
// null for a case without participants. Never a name.
export function firstParticipantMarker(aliases) {
  const first = (aliases ?? []).find((a) => String(a?.role ?? '').trim() !== '');
  if (!first) return null;
  const n = Number(first.role_no ?? first.roleNo);
  return markerFor(first.role, Number.isFinite(n) && n > 0 ? n : 1);
}

// For texts that leave the machine: the marker map plus each word of three
// letters or more of a real name ("Анна" of "Соколова Анна"), so a first name
// or a surname alone is replaced too. A word shared by two participants'
// names stands for neither and becomes "[Участник]". Full names still win
// (the sanitizer tries longer names first).
export function withNameParts(names) {
  const out = new Map(names);
  const parts = new Map();
  for (const [name, marker] of names) {
    for (const word of name.split(/\s+/)) {
      if (word.length < 3 || names.has(word)) continue;
      const seen = parts.get(word);
      parts.set(word, seen === undefined || seen === marker ? marker : '[Участник]');
    }
  }
  for (const [word, marker] of parts) out.set(word, marker);
  return out;
}

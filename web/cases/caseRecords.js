// Case records through the back end: the lists built from the case
// summaries and each case's artifacts, case creation that never leaves a
// half-made case, and the registry subjects.
import * as api from './api.js';
import { loadCaseArtifacts, mergeCaseArtifacts } from './artifactsStore.js';
import { artifactsText, mergeArtifacts } from './model/artifacts.js';
import { defaultCaseKind } from './model/caseKinds.js';
import { initialPassportDraft, taxonomyPassportJson } from './model/passport.js';
import { normalizeRegistryProfile, registryCardTitle, registrySubjectTitle, isRegistrySubject } from './model/registry.js';
import { newId } from './model/roles.js';
import { errorText } from '../common/invoke.js';

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const nonBlank = (v) => text(v).trim() !== '';

export function listCaseSummaries() {
  return api.listCaseSummaries();
}

function roleNo(value) {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : 1;
}

export async function listCaseParticipants(caseId) {
  if (!nonBlank(caseId)) return [];
  const rows = await api.listCaseParticipants(caseId);
  return (rows ?? []).map((r) => ({ alias_id: r.alias_id, role: r.role, role_no: roleNo(r.role_no) }));
}

// Any failure reads as no aliases.
export async function listCaseAliases(caseId) {
  if (!nonBlank(caseId)) return [];
  try {
    const rows = await api.listCaseAliasesLocal(caseId);
    return (rows ?? []).map((r) => ({ alias_id: r.alias_id, role: r.role, role_no: roleNo(r.role_no), real_name: text(r.real_name).trim() }));
  } catch {
    return [];
  }
}

// The case summaries, and the artifacts of those that `needs` picks, read one
// case after another (others get an empty object: their summary says all).
async function summariesWithArtifacts(needs = () => true) {
  const summaries = (await api.listCaseSummaries()) ?? [];
  const out = [];
  for (const summary of summaries) {
    out.push({ summary, artifacts: needs(summary) ? await loadCaseArtifacts(summary.case_id) : {} });
  }
  return out;
}

const isRegistrySummary = (s) => s.record_kind === 'registry_subject';
const kindOf = (a, s) => text(nonBlank(a.situation_kind) ? a.situation_kind : s.situation_kind);

// The summaries carry each case's record kind, title and kind, so the
// situation list is one command however many cases the profile holds.
export async function listSituationCases() {
  return ((await api.listCaseSummaries()) ?? [])
    .filter((summary) => summary.record_kind === 'situation')
    .map((summary) => ({ ...summary, situation_kind: text(summary.situation_kind) }));
}

// Only registry subjects need their artifacts read (for the profile); a lite
// card's title and kind are in its summary.
export async function listParticipantCards() {
  const cards = [];
  for (const { summary, artifacts } of await summariesWithArtifacts(isRegistrySummary)) {
    if (summary.record_kind === 'situation') continue;
    const base = { case_id: summary.case_id, created_at: summary.created_at, situation_kind: kindOf(artifacts, summary) };
    if (isRegistrySubject(artifacts)) {
      const profile = normalizeRegistryProfile(artifacts.registry_profile);
      const title = [profile.full_name, artifacts.situation_title, summary.situation_title].find(nonBlank) ?? 'Без имени';
      cards.push({ ...base, title, kind: 'registry', profile });
    } else {
      const title = [artifacts.situation_title, summary.situation_title].find(nonBlank) ?? 'Без названия';
      cards.push({ ...base, title, kind: 'lite' });
    }
  }
  return cards;
}

// One command gives every registry subject with the members of its stored
// profile that the list, the suggestions and the import's duplicate test
// read, so the registry opens at once however many people and cases the
// profile holds; withNotes gives the whole profiles (the spreadsheet
// export). A card to be edited is read whole with loadRegistryProfile, so an
// edit keeps every field.
export async function listRegistrySubjects({ withNotes = false } = {}) {
  const entries = (await api.listRegistrySubjects({ withNotes })) ?? [];
  return entries.map(withNotes ? subjectFromSummary : subjectFromListRow);
}

function subjectFromSummary({ registry_profile: stored, ...summary }) {
  const profile = normalizeRegistryProfile(stored);
  return { ...summary, situation_title: stored != null ? registrySubjectTitle(profile) : summary.situation_title, profile };
}

// [case_id, created_at, updated_at, title, full_name, age_years, grade_class, phone]
function subjectFromListRow([case_id, created_at, updated_at, title, full_name, age_years, grade_class, phone]) {
  const profile = normalizeRegistryProfile(title === null ? { full_name, age_years, grade_class, phone } : null);
  return { case_id, created_at, updated_at, situation_title: title === null ? registrySubjectTitle(profile) : title, profile };
}

export async function loadRegistryProfile(caseId) {
  const artifacts = await loadCaseArtifacts(caseId);
  return isRegistrySubject(artifacts) ? normalizeRegistryProfile(artifacts.registry_profile) : null;
}

// Inserts a case and writes its first artifacts. When anything after the
// insert fails (building the artifacts, the first merge), the new case is
// deleted again, so no empty case is left behind and a retry does not make a
// second one; the original error is passed on.
// artifacts: the first patch, or an async function that gives it.
export async function createCase({ caseId = newId(), passportJson = taxonomyPassportJson(initialPassportDraft()), notesSanitized = '', aliases = [], artifacts }) {
  await api.insertCase({ caseId, taxonomyPassportJson: passportJson, notesSanitized, aliases });
  try {
    const patch = typeof artifacts === 'function' ? await artifacts(caseId) : artifacts;
    await mergeCaseArtifacts(caseId, patch ?? {});
  } catch (err) {
    try {
      await api.deleteCase(caseId);
    } catch (cleanup) {
      const e = new Error(`${errorText(err)} (${errorText(cleanup)})`);
      e.cause = err;
      throw e;
    }
    throw err;
  }
  return caseId;
}

// The person's case and its first artifacts (what merging the patch into a
// new case's empty artifacts gives) are stored by one command in one
// transaction: a failure stores nothing, and an import of thousands costs
// one write each.
export async function createRegistrySubject(profile, commercial) {
  const fullName = text(profile?.full_name).trim();
  if (fullName === '') throw new Error('Укажите ФИО — без этого запись не попадёт в реестр.');
  const stored = { ...profile, full_name: fullName };
  const caseId = newId();
  const artifacts = mergeArtifacts({}, {
    record_kind: 'registry_subject',
    situation_title: registryCardTitle(stored),
    situation_kind: defaultCaseKind(commercial),
    registry_profile: stored,
  });
  await api.insertCase({
    caseId,
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [],
    caseArtifactsJson: artifactsText(artifacts),
  });
  return caseId;
}

export async function updateRegistrySubject(caseId, profile) {
  const fullName = text(profile?.full_name).trim();
  if (fullName === '') throw new Error('ФИО обязательно.');
  const stored = { ...profile, full_name: fullName };
  await mergeCaseArtifacts(caseId, { record_kind: 'registry_subject', situation_title: registryCardTitle(stored), registry_profile: stored });
}

export function deleteCase(caseId) {
  return api.deleteCase(caseId).then(() => undefined);
}

// The loaded list's names (trimmed, lower case) with their trimmed phones,
// made once per import instead of once per imported row.
function phonesByName(existing) {
  const byName = new Map();
  for (const row of existing ?? []) {
    if (!row?.profile) continue;
    const key = text(row.profile.full_name).trim().toLowerCase();
    if (!byName.has(key)) byName.set(key, []);
    byName.get(key).push(text(row.profile.phone).trim());
  }
  return byName;
}

function isDuplicate(profile, name, byName) {
  const phone = text(profile.phone).trim();
  return (byName.get(name.toLowerCase()) ?? []).some((other) => phone === '' || other === '' || phone === other);
}

export async function importRegistryProfiles({ profiles, existing, commercial }) {
  let created = 0;
  let skipped = 0;
  const byName = phonesByName(existing);
  for (const profile of profiles ?? []) {
    const name = text(profile?.full_name).trim();
    if (name === '') continue;
    if (isDuplicate(profile, name, byName)) {
      skipped += 1;
      continue;
    }
    await createRegistrySubject(profile, commercial);
    created += 1;
  }
  return { created, skipped, updated: 0 };
}

// Case records through the back end: the lists built from the case
// summaries and each case's artifacts, case creation that never leaves a
// half-made case, and the registry subjects.
import * as api from './api.js';
import { loadCaseArtifacts, mergeCaseArtifacts } from './artifactsStore.js';
import { artifactsText, mergeArtifacts } from './model/artifacts.js';
import { defaultCaseKind } from './model/caseKinds.js';
import { duplicateReason, hasNamesake, registryNameIndex } from './model/registryDuplicates.js';
import { initialPassportDraft, taxonomyPassportJson } from './model/passport.js';
import { normalizeRegistryProfile, registryCardTitle, registrySubjectTitle, isRegistrySubject } from './model/registry.js';
import { newId } from './model/roles.js';
import { uuidRun } from '../ids.js';
import { errorText } from '../invoke.js';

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

const isRegistrySummary = (s) => s.record_kind === 'registry_subject';

// The summaries carry each case's record kind, title and kind, so the
// situation list is one command however many cases the profile holds.
export async function listSituationCases() {
  return ((await api.listCaseSummaries()) ?? [])
    .filter((summary) => summary.record_kind === 'situation')
    .map((summary) => (typeof summary.situation_kind === 'string' ? summary : { ...summary, situation_kind: text(summary.situation_kind) }));
}

// Every case that is not a situation, as a participant card: a registry
// subject with its whole stored profile, a lite card titled from its summary.
// Two commands however many people the profile holds.
export async function listParticipantCards() {
  const [summaries, subjects] = await Promise.all([api.listCaseSummaries(), api.listRegistrySubjects({ withNotes: true })]);
  const stored = new Map((subjects ?? []).map((entry) => [entry.case_id, entry.registry_profile]));
  const cards = [];
  for (const summary of summaries ?? []) {
    if (summary.record_kind === 'situation') continue;
    const base = { case_id: summary.case_id, created_at: summary.created_at, situation_kind: text(summary.situation_kind) };
    if (isRegistrySummary(summary)) {
      const profile = normalizeRegistryProfile(stored.get(summary.case_id));
      const title = [profile.full_name, summary.situation_title].find(nonBlank) ?? 'Без имени';
      cards.push({ ...base, title, kind: 'registry', profile });
    } else {
      const title = nonBlank(summary.situation_title) ? summary.situation_title : 'Без названия';
      cards.push({ ...base, title, kind: 'lite' });
    }
  }
  return cards;
}

// The cards participants are matched against, titled as listParticipantCards
// titles them, from one narrow read (no artifacts): {case_id, title, kind}.
export async function listPersonCards() {
  const rows = (await api.listPersonCards()) ?? [];
  return rows
    .filter((row) => row.record_kind !== 'situation')
    .map((row) => {
      const registry = row.record_kind === 'registry_subject';
      const name = typeof row.full_name === 'string' ? row.full_name.trim() : '';
      const title = [registry ? name : '', row.situation_title].find(nonBlank) ?? (registry ? 'Без имени' : 'Без названия');
      return { case_id: row.case_id, title, kind: registry ? 'registry' : 'lite' };
    });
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

// Inserts a case with its first artifacts (what merging the patch into a new
// case's empty artifacts gives) by one command in one transaction: a failure
// stores nothing, so no empty case is left behind and a retry makes no second
// one. The patch is built first (a failure there sends no command).
// artifacts: the first patch, or an async function of the case id that gives it.
export async function createCase({
  caseId = newId(),
  passportJson = taxonomyPassportJson(initialPassportDraft()),
  notesSanitized = '',
  aliases = [],
  artifacts,
}) {
  const patch = typeof artifacts === 'function' ? await artifacts(caseId) : artifacts;
  await api.insertCase({
    caseId,
    taxonomyPassportJson: passportJson,
    notesSanitized,
    aliases,
    caseArtifactsJson: artifactsText(mergeArtifacts({}, patch ?? {})),
  });
  return caseId;
}

// A registry subject's first artifacts: what merging its record into a new
// case's empty artifacts gives.
function registrySubjectArtifacts(profile, commercial) {
  const stored = { ...profile, full_name: text(profile?.full_name).trim() };
  return artifactsText(
    mergeArtifacts(
      {},
      {
        record_kind: 'registry_subject',
        situation_title: registryCardTitle(stored),
        situation_kind: defaultCaseKind(commercial),
        registry_profile: stored,
      },
    ),
  );
}

// The person's case and its first artifacts are stored by one command in one
// transaction: a failure stores nothing.
export async function createRegistrySubject(profile, commercial) {
  const fullName = text(profile?.full_name).trim();
  if (fullName === '') throw new Error('Укажите ФИО — без этого запись не попадёт в реестр.');
  const caseId = newId();
  await api.insertCase({
    caseId,
    taxonomyPassportJson: taxonomyPassportJson(initialPassportDraft()),
    notesSanitized: '',
    aliases: [],
    caseArtifactsJson: registrySubjectArtifacts(profile, commercial),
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

// An import batch holds at most this many people (the back end's
// kMaxRegistryBatch), and stops growing past this many bytes of artifacts
// as UTF-8 (a single larger person goes alone), so a batch's message stays
// under a megabyte. Each batch is one commit, and the commits are most of
// what an import costs beyond its inserts; each also holds the database for
// its while (some 50 ms for a full batch).
export const IMPORT_BATCH_PEOPLE = 1000;
const IMPORT_BATCH_BYTES = 900 * 1024;

// The UTF-8 length of a text, or a little more (a surrogate pair counts 6).
function utf8Bytes(text) {
  let n = text.length;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c > 0x7f) n += c > 0x7ff ? 2 : 1;
  }
  return n;
}

// The people to create go to the back end in batches, in file order, each
// batch's ids one run (uuidRun), each batch stored in one transaction. A person
// who cannot be stored leaves nothing, those before stay, and the import
// ends there: {created, error} says how many were stored and the failure's
// text (null when every person was), whether the back end stopped a batch
// or a command failed as a whole.
async function storeRegistryBatches(people, commercial) {
  const passport = taxonomyPassportJson(initialPassportDraft());
  let created = 0;
  let batch = [];
  let ids = [];
  let bytes = 0;
  // One batch at a time is with the back end; the next one is built meanwhile.
  let sent = null;
  const send = () => {
    const subjects = batch;
    batch = [];
    bytes = 0;
    sent = api.insertRegistrySubjects({ taxonomyPassportJson: passport, subjects }).then(
      (answer) => ({ stored: Number(answer?.created ?? 0), error: answer?.error ? String(answer.error) : null }),
      (err) => ({ stored: 0, error: errorText(err) }),
    );
  };
  // The failure of the batch sent last (null when it was stored whole).
  const settle = async () => {
    if (sent === null) return null;
    const { stored, error } = await sent;
    sent = null;
    created += stored;
    return error;
  };
  try {
    for (const profile of people) {
      const artifacts = registrySubjectArtifacts(profile, commercial);
      const size = utf8Bytes(artifacts);
      if (batch.length >= IMPORT_BATCH_PEOPLE || (batch.length > 0 && bytes + size > IMPORT_BATCH_BYTES)) {
        const error = await settle();
        if (error) return { created, error };
        send();
      }
      if (batch.length === 0) ids = uuidRun(IMPORT_BATCH_PEOPLE);
      batch.push({ case_id: ids[batch.length], case_artifacts_json: artifacts });
      bytes += size;
    }
    let error = await settle();
    if (!error && batch.length > 0) {
      send();
      error = await settle();
    }
    return { created, error };
  } catch (err) {
    // The batch still with the back end comes first in the file.
    const earlier = await settle();
    return { created, error: earlier ?? errorText(err) };
  }
}

// The profiles the duplicate test compares with: the registry as stored
// now, read from the back end (never a list the page holds, which a failed
// reload leaves without the people an earlier run stored), each read whole
// (the list carries no birth dates) when a name of the file is in it, in one
// more read.
async function duplicateIndex(profiles) {
  const rows = await listRegistrySubjects();
  const listed = registryNameIndex(rows.map((row) => row?.profile));
  if (!(profiles ?? []).some((p) => hasNamesake(p, listed))) return listed;
  const whole = new Map((await listRegistrySubjects({ withNotes: true })).map((row) => [row.case_id, row.profile]));
  return registryNameIndex(rows.map((row) => whole.get(row?.case_id) ?? row?.profile));
}

// profiles in file order; lines: the file line of each (for the skipped
// rows' list). A profile is a duplicate of a person stored before the run
// (so the same file imported again after a stopped run skips those it
// stored); people of the same file never make one another duplicates.
// skippedRows: {line, full_name, reason} of every duplicate, reason one of
// DUPLICATE_REASONS. error: the text of the failure that ended the import
// after `created` people were stored (null when none did); a failure before
// anything is stored (reading the registry to compare with) rejects.
export async function importRegistryProfiles({ profiles, lines = [], commercial }) {
  const byName = await duplicateIndex(profiles);
  const people = [];
  const skippedRows = [];
  (profiles ?? []).forEach((profile, i) => {
    const name = text(profile?.full_name).trim();
    if (name === '') return;
    const reason = duplicateReason(profile, byName);
    if (reason) skippedRows.push({ line: lines[i] ?? null, full_name: name, reason });
    else people.push(profile);
  });
  const { created, error } = await storeRegistryBatches(people, commercial);
  return { created, skipped: skippedRows.length, updated: 0, skippedRows, error };
}

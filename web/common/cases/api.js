// The back-end commands of case work, one function each, with their argument
// shapes. Everything the case screens ask of the back end goes through here.
import { invoke } from '../invoke.js';

export const CASE_COMMANDS = Object.freeze({
  insertCase: 'db_insert_case',
  insertRegistrySubjects: 'db_insert_registry_subjects',
  deleteCase: 'db_delete_case',
  listCaseSummaries: 'db_list_case_summaries',
  listRegistrySubjects: 'db_list_registry_subjects',
  listPersonCards: 'db_list_person_cards',
  listCaseParticipants: 'db_list_case_participants',
  listCaseAliasesLocal: 'db_list_case_aliases_local',
  getCaseArtifacts: 'db_get_case_artifacts',
  updateCaseArtifacts: 'db_update_case_artifacts',
  getCaseAiContext: 'db_get_case_ai_context',
  listSessionRecords: 'db_list_session_records',
  addSessionRecord: 'db_add_session_record',
  listIprs: 'db_list_iprs',
});

// A read of a case asked for again while the same read is under way gets
// that read's answer (the case view and its copilot's context read the same
// artifacts and participants at the same moment). A write of what a read
// holds ends the sharing first, so a read asked for after a write is a read
// of its own, issued after the write.
const underWay = new Map();

function sharedRead(kind, caseId, read) {
  const key = `${kind}\u0000${String(caseId ?? '').trim()}`;
  const found = underWay.get(key);
  if (found) return found;
  const answer = read();
  underWay.set(key, answer);
  const done = () => {
    if (underWay.get(key) === answer) underWay.delete(key);
  };
  answer.then(done, done);
  return answer;
}

function written(kinds, caseId) {
  for (const kind of kinds) underWay.delete(`${kind}\u0000${String(caseId ?? '').trim()}`);
}

const ARTIFACTS = 'artifacts';
const ALIASES = 'aliases';

// aliases: AliasInput rows {alias_id, role, role_no, real_name}.
// caseArtifactsJson (optional): the first artifacts text, stored with the
// case in one transaction.
export function insertCase({ caseId, taxonomyPassportJson, notesSanitized, aliases, caseArtifactsJson }) {
  const args = { caseId, taxonomyPassportJson, notesSanitized, aliases };
  if (caseArtifactsJson !== undefined) args.caseArtifactsJson = caseArtifactsJson;
  written([ARTIFACTS, ALIASES], caseId);
  return invoke(CASE_COMMANDS.insertCase, args);
}

// subjects: {case_id, case_artifacts_json} in order, at most 1000. Answers
// {created, error}: error is the text of the subject that stopped the batch
// (those before it are stored), or null.
export function insertRegistrySubjects({ taxonomyPassportJson, subjects }) {
  return invoke(CASE_COMMANDS.insertRegistrySubjects, { taxonomyPassportJson, subjects });
}

export function deleteCase(caseId) {
  written([ARTIFACTS, ALIASES], caseId);
  return invoke(CASE_COMMANDS.deleteCase, { caseId });
}

export function listCaseSummaries() {
  return invoke(CASE_COMMANDS.listCaseSummaries, {});
}

// The registry subjects. The list form gives one array per subject (fields
// in REGISTRY_LIST_ROW order; title only when no registry_profile is
// stored, the profile members as stored or null); withNotes gives each
// case's summary object with its whole stored registry_profile.
export const REGISTRY_LIST_ROW = Object.freeze(['case_id', 'created_at', 'updated_at', 'situation_title', 'full_name', 'age_years', 'grade_class', 'phone']);

export function listRegistrySubjects({ withNotes = false } = {}) {
  return invoke(CASE_COMMANDS.listRegistrySubjects, withNotes ? { withNotes: true } : {});
}

// The person cards (cases whose record kind is not "situation"), for
// matching participants: {case_id, situation_title, situation_kind,
// record_kind, created_at, full_name} with full_name the stored registry
// profile's (any JSON value; null when absent).
export function listPersonCards() {
  return invoke(CASE_COMMANDS.listPersonCards, {});
}

export function listCaseParticipants(caseId) {
  return invoke(CASE_COMMANDS.listCaseParticipants, { caseId });
}

// The rows are shared by the reads that ask at once: callers copy what they keep.
export function listCaseAliasesLocal(caseId) {
  return sharedRead(ALIASES, caseId, () => invoke(CASE_COMMANDS.listCaseAliasesLocal, { caseId }));
}

// The stored artifacts JSON text ("{}" until first written).
export function getCaseArtifactsText(caseId) {
  return sharedRead(ARTIFACTS, caseId, () => invoke(CASE_COMMANDS.getCaseArtifacts, { caseId }));
}

// Replaces the stored artifacts text whole. Screens never call this directly:
// every write goes through the per-case queue of artifactsStore.js.
export function writeCaseArtifactsText(caseId, caseArtifactsJson) {
  written([ARTIFACTS], caseId);
  return invoke(CASE_COMMANDS.updateCaseArtifacts, { caseId, payload: { case_artifacts_json: caseArtifactsJson } });
}

// {notes_sanitized, y_level, x_stage, topic_tags} or null.
export function getCaseAiContext(caseId) {
  return invoke(CASE_COMMANDS.getCaseAiContext, { caseId });
}

export function listSessionRecords(caseId) {
  return invoke(CASE_COMMANDS.listSessionRecords, { caseId });
}

export function addSessionRecord({ recordId, caseId, contentJson, isInitial }) {
  return invoke(CASE_COMMANDS.addSessionRecord, { recordId, caseId, contentJson, isInitial: isInitial === true });
}

export function listIprs(caseId) {
  return invoke(CASE_COMMANDS.listIprs, { caseId });
}

// The keys under which the screens read case data (useCommand). A write of a
// case's records invalidates the key of what it changed, and every screen
// reading under it reads again.
export const sessionRecordsKey = (caseId, ...parts) => ['sessionRecords', caseId, ...parts];
export const caseArtifactsKey = (caseId, ...parts) => ['caseArtifacts', caseId, ...parts];
export const caseParticipantsKey = (caseId) => ['caseParticipants', caseId];
export const caseContextKey = (caseId, ...parts) => ['caseContext', caseId, ...parts];
export const casePlansKey = (caseId, ...parts) => ['casePlans', caseId, ...parts];
export const caseAliasesKey = (caseId, ...parts) => ['caseAliases', caseId, ...parts];
export const caseExpertiseKey = (caseId, commercial) => ['caseExpertise', caseId, commercial];
export const consultationSummaryKey = (caseId, ...parts) => ['consultationSummary', caseId, ...parts];
export const consultationVisitsKey = (caseId, ...parts) => ['consultationVisits', caseId, ...parts];
export const receptionContextKey = (caseId, recordCount) => ['receptionContext', caseId, recordCount];
export const participantCardsKey = () => ['participantCards'];
export const situationCasesKey = (activeCaseId) => ['situationCases', activeCaseId ?? null];

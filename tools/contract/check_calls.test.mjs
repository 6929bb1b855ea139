// The contract check against deliberate slips planted in the page's own
// sources, one for each way the page names a command, and for each way its
// table of error texts can part from the back end's.
//
//   KOVREL_COMMANDS_JSON=commands.json node --test tools/contract/check_calls.test.mjs
//
// (commands.json is what `kovrel-invoke --list-commands` prints; CTest makes
// it.) A slip is planted by replacing a snippet that stands exactly once in
// the page, wherever its file has moved to; a snippet that no longer stands
// there fails its row, so the table is kept in step with the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { checkPage } from './check_calls.mjs';
import { checkErrorTexts } from './error_texts.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const webDir = path.join(root, 'web');
const contract = JSON.parse(fs.readFileSync(process.env.KOVREL_COMMANDS_JSON ?? path.join(root, 'build/tests/commands.json'), 'utf8'));
const rows = contract.commands;

function pageSources(dir = webDir, out = {}) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) {
      if (!['node_modules', 'testing'].includes(e.name)) pageSources(p, out);
    } else if (/\.jsx?$/.test(e.name) && !/\.test\.jsx?$/.test(e.name)) out[p] = fs.readFileSync(p, 'utf8');
  }
  return out;
}

const sources = pageSources();

function planted(find, replace) {
  const where = Object.keys(sources).filter((f) => sources[f].split(find).length === 2);
  assert.equal(where.length, 1, `the snippet ${JSON.stringify(find)} stands once in the page (found in ${where.length} files)`);
  return { ...sources, [where[0]]: sources[where[0]].replace(find, replace) };
}

// [what, snippet, slip, the problem it must cause]
const SLIPS = [
  [
    'a table member naming no command (a call(…) wrapper)',
    "deleteSlot: 'db_delete_calendar_slot'",
    "deleteSlot: 'db_delete_calendar_slots'",
    /CALENDAR_COMMANDS\.deleteSlot names db_delete_calendar_slots, which the dispatcher does not have/,
  ],
  [
    'a table member that does not exist',
    'call(CALENDAR_COMMANDS.deleteSlot,',
    'call(CALENDAR_COMMANDS.deleteSlots,',
    /CALENDAR_COMMANDS\.deleteSlots is no member of its table/,
  ],
  [
    'an argument key of a call(…) wrapper',
    'call(CALENDAR_COMMANDS.deleteSlot, { slotId })',
    'call(CALENDAR_COMMANDS.deleteSlot, { slot_id: slotId })',
    /db_delete_calendar_slot: there is no argument key slot_id/,
  ],
  [
    'a required key left out',
    'invoke(CASE_COMMANDS.getCaseArtifacts, { caseId })',
    'invoke(CASE_COMMANDS.getCaseArtifacts, {})',
    /db_get_case_artifacts: argument caseId is required but left out/,
  ],
  [
    'the kind of a value',
    'invoke(CONSULTATION_COMMANDS.addWorkLogEntry, { entryId, caseId, actionKind, minutes, note })',
    'invoke(CONSULTATION_COMMANDS.addWorkLogEntry, { entryId, caseId, actionKind, minutes: `${minutes}`, note })',
    /db_add_work_log_entry: argument minutes must be int, not a text/,
  ],
  [
    'an insert argument of a recordCommands table',
    "programYear: 'program_year'",
    "programYr: 'program_year'",
    /db_add_organization_program: there is no argument key programYr[\s\S]*db_add_organization_program: argument programYear is required but left out/,
  ],
  ["a recordCommands table's id argument", "idArg: 'sessionId'", "idArg: 'session'", /db_update_group_session: there is no argument key session/],
  [
    "a recordCommands table's payload key (a record field)",
    "'prevention_work_types_json',\n    'session_tags_json',",
    "'prevention_work_types',\n    'session_tags_json',",
    /db_update_group_session: argument payload has no field prevention_work_types\b/,
  ],
  [
    "a wrapper's argument key (write(cmd, args))",
    "write('db_save_org_profile', { payload: a.orgDraft })",
    "write('db_save_org_profile', { profile: a.orgDraft })",
    /db_save_org_profile: there is no argument key profile/,
  ],
  [
    'a name in a list mapped to calls',
    "'db_get_org_profile', 'db_get_specialist_profile']",
    "'db_get_org_profiles', 'db_get_specialist_profile']",
    /the page calls db_get_org_profiles, which the dispatcher does not have/,
  ],
  [
    'an argument key through deps.invoke',
    "deps.invoke('save_docx', { targetPath: path,",
    "deps.invoke('save_docx', { path,",
    /save_docx: there is no argument key path[\s\S]*save_docx: argument targetPath is required but left out/,
  ],
  [
    "a record field's kind, written key by key",
    "(KEPT_WHEN_MISSING.includes(field) ? null : '')",
    "(field === 'case_id' ? null : '')",
    /db_update_work_entry: argument payload\.minutes_actual must be int, not a text/,
  ],
];

test('the page as it stands matches the dispatcher', () => {
  assert.deepEqual(checkPage(rows, webDir, { files: sources, root }).problems, []);
});

for (const [what, find, replace, expected] of SLIPS) {
  test(`a slip is caught: ${what}`, () => {
    const { problems } = checkPage(rows, webDir, { files: planted(find, replace), root });
    assert.match(problems.join('\n'), expected);
  });
}

// The table of error texts against the back end's, and the page's sources
// against the table.
const { ERROR_TEXTS } = await import('../../web/common/errorTexts.js');
const withoutEntry = (key) => Object.fromEntries(Object.entries(ERROR_TEXTS).filter(([k]) => k !== key));
const TEXT_SLIPS = [
  [
    'a text typed again in a page file',
    ERROR_TEXTS,
    () => planted("errorMentions(t, 'database_locked')", "t.includes('DB is locked')"),
    /caseListLogic\.js:\d+: writes the back end's error text "DB is locked"/,
  ],
  [
    'a reworded text',
    { ...ERROR_TEXTS, database_locked: { text: 'database is locked' } },
    () => sources,
    /database_locked is "database is locked", the back end answers "DB is locked"/,
  ],
  [
    'a back-end refusal the page has no entry for',
    withoutEntry('wrong_recovery_key'),
    () => sources,
    /error text wrong_recovery_key \("wrong_recovery_key"\) has no entry/,
  ],
  [
    'a refusal without its sentence',
    { ...ERROR_TEXTS, target_in_app_data: { text: 'target_in_app_data' } },
    () => sources,
    /the refusal target_in_app_data has no sentence/,
  ],
  [
    'an entry the back end does not have',
    { ...ERROR_TEXTS, disk_full: { text: 'disk_full', ru: 'Диск полон.', en: 'The disk is full.' } },
    () => sources,
    /disk_full is no error text of the back end/,
  ],
];

test("the page's error texts as they stand match the back end's", () => {
  assert.deepEqual(checkErrorTexts(contract.error_texts, ERROR_TEXTS, sources, { root }), []);
});

for (const [what, table, files, expected] of TEXT_SLIPS) {
  test(`a slip is caught: ${what}`, () => {
    assert.match(checkErrorTexts(contract.error_texts, table, files(), { root }).join('\n'), expected);
  });
}

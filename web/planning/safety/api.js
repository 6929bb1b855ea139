// The organisation-programme commands of the safe-environment screen.
import { newRecordId, recordCommands } from '../prevention/records.js';

const commands = recordCommands({
  list: 'db_list_organization_programs',
  add: 'db_add_organization_program',
  update: 'db_update_organization_program',
  idArg: 'programId',
  idKey: 'program_id',
  insertArgs: { programId: 'program_id', title: 'title', programYear: 'program_year', scope: 'scope', notes: 'notes' },
  payloadKeys: [
    'title',
    'program_year',
    'scope',
    'notes',
    'plan_text',
    'report_text',
    'audience_json',
    'prevention_link',
    'prevention_work_types_json',
    'artifacts_json',
  ],
  followUpKeys: ['plan_text', 'report_text', 'audience_json', 'prevention_link', 'prevention_work_types_json'],
});

export const newOrganizationProgramId = () => newRecordId('op-');
export const listOrganizationPrograms = commands.list;
export const updateOrganizationProgram = commands.update;
export const addOrganizationProgram = commands.add;

// The key of the programmes' list (useCommand).
export const organizationProgramsKey = () => ['organizationPrograms'];

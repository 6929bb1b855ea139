// The group-session commands of the group work screen.
import { newRecordId, recordCommands } from '../prevention/records.js';

const commands = recordCommands({
  list: 'db_list_group_sessions',
  add: 'db_add_group_session',
  update: 'db_update_group_session',
  idArg: 'sessionId',
  idKey: 'session_id',
  insertArgs: {
    sessionId: 'session_id',
    title: 'title',
    sessionDate: 'session_date',
    durationMinutes: 'duration_minutes',
    theme: 'theme',
    notes: 'notes',
  },
  payloadKeys: [
    'title',
    'session_date',
    'duration_minutes',
    'theme',
    'notes',
    'plan_text',
    'report_text',
    'audience_json',
    'prevention_link',
    'prevention_work_types_json',
    'session_tags_json',
    'artifacts_json',
  ],
  followUpKeys: ['plan_text', 'report_text', 'audience_json', 'prevention_link', 'prevention_work_types_json', 'session_tags_json'],
});

export const newGroupSessionId = () => newRecordId('gs-');
export const listGroupSessions = commands.list;
export const updateGroupSession = commands.update;
// The insert, then the texts the insert does not take; a failing follow-up
// rejects with `stored` set: the session stands with its base fields.
export const addGroupSession = (values, call) => commands.add({ ...values, duration_minutes: Number(values.duration_minutes) }, call);

// The key of the group sessions' list (useCommand).
export const groupSessionsKey = () => ['groupSessions'];

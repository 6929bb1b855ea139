// Loads every person of the open profile into the outgoing guard once after
// unlock, and keeps the list current: each command that writes a name (a new
// case, artifacts, a plan, a visit record, a request) and each list of
// website leads read adds the people it carries.
import { invoke, onCommandDone } from '../invoke.js';
import { addKnownPeople, markPeopleFailed, markPeopleLoading, resetKnownPeople, setKnownPeople } from './guard.js';
import { peopleOfAliases, peopleOfCaseArtifacts, peopleOfLeads, peopleOfPlans, peopleOfSessionRecords } from './people.js';

const LEAD_LIMIT = 200;
// Cases read at a time: the back end answers one command at a time anyway,
// and a few in flight keep the bridge busy without queueing thousands.
const CASES_AT_ONCE = 4;

let commercial = false;
let stopListening = null;

// Everything the profile's records name, read through existing commands.
export async function readProfilePeople(call = invoke) {
  const config = await call('terminal_get_config', {}).catch(() => null);
  const isCommercial = config?.org_type === 'commercial';
  const summaries = await call('db_list_case_summaries', {});
  const ids = (Array.isArray(summaries) ? summaries : []).map((s) => s?.case_id ?? s?.id).filter((id) => typeof id === 'string' && id !== '');
  const ofCase = async (caseId) => {
    const aliases = await call('db_list_case_aliases_local', { caseId });
    const artifacts = await call('db_get_case_artifacts', { caseId });
    const plans = await call('db_list_iprs', { caseId });
    const records = await call('db_list_session_records', { caseId });
    return [...peopleOfAliases(aliases), ...peopleOfCaseArtifacts(artifacts, isCommercial), ...peopleOfPlans(plans), ...peopleOfSessionRecords(records)];
  };
  const perCase = [];
  let next = 0;
  const worker = async () => {
    while (next < ids.length) {
      const i = next;
      next += 1;
      perCase[i] = await ofCase(ids[i]);
    }
  };
  await Promise.all(Array.from({ length: Math.min(CASES_AT_ONCE, ids.length) }, worker));
  // The website inbox may be switched off; its leads are then none.
  const leads = await call('inbox_list_leads', { centerId: null, limit: LEAD_LIMIT }).catch(() => []);
  return { commercial: isCommercial, people: [...perCase.flat(), ...peopleOfLeads(Array.isArray(leads) ? leads : [])] };
}

// The people a finished command wrote or read, from its arguments and answer.
export function peopleOfCommand(cmd, args, result, isCommercial = commercial) {
  const a = args ?? {};
  switch (cmd) {
    case 'db_insert_case':
      return [...peopleOfAliases(a.aliases), ...peopleOfCaseArtifacts(a.caseArtifactsJson, isCommercial)];
    case 'db_update_case_artifacts':
      return peopleOfCaseArtifacts(a.payload?.case_artifacts_json, isCommercial);
    case 'db_create_ipr':
    case 'db_update_ipr':
      return peopleOfPlans([a.payload ?? {}]);
    case 'db_add_session_record':
      return peopleOfSessionRecords([{ content_json: a.contentJson }]);
    case 'inbox_list_leads':
      return peopleOfLeads(Array.isArray(result) ? result : []);
    default:
      return [];
  }
}

// Starts the guard for the profile just unlocked; resolves when the names
// are loaded (the guard refuses requests when they cannot be).
export function startKnownPeople(call = invoke) {
  stopKnownPeople();
  stopListening = onCommandDone((cmd, args, result) => {
    const more = peopleOfCommand(cmd, args, result);
    if (more.length > 0) addKnownPeople(more);
  });
  const loading = readProfilePeople(call).then(
    ({ commercial: c, people }) => {
      commercial = c;
      setKnownPeople(people);
    },
    (err) => markPeopleFailed(err),
  );
  markPeopleLoading(loading);
  return loading;
}

// Whether the open profile is a commercial centre's (as read at unlock).
export function profileIsCommercial() {
  return commercial;
}

export function stopKnownPeople() {
  if (stopListening) stopListening();
  stopListening = null;
  resetKnownPeople();
}

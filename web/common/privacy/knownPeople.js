// Loads every person of the open profile into the outgoing guard once after
// unlock, and keeps the list current: each command that writes a name (a new
// case, artifacts, a plan, a visit record, a request) and each list of
// website leads read adds the people it carries.
import { invoke, onCommandDone } from '../invoke.js';
import { addKnownPeople, markPeopleFailed, markPeopleLoading, resetKnownPeople, setKnownPeople } from './guard.js';
import { peopleOfAliases, peopleOfCaseArtifacts, peopleOfCaseSources, peopleOfLeads, peopleOfPlans, peopleOfSessionRecords } from './people.js';

const LEAD_LIMIT = 200;
// Cases read at a time (the most the back end gives in one page).
export const PEOPLE_PAGE = 200;

let commercial = false;
let stopListening = null;

function pageFault(what) {
  return new Error(`the list of people could not be read: ${what}`);
}

// Every case's people, a page of cases at a time in case id order. A page
// that is not what paging promises (not a list, a case seen before, a
// cursor that is not the page's last case, an empty page with more to
// come) fails the whole load: a list with a case left out must never pass
// for the complete one.
async function readCasePeople(call, isCommercial) {
  const people = [];
  const seen = new Set();
  let after = null;
  for (;;) {
    const args = after === null ? { limit: PEOPLE_PAGE } : { afterCaseId: after, limit: PEOPLE_PAGE };
    const page = await call('db_list_people_sources', args);
    const cases = page?.cases;
    const next = page?.next_after_case_id;
    if (!Array.isArray(cases) || (next !== null && typeof next !== 'string')) throw pageFault('a page of cases is malformed');
    for (const source of cases) {
      const id = source?.case_id;
      if (typeof id !== 'string' || seen.has(id)) throw pageFault('a case is missing its id or came twice');
      if (![source.aliases, source.iprs, source.session_records].every(Array.isArray)) throw pageFault(`case ${id} is malformed`);
      seen.add(id);
      people.push(...peopleOfCaseSources(source, isCommercial));
    }
    if (next === null) return people;
    if (cases.length === 0 || next !== cases[cases.length - 1].case_id) throw pageFault('the pages do not follow on');
    after = next;
  }
}

// Everything the profile's records name: the cases page by page, then the
// website leads.
export async function readProfilePeople(call = invoke) {
  const config = await call('terminal_get_config', {}).catch(() => null);
  const isCommercial = config?.org_type === 'commercial';
  const ofCases = await readCasePeople(call, isCommercial);
  // The website inbox may be switched off; its leads are then none.
  const leads = await call('inbox_list_leads', { centerId: null, limit: LEAD_LIMIT }).catch(() => []);
  return { commercial: isCommercial, people: [...ofCases, ...peopleOfLeads(Array.isArray(leads) ? leads : [])] };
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

// The road by which the outgoing guard learnt a profile's people before
// db_list_people_sources: the case list, then four commands for each case,
// four cases in flight. Kept as the reference the paged road is checked
// against (web/common/privacy/knownPeople.test.js) and measured against
// (bench/page/known_people_bench.mjs); the person readers are the page's own.
import { peopleOfAliases, peopleOfCaseArtifacts, peopleOfPlans, peopleOfSessionRecords } from '../../web/common/privacy/people.js';

const CASES_AT_ONCE = 4;

// The people of every case, in the case list's order.
export async function perCaseProfilePeople(call, isCommercial) {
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
  return perCase.flat();
}

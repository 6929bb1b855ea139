// A profile's case records answered as the back end answers them, for the
// page's unit tests: both the per-case commands and the paged
// db_list_people_sources (in case id order, at most 200 a page, the last
// case's id as the cursor), from one fixture
//   {caseId: {aliases, artifacts, iprs, records}}
// (alias rows, the artifacts text, plan artifacts texts, visit record texts).
// `more` adds or replaces answers: {command: (args) => answer}.
export function profileRecordsBackend(cases, more = {}) {
  const ids = Object.keys(cases).sort();
  const of = (caseId) => {
    const c = cases[caseId];
    if (!c) throw new Error('case not found');
    return c;
  };
  const answers = {
    db_list_case_summaries: () => ids.map((case_id) => ({ case_id })),
    db_list_case_aliases_local: ({ caseId }) => of(caseId).aliases ?? [],
    db_get_case_artifacts: ({ caseId }) => of(caseId).artifacts ?? '{}',
    db_list_iprs: ({ caseId }) => (of(caseId).iprs ?? []).map((artifacts_json) => ({ artifacts_json })),
    db_list_session_records: ({ caseId }) => (of(caseId).records ?? []).map((content_json) => ({ content_json })),
    db_list_people_sources: ({ afterCaseId = null, limit = 200 }) => {
      if (!(limit >= 1 && limit <= 200)) throw new Error('limit must be between 1 and 200');
      const rest = afterCaseId === null ? ids : ids.filter((id) => id > afterCaseId);
      const page = rest.slice(0, limit).map((case_id) => {
        const c = cases[case_id];
        return {
          case_id,
          aliases: (c.aliases ?? []).map(({ role, role_no, real_name }) => ({ role, role_no, real_name })),
          case_artifacts_json: c.artifacts ?? '{}',
          iprs: (c.iprs ?? []).map((artifacts_json) => ({ artifacts_json })),
          session_records: (c.records ?? []).map((content_json) => ({ content_json })),
        };
      });
      return { cases: page, next_after_case_id: rest.length > limit ? page[page.length - 1].case_id : null };
    },
    ...more,
  };
  return async (cmd, args) => {
    if (!answers[cmd]) throw new Error(`unknown command ${cmd}`);
    return answers[cmd](args ?? {});
  };
}

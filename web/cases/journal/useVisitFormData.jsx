// What the visit form reads: the case's visits (reported to the host after
// each read), the case's artifacts, its AI context with the names it masks,
// and the website request matched to the case's contact person.
import { useEffect, useRef } from 'react';
import { recordStatus } from '../../common/commandData.js';
import { useCommand, useCommandList } from '../../common/useCommand.jsx';
import { loadCaseArtifacts } from '../../common/cases/artifactsStore.js';
import { listInboxLeads, listWorkLogEntries } from '../../common/cases/consultation/api.js';
import { consultationVisits } from './journal.js';
import { matchLead } from './visitForm.js';
import { caseAiContext, caseMarkerMap } from '../../common/cases/context/caseContext.js';
import { consultationVisitsKey } from '../../common/cases/api.js';

// The list before any read of a case: never reported to the host.
const NO_VISITS = [];
const NO_CONTEXT = { names: new Map(), context: '' };

export function useCaseVisits(caseId, onEntriesChange) {
  const query = useCommandList(consultationVisitsKey(caseId), async () => consultationVisits(await listWorkLogEntries(caseId)), {
    idOf: (v) => v.entry_id,
    initialData: NO_VISITS,
  });
  // Another case's visits are not shown while its own are read: the data
  // hook shows a key's own answer only.
  const { items } = query;
  const report = useRef(onEntriesChange);
  report.current = onEntriesChange;
  useEffect(() => {
    if (items !== NO_VISITS) report.current?.(items);
  }, [items]);
  // The visit form stands on this read: no input before it has answered.
  const gate = { status: recordStatus(query), error: query.error, retry: query.reload };
  return { visits: items, loading: query.isLoading, reload: query.reload, gate };
}

export function useCaseArtifacts(caseId, visitCount, expertRefreshKey) {
  const query = useCommand(
    consultationVisitsKey(caseId, 'artifacts', visitCount, expertRefreshKey ?? null),
    async () => (await loadCaseArtifacts(caseId)) ?? {},
    {
      initialData: {},
    },
  );
  return query.data;
}

export function useCaseContext(caseId) {
  const query = useCommand(
    consultationVisitsKey(caseId, 'context'),
    async () => {
      const names = await caseMarkerMap(caseId).catch(() => new Map());
      return { names, context: await caseAiContext(caseId, { names }) };
    },
    { initialData: NO_CONTEXT },
  );
  return query.data;
}

export function useMatchedLead(caseId, contactPerson) {
  const query = useCommand(consultationVisitsKey(caseId, 'lead', contactPerson), () =>
    listInboxLeads(null).then(
      (leads) => matchLead(leads, contactPerson),
      (err) => {
        console.error('Failed to find matched lead:', err);
        throw err;
      },
    ),
  );
  return query.data;
}

// Which case was made from which website lead: a local cache
// ("terminal.ruvo_lead_case_map_v1", lead id → case id) in front of the
// cases' own lead marks (the `ruvo_lead` key of their artifacts).
export const LEAD_CASE_MAP_KEY = 'terminal.ruvo_lead_case_map_v1';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const trimmed = (v) => (typeof v === 'string' ? v.trim() : '');
const storageOf = (storage) => storage ?? globalThis.localStorage ?? null;

// Only entries whose case id is a non-blank text.
export function cleanLeadCaseMap(value) {
  const out = {};
  if (!isObject(value)) return out;
  for (const [leadId, caseId] of Object.entries(value)) {
    const c = trimmed(caseId);
    if (c !== '') out[leadId] = c;
  }
  return out;
}

export function readLeadCaseMap(storage) {
  try {
    const raw = storageOf(storage)?.getItem(LEAD_CASE_MAP_KEY);
    return raw == null ? {} : cleanLeadCaseMap(JSON.parse(raw));
  } catch {
    return {};
  }
}

// A failing write is ignored: the cases are then found again by their marks.
export function writeLeadCaseMap(map, storage) {
  try {
    storageOf(storage)?.setItem(LEAD_CASE_MAP_KEY, JSON.stringify(map));
  } catch {
    // storage full or switched off
  }
}

export function rememberLeadCase(leadId, caseId, storage) {
  const l = String(leadId ?? '').trim();
  const c = String(caseId ?? '').trim();
  if (l === '' || c === '') return;
  writeLeadCaseMap({ ...readLeadCaseMap(storage), [l]: c }, storage);
}

// The map without entries whose case no longer exists, so a deleted case is
// never opened and its lead is offered for a new card again.
export function pruneLeadCaseMap(map, existingCaseIds) {
  const existing = new Set([...(existingCaseIds ?? [])].map((id) => String(id ?? '').trim()));
  return Object.fromEntries(Object.entries(cleanLeadCaseMap(map)).filter(([, caseId]) => existing.has(caseId)));
}

const sameMap = (a, b) => {
  const ka = Object.keys(a);
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k]);
};

const caseIdOf = (summary) => String(summary?.case_id ?? '').trim();

// Finds the cases of leads. listCases() gives the case summaries and
// loadArtifacts(caseId) a case's artifacts. The case list is read once to
// drop entries of deleted cases; artifacts are read only while a lead is
// still without a case, and only of cases no map entry points at and that
// are not in `scanned` (a Set the caller keeps between refreshes: a case read
// once is not read again; the page's own lead marks go into the map through
// rememberLeadCase). Gives {cases: lead id → case id for the asked ids, map}.
export async function findCasesForLeads(leadIds, { listCases, loadArtifacts, storage, scanned = new Set() } = {}) {
  const ids = [...new Set((leadIds ?? []).map((id) => String(id ?? '').trim()).filter((id) => id !== ''))];
  const stored = readLeadCaseMap(storage);
  let summaries;
  try {
    summaries = await listCases();
  } catch {
    // Without the case list nothing can be checked: the map stays as it is.
    return { cases: pick(stored, ids), map: stored };
  }
  const existing = (Array.isArray(summaries) ? summaries : []).map(caseIdOf).filter((id) => id !== '');
  const map = pruneLeadCaseMap(stored, existing);
  const wanted = new Set(ids.filter((id) => !Object.hasOwn(map, id)));
  if (wanted.size > 0) {
    const taken = new Set(Object.values(map));
    for (const caseId of existing) {
      if (wanted.size === 0) break;
      if (taken.has(caseId) || scanned.has(caseId)) continue;
      let artifacts;
      try {
        artifacts = await loadArtifacts(caseId);
      } catch {
        continue;
      }
      scanned.add(caseId);
      // Every mark found is kept, asked for or not: a case read once is not
      // read again, so its lead must be known when it is listed later.
      const leadId = trimmed(artifacts?.ruvo_lead?.lead_id);
      if (leadId !== '' && !Object.hasOwn(map, leadId)) {
        map[leadId] = caseId;
        wanted.delete(leadId);
        taken.add(caseId);
      }
    }
  }
  if (!sameMap(map, stored)) writeLeadCaseMap(map, storage);
  return { cases: pick(map, ids), map };
}

function pick(map, ids) {
  return Object.fromEntries(ids.filter((id) => Object.hasOwn(map, id)).map((id) => [id, map[id]]));
}

export function leadTitle(lead) {
  const name = String(lead?.name ?? '').trim();
  if (name !== '') return name;
  const contact = String(lead?.contact ?? '').trim();
  if (contact !== '') return contact.slice(0, 80);
  return `Заявка ${String(lead?.id ?? '').slice(0, 8)}`;
}

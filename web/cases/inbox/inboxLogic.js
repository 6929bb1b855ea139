// The inbox panel's decisions: status labels, the two lead lists, receipt
// times, and the making of a consultation card from a lead.
import { addSessionRecord, insertCase } from '../../common/cases/api.js';
import { hasIntakeContent, leadSnapshot, leadToDraft, sessionRecordId } from '../reception/intakeDraft.js';
import { setLeadStatus } from './api.js';
import { leadTitle, readLeadCaseMap } from '../reception/leadCases.js';
import { artifactsText, mergeArtifacts } from '../../common/cases/model/artifacts.js';
import { buildTaxonomyPassport, initialPassportDraft } from '../../common/cases/model/passport.js';
import { newId } from '../../common/cases/model/roles.js';
import { localTimeOfSeconds } from '../../common/localDate.js';

export const REFRESH_MS = 30_000;
// Polls between two full readings of the case list.
export const CASE_LIST_EVERY = 10;

export const LEAD_STATUSES = Object.freeze([
  { id: 'new', label: 'Новая' },
  { id: 'contacted', label: 'Связались' },
  { id: 'converted', label: 'Карточка есть' },
  { id: 'closed', label: 'Закрыта' },
]);

export function statusLabel(status) {
  return LEAD_STATUSES.find((s) => s.id === status)?.label ?? String(status ?? '');
}

// Leads with a card (in the map, or marked converted) and leads without one;
// a converted lead without a mapped case stands in both, closed ones in none.
export function splitLeads(leads, map) {
  const open = (Array.isArray(leads) ? leads : []).filter((l) => l?.status !== 'closed');
  const has = (l) => Object.hasOwn(map ?? {}, String(l.id));
  return {
    withCard: open.filter((l) => has(l) || l.status === 'converted'),
    withoutCard: open.filter((l) => !has(l)),
  };
}

// The leads the panel shows: its first page (read again by every refresh),
// then the leads it showed before and the earlier pages it went on to
// (`earlier`, in the list's order), each lead once, as the first page has
// it. When a full first page shares no lead with them, so many leads came
// since that the two would not meet, they are left out ({joined: false}),
// and the panel goes on from the first page again: no lead is ever skipped.
export function joinLeadPages(first, earlier, limit) {
  const f = Array.isArray(first) ? first : [];
  const e = Array.isArray(earlier) ? earlier : [];
  const ids = new Set(f.map((l) => l?.id));
  if (e.length > 0 && f.length >= limit && !e.some((l) => ids.has(l?.id))) return { leads: f, joined: false };
  return { leads: [...f, ...e.filter((l) => l && !ids.has(l.id))], joined: true };
}

// Whether a list may go on after a page of `count` leads asked `limit` at a time.
export const pageMayContinue = (count, limit) => count >= limit;

export function receiptTime(createdAt) {
  return localTimeOfSeconds(createdAt) ?? String(createdAt ?? '').slice(0, 16);
}

export function widgetAttribute(url) {
  return `data-lead-sink="${url}"`;
}

const defaultDeps = { insertCase, addSessionRecord, setLeadStatus, newId, now: () => new Date() };

// A new consultation case from a lead: the case with its artifacts and the
// lead mark (one command, so no case is left without them), the prefilled
// primary card, and the lead marked converted. A failing step stops the
// rest; the steps done stay done.
export async function createCaseFromLead(lead, commercial, deps = {}) {
  const d = { ...defaultDeps, ...deps };
  const title = leadTitle(lead);
  const caseId = d.newId();
  const passport = buildTaxonomyPassport(initialPassportDraft('Психолог', 'Individual'));
  const mark = { ...leadSnapshot(lead), applied_to_primary_at: d.now().toISOString() };
  const artifacts = {
    record_kind: 'consultation_lite',
    situation_title: title,
    situation_kind: commercial ? 'individual_therapy' : 'student_support',
    ruvo_lead: mark,
  };
  await d.insertCase({
    caseId,
    taxonomyPassportJson: JSON.stringify(passport),
    notesSanitized: '',
    aliases: [],
    caseArtifactsJson: artifactsText(mergeArtifacts({}, artifacts)),
  });
  const content = leadToDraft(lead, commercial);
  let primaryWritten = false;
  if (hasIntakeContent(content)) {
    await d.addSessionRecord({ recordId: sessionRecordId(), caseId, contentJson: JSON.stringify(content), isInitial: true });
    primaryWritten = true;
  }
  if (lead?.status !== 'converted') await d.setLeadStatus(lead.id, 'converted');
  return { caseId, title, mark, primaryWritten };
}

// The case list the panel's lead search reads. Listing every case reads
// every case's artifacts in the back end, so a poll reuses the list of an
// earlier one; only a fresh list (the first, every `every` polls, or when
// asked) may drop map entries of deleted cases: a reused list counts every
// mapped case as existing, so a case made after it was read is not forgotten.
export function caseListSource(list, { every = CASE_LIST_EVERY, storage } = {}) {
  let cached = null;
  let uses = 0;
  return async ({ fresh = false } = {}) => {
    if (fresh || cached === null || uses >= every) {
      const rows = await list();
      cached = Array.isArray(rows) ? rows : [];
      uses = 0;
      return cached;
    }
    uses += 1;
    const mapped = Object.values(readLeadCaseMap(storage)).map((id) => ({ case_id: id }));
    return [...cached, ...mapped];
  };
}

// The rules of the IPR screen apart from drawing: plan statuses, the title
// of a new plan, how a plan's stored columns become the screen's working
// copies and how those become the changes of a save. The artifacts object is
// written back whole on every save, so keys this screen does not know
// survive; the card lives in it under "contact_sed", the plan rows under
// "plan_segments".
import { parseSessionTags, serializeSessionTags } from '../../common/cases/taxonomy/sessionTags.js';
import { IPR_PLAN_HEADERS, readPlanTable, withPlanRows } from '../planrows/planTable.js';
import { parseAudience, serializeAudience } from '../prevention/audience.js';
import { CARD_KEY, cardOfArtifacts } from './iprCard.js';

export const IPR_STATUSES = Object.freeze(['draft', 'active', 'completed', 'archived']);

export const IPR_STATUS_LABELS = Object.freeze({
  draft: 'Черновик',
  active: 'В работе',
  completed: 'Завершён',
  archived: 'В архиве',
});

export const IPR_STATUS_OPTIONS = Object.freeze([
  Object.freeze({ value: 'draft', label: 'Draft' }),
  Object.freeze({ value: 'active', label: 'Active' }),
  Object.freeze({ value: 'completed', label: 'Completed' }),
  Object.freeze({ value: 'archived', label: 'Archived' }),
]);

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (typeof v === 'string' ? v : '');

// A plan's artifacts column as an object: empty for empty text, "{}" and
// text that is not a JSON object.
export function parseIprArtifacts(value) {
  const t = text(value).trim();
  if (t === '' || t === '{}') return {};
  try {
    const parsed = JSON.parse(t);
    return isObject(parsed) ? { ...parsed } : {};
  } catch {
    return {};
  }
}

const UPDATE_KEYS = ['title', 'description', 'status', 'plan_text', 'report_text', 'audience_json', 'session_tags_json'];

// The payload of an update: only the keys the changes give a value, and the
// artifacts object as its JSON text.
export function iprUpdatePayload(changes) {
  const payload = {};
  for (const key of UPDATE_KEYS) if (changes?.[key] != null) payload[key] = changes[key];
  if (changes?.artifacts != null) payload.artifacts_json = JSON.stringify(changes.artifacts);
  return payload;
}

// "IEP from 14 декабря": the day and the month's full name as the Russian
// locale writes them.
export function newPlanTitle(now = new Date()) {
  return `IEP from ${now.toLocaleDateString('ru-RU', { day: 'numeric', month: 'long' })}`;
}

// The columns whose change after a read makes the screen take its working
// copies from the plan again.
export function planContentKey(plan) {
  if (!plan) return '';
  return JSON.stringify([plan.id, plan.artifacts_json, plan.plan_text, plan.report_text, plan.audience_json, plan.session_tags_json]);
}

// The working copies of an opened plan (defaults without one).
export function planWorkingCopies(plan) {
  const artifacts = parseIprArtifacts(plan?.artifacts_json);
  const planText = text(plan?.plan_text);
  const segments = isObject(artifacts.plan_segments) ? artifacts.plan_segments : undefined;
  return {
    artifacts,
    planText,
    reportText: text(plan?.report_text),
    audience: parseAudience(plan?.audience_json),
    sessionTags: parseSessionTags(plan?.session_tags_json),
    planTable: readPlanTable(segments, planText, IPR_PLAN_HEADERS),
    card: cardOfArtifacts(artifacts),
  };
}

// The artifacts object a save stores: the plan rows rewritten only when the
// plan has rows, the card replaced whole.
export function artifactsToSave(working) {
  const out = { ...working.artifacts };
  if ((working.planTable?.rows?.length ?? 0) > 0) out.plan_segments = withPlanRows(working.artifacts.plan_segments, working.planTable);
  out[CARD_KEY] = working.card;
  return out;
}

// The changes of "Save IEP"; title, description and status are not sent.
export function saveChanges(working) {
  return {
    plan_text: working.planText,
    report_text: working.reportText,
    audience_json: serializeAudience(working.audience),
    session_tags_json: serializeSessionTags(working.sessionTags),
    artifacts: artifactsToSave(working),
  };
}

export function subjectName(subject) {
  const full = text(subject?.profile?.full_name).trim();
  if (full !== '') return full;
  const title = text(subject?.situation_title).trim();
  return title !== '' ? title : 'Без имени';
}

export function planTitle(plan) {
  return text(plan?.title).trim() === '' ? 'Без названия' : plan.title;
}

// The sort orders shared by the page's lists (cases, consultations, group
// sessions, plans, registry subjects).
import { uiText } from '../../edition.js';

export const LIST_SORT_OPTIONS = Object.freeze([
  Object.freeze({ id: 'name_asc', ru: 'По имени', en: 'By Name' }),
  Object.freeze({ id: 'created_desc', ru: 'Сначала новые', en: 'Newest First' }),
  Object.freeze({ id: 'created_asc', ru: 'Сначала старые', en: 'Oldest First' }),
  Object.freeze({ id: 'updated_desc', ru: 'Последний визит', en: 'Last Visit' }),
]);

export const DEFAULT_LIST_SORT = 'updated_desc';

// Unix seconds of a stamp: decimal seconds, or a date-time text; 0 otherwise.
export function stampSeconds(value) {
  const t = String(value ?? '').trim();
  if (t === '') return 0;
  if (/^\d+$/.test(t)) return Number.parseInt(t, 10);
  const ms = Date.parse(t);
  return Number.isNaN(ms) ? 0 : Math.floor(ms / 1000);
}

const collator = new Intl.Collator('ru');

// Each entry's key is made once, not at every comparison (long lists), and a
// list already in order (most often the back end's own) is not sorted again.
// Entries of equal keys keep their order.
function sortedBy(list, keyOf, compareKeys) {
  const entries = (list ?? []).map((item, index) => ({ item, index, key: keyOf(item) }));
  const compare = (a, b) => compareKeys(a.key, b.key) || a.index - b.index;
  let ordered = true;
  for (let i = 1; ordered && i < entries.length; i += 1) ordered = compare(entries[i - 1], entries[i]) <= 0;
  if (!ordered) entries.sort(compare);
  return entries.map((e) => e.item);
}

const nameKey = (nameOf) => (item) =>
  String(nameOf(item) ?? '')
    .trim()
    .toLowerCase();

function byName(list, nameOf) {
  return sortedBy(list, nameKey(nameOf), collator.compare);
}

const newer = (a, b) => b - a;
const older = (a, b) => a - b;

export function sortByStamps(list, createdKey, updatedKey, order) {
  const c = (x) => stampSeconds(x?.[createdKey]);
  const u = (x) => stampSeconds(x?.[updatedKey]);
  if (order === 'created_desc') return sortedBy(list, c, newer);
  if (order === 'created_asc') return sortedBy(list, c, older);
  return sortedBy(
    list,
    (x) => ({ u: u(x), c: c(x) }),
    (a, b) => b.u - a.u || b.c - a.c,
  );
}

function listSorter(nameOf, createdKey, updatedKey) {
  return (list, order) => (order === 'name_asc' ? byName(list, nameOf) : sortByStamps(list, createdKey, updatedKey, order));
}

export const sortCaseSummaries = listSorter((x) => x?.situation_title, 'created_at', 'updated_at');

export const sortRegistrySubjects = listSorter(
  (x) => (String(x?.profile?.full_name ?? '').trim() !== '' ? x.profile.full_name : x?.situation_title),
  'created_at',
  'updated_at',
);

export const sortConsultationEntries = listSorter((x) => x?.title, 'created_at', 'created_at');

export const sortPlans = listSorter((x) => x?.title, 'created_at', 'updated_at');

function sessionTime(x) {
  const ms = Date.parse(String(x?.session_date ?? ''));
  return Number.isNaN(ms) ? stampSeconds(x?.created_at) * 1000 : ms;
}

export function sortGroupSessions(list, order) {
  if (order === 'name_asc') return byName(list, (x) => x?.title);
  if (order === 'created_asc') return sortedBy(list, sessionTime, older);
  return sortedBy(list, sessionTime, newer);
}

// The options as the sort control shows them, labelled in the page's edition.
export function listSortOptions() {
  return LIST_SORT_OPTIONS.map((o) => ({ id: o.id, label: uiText(o.ru, o.en) }));
}

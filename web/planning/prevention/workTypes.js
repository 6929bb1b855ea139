// A plan's selection of prevention work kinds ({catalog, custom}) and its
// stored text: "{}" when empty, else {"catalog":[…],"custom":[…]}.
import { tagListSummary } from '../../common/cases/taxonomy/sessionTags.js';
import { isWorkTypeId, workTypeLabel } from './levels.js';
import { storedObject } from './records.js';

export const emptyWorkTypes = () => ({ catalog: [], custom: [] });

const texts = (list) => (Array.isArray(list) ? list.map((x) => String(x ?? '').trim()).filter((x) => x !== '') : []);
const knownIds = (list) => [...new Set(texts(list).filter(isWorkTypeId))];

function normalized(selection) {
  return { catalog: knownIds(selection?.catalog), custom: texts(selection?.custom) };
}

export function parseWorkTypes(text) {
  const value = storedObject(text);
  return value === null ? emptyWorkTypes() : normalized(value);
}

export function serializeWorkTypes(selection) {
  const s = normalized(selection);
  return s.catalog.length === 0 && s.custom.length === 0 ? '{}' : JSON.stringify({ catalog: s.catalog, custom: s.custom });
}

export function toggleWorkType(selection, id) {
  if (!isWorkTypeId(id)) return selection;
  const catalog = selection.catalog.includes(id) ? selection.catalog.filter((x) => x !== id) : [...selection.catalog, id];
  return { ...selection, catalog };
}

export function workTypesSummary(selection) {
  return tagListSummary(selection, workTypeLabel);
}

export function workTypesBullets(selection) {
  const labels = [...(selection?.catalog ?? []).map(workTypeLabel), ...(selection?.custom ?? [])];
  return labels.map((l) => `• ${l}`).join('\n');
}

// The programme card apart from drawing: the school year of a new card, the
// actions kept in the artifacts, what a save stores, an applied AI answer
// and the context text the AI panel sends.
import { DEFAULT_LEVEL } from '../prevention/levels.js';
import { storedObject } from '../prevention/records.js';
import { randomUuid } from '../../common/ids.js';

// "2025–2026" from September on, "2024–2025" before (local date, en dash).
export function currentSchoolYear(now = new Date()) {
  const y = now.getFullYear();
  const start = now.getMonth() >= 8 ? y : y - 1;
  return `${start}–${start + 1}`;
}

const randomId = () => randomUuid();

export function newProgramForm(programId, now = new Date()) {
  return {
    program_id: programId,
    title: '',
    program_year: currentSchoolYear(now),
    scope: '',
    notes: '',
    plan_text: '',
    report_text: '',
    artifacts_json: '{}',
    audience_json: '{}',
    prevention_link: DEFAULT_LEVEL,
    prevention_work_types_json: '{}',
    actions: [],
  };
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

const storedArtifacts = (text) => storedObject(text) ?? {};

export function programCard(record) {
  const a = storedArtifacts(record.artifacts_json);
  return { ...record, actions: Array.isArray(a.actions) ? a.actions : [] };
}

// The stored artifacts with `actions` replaced by the card's.
export function programArtifacts(card) {
  return { ...storedArtifacts(card.artifacts_json), actions: card.actions };
}

export function saveProblem(card) {
  return String(card.title ?? '').trim() === '' ? 'Укажите название программы.' : null;
}

export function programChanges(card) {
  const keys = ['title', 'program_year', 'scope', 'notes', 'plan_text', 'report_text', 'audience_json', 'prevention_link', 'prevention_work_types_json'];
  const changes = Object.fromEntries(keys.map((k) => [k, card[k]]));
  changes.artifacts = programArtifacts(card);
  return changes;
}

export function newAction(categoryId, actionName = '', makeId = randomId) {
  return { id: makeId(), category: categoryId, actionName, plannedDate: '', executor: '', notes: '' };
}

export function changeAction(card, id, field, value) {
  return { ...card, actions: card.actions.map((a) => (a.id === id ? { ...a, [field]: value } : a)) };
}

export function removeAction(card, id) {
  return { ...card, actions: card.actions.filter((a) => a.id !== id) };
}

export const actionsOf = (card, categoryId) => card.actions.filter((a) => a.category === categoryId);

const text = (v) => (typeof v === 'string' ? v : v === undefined || v === null ? '' : String(v));

// The actions an AI answer suggests (a JSON text of a list in its segments).
function suggestedActions(segments, makeId = randomId) {
  const raw = isObject(segments) ? segments.suggested_actions : undefined;
  let list;
  try {
    list = typeof raw === 'string' ? JSON.parse(raw) : raw;
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  return list
    .filter((e) => isObject(e) && text(e.category).trim() !== '' && text(e.actionName).trim() !== '')
    .map((e) => ({
      id: makeId(),
      category: text(e.category),
      actionName: text(e.actionName),
      plannedDate: text(e.plannedDate),
      executor: text(e.executor),
      notes: text(e.notes),
    }));
}

// The card after an applied answer: the stage's text (expertise goes to the
// notes) and the suggested actions appended.
export function appliedProgram(card, stage, answer, segments, makeId = randomId) {
  const field = stage === 'plan' ? 'plan_text' : stage === 'report' ? 'report_text' : 'notes';
  return { ...card, [field]: answer, actions: [...card.actions, ...suggestedActions(segments, makeId)] };
}

export function programContext(card) {
  return [
    '[Безопасная среда: Программа организации]',
    `Название: ${card.title ?? ''}`,
    `Период: ${card.program_year ?? ''}`,
    `План (текст): ${card.plan_text ?? ''}`,
    `Отчет (текст): ${card.report_text ?? ''}`,
    `Рекомендации по экспертизе: ${card.notes ?? ''}`,
    `Запланированные действия: ${JSON.stringify(card.actions ?? [])}`,
  ].join('\n');
}

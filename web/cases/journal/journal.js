// The consultation journal's rules apart from drawing: the client list's
// filter, order and pages, the case view's head and modes, and the tiles of
// the visit strip.
import { uiText } from '../../common/edition.js';
import { caseKindLabel } from '../../common/cases/model/caseKinds.js';
import { sortConsultationEntries } from '../../common/cases/model/listSort.js';
import { parseSessionNote } from '../../common/cases/consultation/sessionNote.js';

export const CONSULTATION_PAGE_SIZE = 20;
export const INITIAL_CLIENT_SORT = 'name_asc';

export const CONSULTATION_MODES = Object.freeze([
  Object.freeze({ id: 'visits', label: ['Приёмы', 'Visits'], hint: ['Темы и история визитов', 'Topics & visit history'] }),
  Object.freeze({ id: 'expertise', label: ['Экспертиза', 'Expertise'], hint: ['Документы и анализ', 'Documents & analysis'] }),
  Object.freeze({ id: 'summary', label: ['Итог', 'Summary'], hint: ['Выводы и динамика дела', 'Conclusions & case dynamics'] }),
]);

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));

// The entries shown, in order: "lite" entries only when pseudonymsOnly.
export function visibleClients(cards, { pseudonymsOnly = false, order = INITIAL_CLIENT_SORT } = {}) {
  const kept = pseudonymsOnly ? (cards ?? []).filter((c) => c.kind === 'lite') : (cards ?? []);
  return sortConsultationEntries(kept, order);
}

export function pageCount(total, size = CONSULTATION_PAGE_SIZE) {
  return Math.max(1, Math.ceil(total / size));
}

// The page held below the page count, and its entries.
export function clientPage(entries, page, size = CONSULTATION_PAGE_SIZE) {
  const count = pageCount(entries.length, size);
  const shown = Math.min(Math.max(0, page), count - 1);
  return { page: shown, pageCount: count, rows: entries.slice(shown * size, shown * size + size) };
}

export const BLANK_PSEUDONYM = 'Укажите короткое название — как вы узнаете клиента в работе.';
const ACK_NEEDED = ['Подтвердите, что понимаете ограничения упрощённого режима.', 'Confirm that you understand the limitations of the simplified mode.'];

// Why a quick start of a pseudonym is refused (the message to show), or null
// when it may start: with the registry off the acknowledgement comes first,
// then a name that is not blank.
export function quickStartRefusal({ name, registryOn, acknowledged }) {
  if (!registryOn && !acknowledged) return uiText(...ACK_NEEDED);
  if (text(name).trim() === '') return BLANK_PSEUDONYM;
  return null;
}

// "Consultation" and "reception" of the case view: on unless switched off.
export function journalModules(cfg) {
  const m = cfg?.enabled_modules ?? {};
  return { reception: m.reception_journal !== false, consultation: m.consultation_journal !== false };
}

export function caseViewTitle(artifacts) {
  const title = text(artifacts?.situation_title).trim();
  if (title !== '') return title;
  return artifacts?.record_kind === 'consultation_lite' ? uiText('Псевдоним', 'Pseudonym') : uiText('Запись реестра', 'Registry entry');
}

export function caseViewSubtitle(artifacts, { commercial = false, registryOn = false } = {}) {
  const kind = text(artifacts?.situation_kind).trim();
  const parts = [];
  if (kind !== '') parts.push(caseKindLabel(kind, commercial));
  if (artifacts?.record_kind === 'consultation_lite' && registryOn) parts.push(uiText('псевдоним', 'pseudonym'));
  return parts.join(' · ');
}

const two = (n) => String(n).padStart(2, '0');
const dotted = (d) => `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`;

// The tile's date: the note's visit date, else the entry's creation day.
export function visitTileDate(entry) {
  const date = text(parseSessionNote(entry?.note).visitDate).trim();
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (m && !Number.isNaN(Date.parse(date))) return `${m[3]}.${m[2]}.${m[1]}`;
  const created = text(entry?.created_at).trim();
  if (/^\d+$/.test(created)) return dotted(new Date(Number(created) * 1000));
  return uiText('Приём', 'Visit');
}

export function visitTileMinutes(entry) {
  const n = Number(entry?.minutes);
  return Number.isFinite(n) && n > 0 ? `${n} ${uiText('мин', 'min')}` : uiText('сохранён', 'saved');
}

// The consultation visits of a case's work-log entries, in their order.
export const consultationVisits = (entries) => (entries ?? []).filter((e) => e?.action_kind === 'consultation');

// The strip's selection. A new visit carries the number of the "+" press
// that started it: 0 is the new visit a case opens on, which gives way to
// the case's newest visit once the list is read; one the specialist started
// stays new whatever answers arrive meanwhile (a list read, or the save of the
// visit before it), so that what is typed into it is never written over an
// older visit.
export const OPENING_VISIT = Object.freeze({ kind: 'new-visit', token: 0 });

export function startedVisit(token) {
  return { kind: 'new-visit', token };
}

const openingVisit = (selection) => selection.kind === 'new-visit' && (selection.token ?? 0) === 0;

// After the form's list changed from previous to next: with the opening new
// visit selected, a list that grew or shrank selects its newest.
export function selectionAfterLoad(selection, previous, next) {
  if (!openingVisit(selection) || next.length === 0) return selection;
  if (previous !== null && previous.length === next.length) return selection;
  return { kind: 'visit', entryId: next[0].entry_id };
}

// After the form saved the new visit it started under `token` as `entryId`:
// that visit, if it is still the one selected.
export function selectionAfterSave(selection, entryId, token) {
  if (!entryId || selection.kind !== 'new-visit' || (selection.token ?? 0) !== token) return selection;
  return { kind: 'visit', entryId };
}

// The summary mode's tab counts as filled when one of its three texts is.
export function summaryFilled(summary) {
  return ['conclusions', 'recommendations', 'dynamics'].some((k) => text(summary?.[k]).trim() !== '');
}

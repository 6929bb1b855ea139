// Work entries as the page holds them: the activity kinds with their default
// minutes, the other choice lists, a new entry of a journal tab, the
// normaliser of listed entries and the values an entry gives to the columns
// of a journal form. No React, no commands (those are in api.js).
import { formActivityKinds } from './officialForms.js';
import { uuidOrTimeId } from '../ids.js';
import { localDate } from '../localDate.js';
import { ruDay } from '../dateField.js';

export const ACTIVITY_KINDS = Object.freeze([
  'intake',
  'individual_session',
  'group_session',
  'family_session',
  'assessment',
  'consultation',
  'program_event',
  'referral',
  'evaluation',
  'methodology_work',
  'admin_other',
]);

export const ACTIVITY_LABELS = Object.freeze({
  intake: 'Первичный приём',
  individual_session: 'Инд. занятие / коррекция',
  group_session: 'Групповое занятие',
  family_session: 'Семейная консультация',
  assessment: 'Диагностика / обследование',
  consultation: 'Консультирование',
  program_event: 'Просветительское мероприятие',
  referral: 'Направление',
  evaluation: 'Экспертиза / оценка',
  methodology_work: 'Орг.-метод. работа',
  admin_other: 'Админ. / прочее',
});

export const ACTIVITY_DEFAULT_MINUTES = Object.freeze({
  intake: 60,
  individual_session: 45,
  group_session: 60,
  family_session: 60,
  assessment: 90,
  consultation: 30,
  program_event: 60,
  referral: 15,
  evaluation: 30,
  methodology_work: 60,
  admin_other: 15,
});

export const VISIT_KIND_LABELS = Object.freeze([
  ['', '—'],
  ['primary', 'Первичная'],
  ['repeat', 'Повторная'],
]);

export const CONTINGENT_LABELS = Object.freeze([
  ['', '—'],
  ['students', 'Учащиеся'],
  ['teachers', 'Педагоги'],
  ['parents', 'Родители'],
  ['staff', 'Сотрудники'],
  ['admin', 'Администрация'],
]);

// The optional texts of an entry, sent as null to the add command when empty.
export const OPTIONAL_TEXTS = Object.freeze([
  ['effort_phase', 'effortPhase'],
  ['audience_note', 'audienceNote'],
  ['audience_contingent', 'audienceContingent'],
  ['time_start', 'timeStart'],
  ['time_end', 'timeEnd'],
  ['referrer', 'referrer'],
  ['visit_kind', 'visitKind'],
  ['anonymous_code', 'anonymousCode'],
  ['event_form', 'eventForm'],
  ['diagnostic_kind', 'diagnosticKind'],
  ['co_executors_text', 'coExecutorsText'],
]);

// The nineteen fields an update sends, each as the entry holds it.
export const UPDATE_FIELDS = Object.freeze([
  'work_date',
  'minutes_actual',
  'activity_kind',
  'effort_phase',
  'title',
  'notes',
  'subject_label',
  'case_id',
  'plan_id',
  'audience_note',
  'audience_contingent',
  'time_start',
  'time_end',
  'referrer',
  'visit_kind',
  'anonymous_code',
  'event_form',
  'diagnostic_kind',
  'co_executors_text',
]);

const KNOWN_KINDS = new Set(ACTIVITY_KINDS);

export function activityLabel(kind) {
  return ACTIVITY_LABELS[kind] ?? ACTIVITY_LABELS.admin_other;
}

export function newWorkEntryId(cryptoApi = globalThis.crypto, now = Date.now) {
  return uuidOrTimeId('we-', cryptoApi, now);
}

export function defaultActivityKind(tabId) {
  return formActivityKinds(tabId)?.[0] ?? 'consultation';
}

export function editorActivityKinds(tabId) {
  return formActivityKinds(tabId) ?? [...ACTIVITY_KINDS];
}

export function newWorkEntry(tabId = 'all', now = new Date()) {
  const kind = defaultActivityKind(tabId);
  return {
    entry_id: '',
    work_date: localDate(now),
    minutes_actual: ACTIVITY_DEFAULT_MINUTES[kind],
    activity_kind: kind,
    effort_phase: '',
    title: '',
    notes: '',
    subject_label: '',
    case_id: null,
    plan_id: null,
    audience_note: '',
    audience_contingent: '',
    time_start: '',
    time_end: '',
    referrer: '',
    visit_kind: '',
    anonymous_code: '',
    event_form: '',
    diagnostic_kind: '',
    co_executors_text: '',
  };
}

const emptyToNull = (v) => (v === undefined || v === null || v === '' ? null : v);
const emptyToText = (v) => (v === undefined || v === null || v === '' ? '' : v);

export function normalizeWorkEntry(entry) {
  return {
    ...entry,
    activity_kind: KNOWN_KINDS.has(entry?.activity_kind) ? entry.activity_kind : 'admin_other',
    case_id: emptyToNull(entry?.case_id),
    plan_id: emptyToNull(entry?.plan_id),
    effort_phase: emptyToText(entry?.effort_phase),
    visit_kind: emptyToText(entry?.visit_kind),
    audience_contingent: emptyToText(entry?.audience_contingent),
  };
}

// The editor's draft of a listed entry: a copy without the stamps.
export function draftOf(entry) {
  const { created_at: _created, updated_at: _updated, ...draft } = entry;
  return draft;
}

// The draft after a change of kind: minutes above 0 stay, else the kind's default.
export function withKind(draft, kind) {
  const minutes = Number(draft.minutes_actual);
  return { ...draft, activity_kind: kind, minutes_actual: minutes > 0 ? draft.minutes_actual : ACTIVITY_DEFAULT_MINUTES[kind] };
}

// The entry's day as the edition writes dates: dd.mm.yyyy in the Russian
// edition, as stored ("YYYY-MM-DD") otherwise.
export function workDateText(entry, edition) {
  const day = entry?.work_date ?? '';
  return edition === 'ru' ? ruDay(day) : day;
}

// "date HH:MM–HH:MM", "date HH:MM" or the date alone.
export function workDateTimeText(entry, edition) {
  const day = workDateText(entry, edition);
  const start = entry?.time_start ?? '';
  const end = entry?.time_end ?? '';
  if (start !== '' && end !== '') return `${day} ${start}\u2013${end}`;
  if (start !== '') return `${day} ${start}`;
  return day;
}

const or = (...values) => values.find((v) => typeof v === 'string' && v !== '') ?? '';

// The text an entry gives to a journal column by its field name; rowNo is
// the entry's 1-based position in the exported list; dates are written as
// the edition writes them.
export function journalColumnValue(entry, field, rowNo, edition) {
  switch (field) {
    case 'row_no':
      return String(rowNo);
    case 'work_date':
      return workDateText(entry, edition);
    case 'work_datetime':
      return workDateTimeText(entry, edition);
    case 'subject_name':
      return or(entry.subject_label, entry.title);
    case 'subject_code':
      return or(entry.anonymous_code, entry.subject_label, '—');
    case 'age':
    case 'audience_note':
      return entry.audience_note ?? '';
    case 'referrer':
      return entry.referrer ?? '';
    case 'diagnostic_kind': {
      // The typed topic follows the kind; an entry without a subject already
      // shows its topic in the subject's cell.
      const kind = or(entry.diagnostic_kind, activityLabel(entry.activity_kind));
      const topic = String(entry.title ?? '').trim();
      return topic !== '' && String(entry.subject_label ?? '').trim() !== '' ? `${kind}: ${topic}` : kind;
    }
    case 'reason':
      return entry.title ?? '';
    case 'problems':
    case 'dynamics':
      return entry.notes ?? '';
    case 'participants':
      return or(entry.subject_label, entry.audience_note);
    case 'event_form':
      return entry.event_form ?? '';
    case 'activity_label':
      return activityLabel(entry.activity_kind);
    default: {
      const value = Object.hasOwn(entry, field) ? entry[field] : '';
      return value === null || value === undefined ? '' : String(value);
    }
  }
}

export function sumWorkMinutes(entries) {
  let total = 0;
  for (const e of entries ?? []) {
    const m = Number(e?.minutes_actual);
    if (m > 0) total += m;
  }
  return total;
}

// Arguments of db_add_work_entry for an entry.
export function addWorkEntryArgs(entry) {
  const args = {
    entryId: entry.entry_id,
    workDate: entry.work_date,
    minutesActual: entry.minutes_actual,
    activityKind: entry.activity_kind,
    title: entry.title,
    notes: entry.notes,
    subjectLabel: entry.subject_label,
    caseId: entry.case_id ?? null,
    planId: entry.plan_id ?? null,
  };
  for (const [field, key] of OPTIONAL_TEXTS) args[key] = emptyToNull(entry[field]);
  return args;
}

// The fields an entry without them leaves as stored (null); a text field
// without a value is cleared (""). The minutes are a number: "" would be
// refused as no integer.
const KEPT_WHEN_MISSING = Object.freeze(['case_id', 'plan_id', 'minutes_actual']);

// Arguments of db_update_work_entry: the nineteen fields as the entry holds them.
export function updateWorkEntryArgs(entryId, entry) {
  const payload = {};
  for (const field of UPDATE_FIELDS) payload[field] = entry[field] ?? (KEPT_WHEN_MISSING.includes(field) ? null : '');
  return { entryId, payload };
}

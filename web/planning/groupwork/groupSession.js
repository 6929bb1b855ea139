// The group work editor apart from drawing: the form of a session, its
// artifacts, what a save stores, how a table change and an applied AI answer
// change the form, and the context text the AI panel sends.
import { uiText } from '../../common/edition.js';
import { emptySessionTags, parseSessionTags, serializeSessionTags, sessionTagsPromptText } from '../../common/cases/taxonomy/sessionTags.js';
import { audienceContextText, defaultAudience, parseAudience, serializeAudience } from '../prevention/audience.js';
import { DEFAULT_LEVEL, levelLabel } from '../prevention/levels.js';
import { storedObject } from '../prevention/records.js';
import { emptyWorkTypes, parseWorkTypes, serializeWorkTypes, workTypesBullets } from '../prevention/workTypes.js';
import { readPlanTable, withPlanRows } from '../planrows/planTable.js';
import { localDate } from '../../common/localDate.js';

export function newGroupSessionForm(now = new Date()) {
  return {
    session_id: '',
    title: '',
    session_date: localDate(now),
    duration_minutes: 60,
    theme: '',
    notes: '',
    plan_text: '',
    report_text: '',
    artifacts_json: '{}',
    audience_json: '{}',
    prevention_link: DEFAULT_LEVEL,
    prevention_work_types_json: '{}',
    session_tags_json: '{}',
    audience: defaultAudience(),
    preventionLink: DEFAULT_LEVEL,
    workTypes: emptyWorkTypes(),
    sessionTags: emptySessionTags(),
  };
}

export function groupSessionForm(record) {
  return {
    ...record,
    audience: parseAudience(record.audience_json),
    preventionLink: String(record.prevention_link ?? '') === '' ? DEFAULT_LEVEL : record.prevention_link,
    workTypes: parseWorkTypes(record.prevention_work_types_json),
    sessionTags: parseSessionTags(record.session_tags_json),
  };
}

const ARTIFACT_KEYS = ['plan_text', 'report_text', 'plan_segments', 'report_segments', 'expert', 'architect_handoff'];

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function parseGroupSessionArtifacts(text) {
  const value = storedObject(text) ?? {};
  const out = {};
  for (const k of ARTIFACT_KEYS) if (Object.hasOwn(value, k)) out[k] = value[k];
  return out;
}

export function planTableOf(record, headers) {
  const artifacts = parseGroupSessionArtifacts(record.artifacts_json);
  return readPlanTable(artifacts.plan_segments, record.plan_text, headers);
}

// The working copy carrying the table's rows, `expert` kept as an object.
export function artifactsWithTable(artifacts, table) {
  return {
    ...artifacts,
    plan_segments: withPlanRows(artifacts.plan_segments, table),
    expert: isObject(artifacts.expert) ? { ...artifacts.expert } : {},
  };
}

// A change of the plan table: the working copy and the form follow it.
export function withTableChange(form, artifacts, table) {
  const next = artifactsWithTable(artifacts, table);
  return { form: { ...form, artifacts_json: JSON.stringify(next) }, artifacts: next };
}

// The message that stops a save before anything is sent, or null.
export function saveProblem(form) {
  if (String(form.title ?? '').trim() === '') return uiText('Укажите название плана.', 'Specify plan title.');
  const d = Number(form.duration_minutes);
  if (!Number.isFinite(d) || d <= 0) return uiText('Длительность должна быть больше нуля.', 'Duration must be greater than zero.');
  return null;
}

// The values a save writes. The artifacts carry the table when it has rows
// (a table emptied by hand was written into the working copy when it changed).
export function sessionValues(form, artifacts, table, freshId) {
  const stored = table.rows.length > 0 ? artifactsWithTable(artifacts, table) : artifacts;
  return {
    session_id: form.session_id || freshId(),
    title: String(form.title ?? '').trim(),
    session_date: form.session_date,
    duration_minutes: Number(form.duration_minutes),
    theme: String(form.theme ?? '').trim(),
    notes: String(form.notes ?? '').trim(),
    plan_text: form.plan_text,
    report_text: form.report_text,
    audience_json: serializeAudience(form.audience),
    prevention_link: form.preventionLink,
    prevention_work_types_json: serializeWorkTypes(form.workTypes),
    session_tags_json: serializeSessionTags(form.sessionTags),
    artifacts: stored,
  };
}

// The form after a successful save of `values`.
export function savedForm(form, values) {
  return {
    ...form,
    session_id: values.session_id,
    audience_json: values.audience_json,
    prevention_link: values.prevention_link,
    prevention_work_types_json: values.prevention_work_types_json,
    session_tags_json: values.session_tags_json,
    artifacts_json: JSON.stringify(values.artifacts),
  };
}

const nonEmpty = (v) => typeof v === 'string' && v.trim() !== '';

// An applied AI answer: the form's new fields, and the table read from the
// answer when it carries rows (else null).
export function appliedAnswer(form, stage, text, segments, headers) {
  const s = isObject(segments) ? segments : {};
  if (stage === 'plan') {
    const next = { ...form, plan_text: text };
    if (nonEmpty(s.passport)) next.theme = s.passport.slice(0, 100);
    const table = readPlanTable(s, text, headers);
    return { form: next, table: table.rows.length > 0 ? table : null };
  }
  const next = { ...form, report_text: text };
  if (nonEmpty(s.justification)) next.notes = s.justification;
  if (nonEmpty(s.conclusion)) next.report_text = s.conclusion;
  return { form: next, table: null };
}

export function appliedMessage(stage) {
  return stage === 'plan'
    ? uiText('План сохранён.', 'Plan saved.') + uiText(' Данные перенесены в таблицу и поля формы.', ' Data copied to table and form fields.')
    : uiText('Отчёт сохранён.', 'Report saved.') + uiText(' Данные перенесены в отчет.', ' Data copied to report.');
}

// The context of a group-session plan for the AI panel.
export function groupPlanContext(s) {
  const lines = [`Название плана: ${s.title ?? ''}`, `Дата (ориентир): ${s.session_date ?? ''}`, `Длительность (ориентир): ${s.duration_minutes ?? ''} мин`];
  const add = (line) => {
    if (line) lines.push(line);
  };
  if (String(s.prevention_link ?? '') !== '') add(`Звено профилактики: ${levelLabel(s.prevention_link)}`);
  const bullets = workTypesBullets(parseWorkTypes(s.prevention_work_types_json));
  if (bullets !== '') add(`Виды профилактической работы:\n${bullets}`);
  add(sessionTagsPromptText(parseSessionTags(s.session_tags_json || '{}')));
  add(audienceContextText(parseAudience(s.audience_json)));
  if (nonEmpty(s.theme)) add(`Тема / фокус: ${s.theme}`);
  if (nonEmpty(s.notes)) add(`Заметки специалиста: ${s.notes}`);
  if (nonEmpty(s.plan_text)) add(`Сохранённый план:\n${s.plan_text}`);
  if (nonEmpty(s.report_text)) add(`Сохранённый отчёт:\n${s.report_text}`);
  return lines.join('\n');
}

// The panel's context of the form as it stands, unsaved changes included.
export function formContext(form) {
  return groupPlanContext({
    ...form,
    audience_json: serializeAudience(form.audience),
    prevention_link: form.preventionLink,
    prevention_work_types_json: serializeWorkTypes(form.workTypes),
    session_tags_json: serializeSessionTags(form.sessionTags),
  });
}

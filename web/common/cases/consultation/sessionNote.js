// The record of one consultation visit: the note text of a case work-log
// entry of kind "consultation". One reader turns every stored form (the
// current consultation_session_v1 record, progress_note_v2, the older
// dap_v1 / birp_v1 / girp_v1 bodies and plain text) into a SessionNote; the
// writer always produces consultation_session_v1. Nothing here throws.
import { uiText } from '../../edition.js';
import { normalizeSessionTags, sessionTagsHasAny, sessionTagsPromptText } from '../taxonomy/sessionTags.js';

export const SESSION_FORMAT = 'consultation_session_v1';
export const PROGRESS_FORMAT = 'progress_note_v2';
export const NOTE_TEMPLATES = Object.freeze(['dap', 'birp', 'girp']);
export const LEGACY_NOTE_FORMATS = Object.freeze(['dap_v1', 'birp_v1', 'girp_v1']);
export const CONSULTATION_MODALITIES = Object.freeze(['individual', 'pair', 'family', 'group', 'phone', 'online']);
export const RISK_LEVELS = Object.freeze(['none', 'low', 'moderate', 'high', 'crisis']);
export const NOTE_FIELDS = Object.freeze(['goal', 'observations', 'intervention', 'assessmentResponse', 'plan']);
export const DRAFT_NOTE_KEYS = Object.freeze(NOTE_FIELDS.map((f) => `${f}_notes`));
export const PAIR_MODES = Object.freeze(['joint', 'split', 'alternating']);

export const MODALITY_LABELS = Object.freeze({
  individual: uiText('Индивидуальная', 'Individual'),
  pair: uiText('Парная (двое по одному запросу)', 'Couple (two on same request)'),
  family: uiText('Семейная', 'Family'),
  group: uiText('Групповая', 'Group'),
  phone: uiText('Телефон / переписка', 'Phone / correspondence'),
  online: uiText('Онлайн', 'Online'),
});

export const RISK_LABELS = Object.freeze({
  none: uiText('Рисков не выявлено', 'No risks identified'),
  low: uiText('Низкий риск', 'Low risk'),
  moderate: uiText('Умеренный риск', 'Moderate risk'),
  high: uiText('Высокий риск', 'High risk'),
  crisis: uiText('Кризис / нужна срочная эскалация', 'Crisis / urgent escalation needed'),
});

export const NOTE_SECTION_LABELS = Object.freeze({
  observations: uiText('Что было на встрече', 'Session observations'),
  intervention: uiText('Что делали', 'Interventions'),
  assessmentResponse: uiText('Текущие выводы', 'Current assessment'),
  plan: uiText('Рекомендации и задания', 'Recommendations & assignments'),
});

export const NOTE_SECTION_HINTS = Object.freeze({
  observations: uiText('Жалобы, факты, поведение, как проходила встреча.', 'Complaints, facts, behavior, how the session went.'),
  intervention: uiText('Техники, вопросы, упражнения, ваши действия.', 'Techniques, questions, exercises, your actions.'),
  assessmentResponse: uiText('Ваша интерпретация, динамика, отклик клиента.', "Your interpretation, dynamics, client's response."),
  plan: uiText('Домашнее задание, следующая встреча, договорённости.', 'Homework, next session, agreements.'),
});

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v) => (v == null ? '' : String(v));
const oneOf = (list, v, fallback) => (list.includes(v) ? v : fallback);

export function emptyProgressNote(templatePreset = 'dap') {
  return {
    format: PROGRESS_FORMAT,
    templatePreset: oneOf(NOTE_TEMPLATES, templatePreset, 'dap'),
    goal: '',
    observations: '',
    intervention: '',
    assessmentResponse: '',
    plan: '',
    modality: 'individual',
    riskLevel: 'none',
  };
}

export function hasProgressContent(note) {
  return NOTE_FIELDS.some((f) => text(note?.[f]).trim() !== '');
}

export function hasDraftNotes(note) {
  return DRAFT_NOTE_KEYS.some((k) => text(note?.[k]).trim() !== '');
}

// The draft notes beside the five fields, kept only when non-empty.
function draftNotesOf(body) {
  const out = {};
  for (const key of DRAFT_NOTE_KEYS) {
    const v = text(body?.[key]);
    if (v !== '') out[key] = v;
  }
  return out;
}

function normalizedProgress(body, withDrafts) {
  const note = emptyProgressNote(body.templatePreset);
  for (const f of NOTE_FIELDS) note[f] = text(body[f]);
  note.modality = oneOf(CONSULTATION_MODALITIES, body.modality, 'individual');
  note.riskLevel = oneOf(RISK_LEVELS, body.riskLevel, 'none');
  return withDrafts ? { ...note, ...draftNotesOf(body) } : note;
}

export function migrateLegacyNote(body) {
  const tag = body.format;
  const template = tag === 'birp_v1' ? 'birp' : tag === 'girp_v1' ? 'girp' : 'dap';
  const note = emptyProgressNote(template);
  note.modality = oneOf(CONSULTATION_MODALITIES, body.modality, 'individual');
  note.riskLevel = oneOf(RISK_LEVELS, body.riskLevel, 'none');
  note.plan = text(body.plan);
  if (tag === 'birp_v1') {
    note.observations = text(body.behavior);
    note.intervention = text(body.intervention);
    note.assessmentResponse = text(body.response);
  } else if (tag === 'girp_v1') {
    note.goal = text(body.goal);
    note.intervention = text(body.intervention);
    note.assessmentResponse = text(body.response);
  } else {
    note.observations = text(body.data);
    note.assessmentResponse = text(body.assessment);
  }
  return note;
}

function parseObject(trimmed) {
  try {
    const v = JSON.parse(trimmed);
    return isObject(v) ? v : null;
  } catch {
    return null;
  }
}

export function parseProgressNote(noteText) {
  const t = text(noteText).trim();
  if (t === '') return { kind: 'structured', content: emptyProgressNote() };
  if (!t.startsWith('{')) return { kind: 'legacy', text: t };
  const body = parseObject(t);
  if (!body) return { kind: 'legacy', text: t };
  if (body.format === PROGRESS_FORMAT) return { kind: 'structured', content: normalizedProgress(body, true) };
  if (LEGACY_NOTE_FORMATS.includes(body.format)) {
    return { kind: 'structured', content: migrateLegacyNote(body), migratedFrom: body.format };
  }
  return { kind: 'legacy', text: t };
}

export function normalizePairMeta(value) {
  if (!isObject(value) || !PAIR_MODES.includes(value.mode)) return undefined;
  const pair = { mode: value.mode, coParticipant: text(value.coParticipant).trim() };
  const linked = text(value.linkedCaseId).trim();
  if (linked !== '') pair.linkedCaseId = linked;
  return pair;
}

function normalizeVisitArtifacts(value) {
  if (!isObject(value)) return {};
  const out = { plan_text: text(value.plan_text), report_text: text(value.report_text) };
  for (const key of ['plan_segments', 'report_segments', 'expert']) {
    if (value[key] !== undefined) out[key] = value[key];
  }
  const handoff = text(value.architect_handoff);
  if (handoff !== '') out.architect_handoff = handoff;
  return out;
}

const bareNote = (progress) => ({ format: SESSION_FORMAT, progress, artifacts: {} });

export function parseSessionNote(noteText) {
  const t = text(noteText).trim();
  if (!t.startsWith('{')) {
    const progress = emptyProgressNote();
    progress.goal = t;
    return bareNote(progress);
  }
  const body = parseObject(t);
  if (body?.format !== SESSION_FORMAT) {
    const parsed = parseProgressNote(t);
    return bareNote(parsed.kind === 'structured' ? parsed.content : emptyProgressNote());
  }
  const note = bareNote(normalizedProgress(body, true));
  note.artifacts = normalizeVisitArtifacts(body.artifacts);
  const visitDate = text(body.visitDate);
  if (visitDate !== '') note.visitDate = visitDate;
  const pair = normalizePairMeta(body.pair);
  if (pair) note.pair = pair;
  const narrative = text(body.clinicalNarrative);
  if (narrative !== '') note.clinicalNarrative = narrative;
  if (body.sessionTags != null) note.sessionTags = normalizeSessionTags(body.sessionTags);
  return note;
}

// Writes the stored text. The text is compact (JSON.stringify adds no
// blanks), so the risk level always stands as "riskLevel":"<level>", which is
// what the back end's dashboards search for. The draft notes are written,
// trimmed, after the risk level when non-empty, so a visit saved with only
// draft notes keeps them.
export function serializeSessionNote({ progress, artifacts = {}, visitDate, pair, clinicalNarrative, sessionTags } = {}) {
  const p = progress ?? emptyProgressNote();
  const out = { format: SESSION_FORMAT, templatePreset: p.templatePreset };
  for (const f of NOTE_FIELDS) out[f] = text(p[f]).trim();
  out.modality = p.modality;
  out.riskLevel = p.riskLevel;
  for (const key of DRAFT_NOTE_KEYS) {
    const v = text(p[key]).trim();
    if (v !== '') out[key] = v;
  }
  const date = text(visitDate).trim();
  if (date !== '') out.visitDate = date;
  if (pair != null) out.pair = pair;
  const narrative = text(clinicalNarrative).trim();
  if (narrative !== '') out.clinicalNarrative = narrative;
  if (sessionTags != null && sessionTagsHasAny(sessionTags)) out.sessionTags = sessionTags;
  out.artifacts = artifacts ?? {};
  return JSON.stringify(out);
}

// --- texts built from notes ---

export const PRIOR_VISITS_HEADER = '--- ПРЕДЫДУЩИЕ ПОСЕЩЕНИЯ (кратко) ---';
export const PRIOR_VISITS_LIMIT = 12;
const DIGEST_PARTS_LIMIT = 400;

const two = (n) => String(n).padStart(2, '0');

export function ruDate(unixSeconds) {
  const d = new Date(unixSeconds * 1000);
  return `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`;
}

function unixSecondsOf(value) {
  const t = text(value).trim();
  return /^-?\d+$/.test(t) ? Number(t) : null;
}

const asIs = (t) => t;

// `clean` pseudonymises the notes before they are cut: a cut inside a name
// would leave a part of it that no longer reads as the name.
export function visitDigestLine(entry, n, clean = asIs) {
  const seconds = unixSecondsOf(entry?.created_at);
  const head = seconds === null ? `Посещение ${n}` : `Посещение ${n} (${ruDate(seconds)})`;
  const { progress } = parseSessionNote(entry?.note);
  const parts = [progress.goal, progress.observations, progress.assessmentResponse].map((s) => s.trim()).filter((s) => s !== '');
  if (parts.length === 0) return `${head}: без краткого протокола`;
  return `${head}: ${clean(parts.join(' · ')).slice(0, DIGEST_PARTS_LIMIT)}`;
}

export function priorVisitsDigest(entries, editingEntryId, clean = asIs) {
  const editing = editingEntryId == null ? null : String(editingEntryId);
  const kept = (Array.isArray(entries) ? entries : [])
    .filter((e) => e?.action_kind === 'consultation' && (editing === null || String(e.entry_id) !== editing))
    .slice(0, PRIOR_VISITS_LIMIT);
  if (kept.length === 0) return '';
  return [PRIOR_VISITS_HEADER, ...kept.map((e, k) => visitDigestLine(e, kept.length - k, clean))].join('\n');
}

const resultHasText = (r) => text(r?.text).trim() !== '' || (r?.segments != null && typeof r.segments === 'object');
const savedAtMs = (r) => {
  const ms = Date.parse(text(r?.saved_at));
  return Number.isNaN(ms) ? 0 : ms;
};

export function latestExpertResults(maps) {
  const out = {};
  for (const map of Array.isArray(maps) ? maps : []) {
    if (!isObject(map)) continue;
    for (const [key, result] of Object.entries(map)) {
      if (!resultHasText(result)) continue;
      if (!Object.hasOwn(out, key) || savedAtMs(result) >= savedAtMs(out[key])) out[key] = result;
    }
  }
  return out;
}

export const EXPERT_RESULTS_HEADER = '--- РЕЗУЛЬТАТЫ ЭКСПЕРТИЗЫ (карточка и личное дело) ---';

function resultText(result) {
  const own = text(result?.text).trim();
  if (own !== '') return own;
  const segments = isObject(result?.segments) ? result.segments : {};
  return Object.entries(segments)
    .map(([name, value]) => `${name}: ${text(value).trim()}`)
    .join('\n');
}

// labelFor names an expert protocol key in the edition shown (the case
// view's protocol label table); a participant's key
// "participant:<id>:<protocol>" is headed "<id> · <protocol>".
export function expertResultsText(map, { header = EXPERT_RESULTS_HEADER, labelFor = (id) => id } = {}) {
  const blocks = [];
  for (const [key, result] of Object.entries(isObject(map) ? map : {})) {
    const body = resultText(result);
    if (body === '') continue;
    const participant = /^participant:(.*):([^:]*)$/.exec(key);
    const heading = participant ? `${participant[1]} · ${participant[2]}` : labelFor(key);
    blocks.push(`### ${heading}\n${body}`);
  }
  return blocks.length === 0 ? '' : `${header}\n${blocks.join('\n\n')}`;
}

export function visitContextText(progress, artifacts, caseContext, options = {}) {
  const { visitDate, pair, caseExpert, priorVisitsNote, sessionTags, labelFor } = options;
  const p = progress ?? emptyProgressNote();
  const a = isObject(artifacts) ? artifacts : {};
  const lines = [text(caseContext), text(priorVisitsNote)];
  if (text(visitDate).trim() !== '') lines.push(`Дата посещения: ${text(visitDate).trim()}`);
  if (p.modality === 'pair' && pair) {
    const how = pair.mode === 'joint' ? 'совместный визит' : 'поочерёдно по одной проблеме';
    const who = text(pair.coParticipant).trim();
    lines.push(`Парная консультация (${how})${who === '' ? '' : `: ${who}`}`);
  }
  lines.push(
    `Протокол сессии (${text(p.templatePreset).toUpperCase()}):`,
    `Формат: ${text(p.modality)}`,
    `Цель: ${text(p.goal)}`,
    `Наблюдения: ${text(p.observations)}`,
    `Вмешательство: ${text(p.intervention)}`,
    `Оценка: ${text(p.assessmentResponse)}`,
    `План: ${text(p.plan)}`,
  );
  if (sessionTags != null && sessionTagsHasAny(sessionTags)) lines.push(sessionTagsPromptText(sessionTags));
  if (text(a.plan_text) !== '') lines.push(`Сохранённый план консультации:\n${a.plan_text}`);
  if (text(a.report_text) !== '') lines.push(`Сохранённый отчёт:\n${a.report_text}`);
  lines.push(expertResultsText(latestExpertResults([caseExpert, a.expert]), { labelFor }));
  return lines.filter((l) => l !== '').join('\n');
}

// --- dashboard periods ---

export const DASHBOARD_PERIODS = Object.freeze([
  { id: 'week', label: uiText('Неделя', 'Week') },
  { id: 'month', label: uiText('Месяц', 'Month') },
  { id: 'all', label: uiText('Всё время', 'All time') },
]);

const utcDay = (d) => `${d.getUTCFullYear()}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())}`;

export function periodRange(period, now = new Date()) {
  const today = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate()));
  const periodEnd = utcDay(today);
  if (period === 'all') return { periodStart: '1970-01-01', periodEnd, label: uiText('за всё время', 'for all time') };
  if (period === 'month') {
    const first = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth(), 1));
    return { periodStart: utcDay(first), periodEnd, label: uiText('за месяц', 'for the month') };
  }
  const start = new Date(today.getTime() - 6 * 86400000);
  return { periodStart: utcDay(start), periodEnd, label: uiText('за неделю', 'for the week') };
}

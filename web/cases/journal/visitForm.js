// The visit form's rules apart from drawing: its initial state, the checks
// and orders of "Сохранить" and "Сохранить черновик" with the automatic
// workload entry, what an AI answer changes, the matched website lead and
// the durations of a case.
import { errorText } from '../../common/invoke.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { problemKeyLabel } from '../../common/cases/taxonomy/catalogues.js';
import { emptySessionTags, sessionTagsHasAny, tagListLabels } from '../../common/cases/taxonomy/sessionTags.js';
import { emptyProgressNote, hasDraftNotes, hasProgressContent, parseSessionNote, serializeSessionNote } from '../../common/cases/consultation/sessionNote.js';
import { randomUuid } from '../../common/ids.js';
import { localDate } from '../../common/localDate.js';

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export const DEFAULT_VISIT_MINUTES = '45';
export const AUTO_WORK_TITLE = 'Консультация (Авто)';

export function initialVisitState(now = new Date()) {
  return {
    draft: emptyProgressNote('dap'),
    minutes: DEFAULT_VISIT_MINUTES,
    visitDate: localDate(now),
    pairMeta: null,
    sessionTags: emptySessionTags(),
    savedEntryId: null,
    artifacts: {},
    aiFilledKeys: [],
  };
}

// A stored visit as the form holds it. The draft notes a visit was saved with
// come back with it.
export function openedVisitState(entry, now = new Date()) {
  const note = parseSessionNote(entry?.note);
  return {
    draft: { ...note.progress, templatePreset: 'dap' },
    minutes: text(entry?.minutes),
    visitDate: note.visitDate ?? localDate(now),
    pairMeta: note.pair ?? null,
    sessionTags: note.sessionTags ?? emptySessionTags(),
    savedEntryId: entry?.entry_id ?? null,
    artifacts: note.artifacts ?? {},
    aiFilledKeys: [],
  };
}

export const draftDirty = (draft) => hasProgressContent(draft) || hasDraftNotes(draft);

// The digits before any decimal point: "4.5" is 4, anything else 0.
export function wholeMinutes(value) {
  const m = /^\s*(\d+)/.exec(text(value));
  return m ? Number.parseInt(m[1], 10) : 0;
}

export const SAVE_ERRORS = Object.freeze({
  content: 'Заполните заметки или хотя бы одно поле протокола.',
  minutes: 'Укажите длительность сессии в минутах, больше нуля.',
  draftMinutes: 'Укажите длительность посещения в минутах.',
  draftContent: 'Для черновика заполните хотя бы одну заметку или поле протокола.',
});

// The first complaint of a save (kind "save") or a draft save ("draft"), or null.
export function visitCheck(kind, state) {
  const content = draftDirty(state.draft);
  const minutes = wholeMinutes(state.minutes) > 0;
  if (kind === 'draft') {
    if (!minutes) return SAVE_ERRORS.draftMinutes;
    return content ? null : SAVE_ERRORS.draftContent;
  }
  if (!content) return SAVE_ERRORS.content;
  return minutes ? null : SAVE_ERRORS.minutes;
}

// The stored text of the visit: the draft as a DAP protocol, the pair only
// for a pair visit, the tags only when they hold something.
export function visitRecord(state) {
  return serializeSessionNote({
    progress: { ...state.draft, templatePreset: 'dap' },
    artifacts: state.artifacts,
    visitDate: state.visitDate,
    pair: state.draft.modality === 'pair' ? (state.pairMeta ?? null) : null,
    sessionTags: sessionTagsHasAny(state.sessionTags) ? state.sessionTags : null,
  });
}

export function newVisitId(cryptoApi = globalThis.crypto) {
  return randomUuid(cryptoApi);
}

// The work date of the automatic workload entry: the visit's date, or the
// day of the save for a visit without one (the back end refuses an empty
// work date).
export function autoWorkDate(visitDate, now = new Date()) {
  const date = text(visitDate).trim();
  return date === '' ? localDate(now) : date;
}

// What the automatic workload entry says of the visit, written once at its
// creation: the case's code (its first participant's marker, never a name)
// as the anonymous code, the visit's themes after the fixed title (the
// journal's reason for the visit), and the visit's current conclusions as
// its notes. Typed texts pass the case's marker map, so the journal names
// nobody.
export function autoWorkDetails(state, { marker = null, names = new Map() } = {}) {
  const themes = tagListLabels(state?.sessionTags?.themes, problemKeyLabel).join('; ');
  const result = text(state?.draft?.assessmentResponse).trim();
  return {
    title: themes === '' ? AUTO_WORK_TITLE : `${AUTO_WORK_TITLE}: ${pseudonymise(themes, names)}`,
    notes: result === '' ? '' : pseudonymise(result, names),
    anonymousCode: text(marker).trim() === '' ? null : text(marker).trim(),
  };
}

export const SAVE_MESSAGES = Object.freeze({
  save: { created: 'Карточка сессии сохранена.', updated: 'Карточка обновлена.', failed: 'Не удалось сохранить запись: ' },
  draft: {
    created: 'Черновик посещения сохранён — доступны ИИ-инструменты.',
    updated: 'Черновик обновлён.',
    failed: 'Не удалось сохранить черновик: ',
  },
});

const workloadSuffix = (minutes) => ` (Автоматически зафиксировано ${minutes} мин нагрузки)`;
const workloadWarning = (err) => ` Внимание: нагрузка не зафиксирована автоматически — ${errorText(err)}`;

// One save of the visit (kind "save" or "draft"). deps: addWorkLogEntry,
// updateWorkLogEntry (the commands), caseCoding(caseId) ({marker, names},
// see autoWorkDetails), addWorkEntry({caseId, minutes, workDate, title,
// notes, anonymousCode}) (writes the workload entry), newId, now, log.
// options.names: the form's own marker map (registry card, website lead).
// Resolves with {ok: true, entryId, message} or {ok: false, error}; the form
// keeps what was typed either way. The workload suffix is given only when the
// workload entry was written; a failed one is named in the message, and the
// saved visit is not written twice.
export async function saveVisit(kind, state, { caseId, commercial, names }, deps) {
  const texts = SAVE_MESSAGES[kind];
  const complaint = visitCheck(kind, state);
  if (complaint) return { ok: false, error: complaint };
  const minutes = wholeMinutes(state.minutes);
  const isNew = !state.savedEntryId;
  const entryId = isNew ? (deps.newId ?? newVisitId)() : state.savedEntryId;
  const note = visitRecord(state);
  try {
    if (isNew) await deps.addWorkLogEntry({ entryId, caseId, actionKind: 'consultation', minutes, note });
    else await deps.updateWorkLogEntry(entryId, { minutes, note });
  } catch (err) {
    return { ok: false, error: texts.failed + errorText(err) };
  }
  let message = isNew ? texts.created : texts.updated;
  if (isNew && !commercial) {
    try {
      const coding = deps.caseCoding ? await deps.caseCoding(caseId, { commercial }) : {};
      const details = autoWorkDetails(state, { marker: coding.marker, names: new Map([...(names ?? []), ...(coding.names ?? [])]) });
      await deps.addWorkEntry({ caseId, minutes, workDate: autoWorkDate(state.visitDate, deps.now?.() ?? new Date()), ...details });
      message += workloadSuffix(minutes);
    } catch (err) {
      deps.log?.('Failed to auto-sync workload entry:', err);
      message += workloadWarning(err);
    }
  }
  return { ok: true, entryId, message };
}

const FILL_SEGMENTS = Object.freeze([
  ['observations', ['observations']],
  ['intervention', ['interventions', 'intervention']],
  ['assessmentResponse', ['response', 'assessmentResponse']],
  ['plan', ['plan']],
  ['goal', ['goal']],
]);

const segmentText = (segments, names) => {
  for (const n of names) {
    const v = text(segments?.[n]).trim();
    if (v !== '') return v;
  }
  return '';
};

// The draft, the tags and the filled field names after the AI's fill.
// Themes of the answer ("REL_PEER, PSY_ANXIETY" or a list) join the theme
// catalogue list once each.
export function applyFill(draft, sessionTags, segments) {
  const next = { ...draft };
  const filled = [];
  for (const [field, names] of FILL_SEGMENTS) {
    const v = segmentText(segments, names);
    if (v !== '') {
      next[field] = v;
      filled.push(field);
    }
  }
  const raw = segments?.themes;
  const themes = (Array.isArray(raw) ? raw : text(raw).split(',')).map((t) => text(t).trim()).filter((t) => t !== '');
  const tags = sessionTags ?? emptySessionTags();
  const catalog = [...tags.themes.catalog];
  for (const t of themes) if (!catalog.includes(t)) catalog.push(t);
  const added = catalog.length - tags.themes.catalog.length;
  return { draft: next, sessionTags: { ...tags, themes: { ...tags.themes, catalog } }, filled, added };
}

export const FILL_MESSAGES = Object.freeze({
  saved: 'Поля приема (DAP) и темы автоматически заполнены.',
  unsaved: 'Поля приема (DAP) и темы автоматически заполнены. Не забудьте сохранить карточку сессии!',
});

export const ATTACH_MESSAGES = Object.freeze({
  plan: { saved: 'План сохранён в карточке.', unsaved: 'План прикреплен к черновику. Не забудьте сохранить сессию!' },
  report: { saved: 'Отчёт сохранён в карточке.', unsaved: 'Отчёт прикреплен к черновику. Не забудьте сохранить сессию!' },
});

export const NO_FILL_FIELDS = 'Ответ ИИ не содержит полей протокола — карточка не изменена.';

// What an AI answer does to the form: stage "fill" fills the protocol from
// the answer's segments (never the attached documents); "plan" and "report"
// attach the text. Gives the changed state parts and the message, or an
// error when a fill brought no field.
export function aiResultChange(stage, answerText, segments, state) {
  const saved = Boolean(state.savedEntryId);
  if (stage === 'fill') {
    const f = applyFill(state.draft, state.sessionTags, isObject(segments) ? segments : {});
    if (f.filled.length === 0 && f.added === 0) return { error: NO_FILL_FIELDS };
    return {
      change: { draft: f.draft, sessionTags: f.sessionTags, aiFilledKeys: f.filled },
      message: saved ? FILL_MESSAGES.saved : FILL_MESSAGES.unsaved,
    };
  }
  const key = stage === 'plan' ? 'plan_text' : 'report_text';
  const which = stage === 'plan' ? 'plan' : 'report';
  return {
    change: { artifacts: { ...(state.artifacts ?? {}), [key]: text(answerText) } },
    message: saved ? ATTACH_MESSAGES[which].saved : ATTACH_MESSAGES[which].unsaved,
  };
}

// --- the matched website lead ---

export function parseIntakeObject(value) {
  if (isObject(value)) return value;
  try {
    const v = JSON.parse(text(value));
    return isObject(v) ? v : {};
  } catch {
    return {};
  }
}

// The first lead with a name that the contact person's text contains.
export function matchLead(leads, contactPerson) {
  const contact = text(contactPerson).toLowerCase();
  if (contact.trim() === '') return null;
  return (leads ?? []).find((l) => text(l?.name).trim() !== '' && contact.includes(text(l.name).toLowerCase())) ?? null;
}

export function leadSummary(lead, noDescription) {
  const s = text(parseIntakeObject(lead?.intake_json).summary).trim();
  return s === '' ? noDescription : s;
}

// --- durations ---

export function sumVisitMinutes(visits) {
  return (visits ?? []).reduce((sum, v) => {
    const n = Number(v?.minutes);
    return sum + (Number.isFinite(n) && n >= 0 ? n : 0);
  }, 0);
}

export function durationText(minutes) {
  const m = Math.max(0, Math.floor(Number(minutes) || 0));
  const h = Math.floor(m / 60);
  const r = m % 60;
  if (h === 0) return `${r} мин`;
  if (r === 0) return `${h} ч`;
  return `${h} ч ${r} мин`;
}

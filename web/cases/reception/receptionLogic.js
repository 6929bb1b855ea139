// The reception journal's decisions: which record is the primary card, what
// a record card shows, the lead choice, and the two AI actions of the
// structured card (their outgoing text, their answers and what they change).
import { currentEdition, uiText } from '../../common/edition.js';
import { localDate } from '../../common/localDate.js';
import { GENDER_LABELS } from '../../common/cases/model/registry.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { problemKeyLabel, problemKeyMap } from '../../common/cases/taxonomy/catalogues.js';
import { tagListSummary } from '../../common/cases/taxonomy/sessionTags.js';
import { normalizeThemeSelection, themeSelectionText, themesForProblemKeys } from './taxonomy/themeSelection.js';
import {
  CONCERN_KINDS,
  CUSTOM_CHOICE,
  INITIATIVE_KINDS,
  INTAKE_FIELD_LABELS,
  REQUESTER_KINDS,
  leadSnapshot,
  leadToDraft,
  parseIntakeDraft,
  presetChoiceState,
} from './intakeDraft.js';
import { peopleOfLines } from '../../common/privacy/people.js';
import { buildAiChatRequest, readAiAnswer } from '../../common/ai/aiClient.js';

export const INTAKE_STRUCTURE_ACTION = 'structure_primary_intake';
export const SESSION_TAGS_ACTION = 'structure_session_tags';
export const INTAKE_STRUCTURE_FAILED = 'primary_intake_structure_failed';
export const SESSION_TAGS_FAILED = 'session_tags_structure_failed';

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const blank = (v) => text(v).trim() === '';
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// What the form lets the user touch. While the records load nothing is
// editable: the load resets the draft, which would wipe what was typed, and
// may replace the form by the saved card. A save ends in that reload, so
// nothing is editable while it runs either: text typed then would be saved
// with nothing and wiped with the draft.
export function formLocks(status) {
  const busy = status?.kind === 'loading' || status?.kind === 'saving';
  return { fields: busy, controls: busy };
}

export function primaryRecord(records) {
  return (records ?? []).find((r) => Number(r?.session_no) === 0) ?? null;
}

// The records a mode shows: the primary card alone, or every record.
export function shownRecords(records, primaryOnly) {
  if (!primaryOnly) return records ?? [];
  const p = primaryRecord(records);
  return p ? [p] : [];
}

// "dd.mm.yyyy, hh:mm" in the edition's convention; a stored text that is not
// a number of seconds shows as it is.
export function recordedTimeText(recordedAt, edition = currentEdition()) {
  const raw = text(recordedAt).trim();
  if (!/^-?\d+$/.test(raw)) return text(recordedAt);
  const d = new Date(Number(raw) * 1000);
  if (Number.isNaN(d.getTime())) return text(recordedAt);
  return d.toLocaleString(edition === 'ru' ? 'ru-RU' : 'en-US', {
    day: '2-digit',
    month: '2-digit',
    year: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
  });
}

export function recordTitle(record) {
  const n = Number(record?.session_no);
  return n === 0 ? uiText('Карточка', 'Card') : `${uiText('Повторный приём №', 'Follow-up Visit No.')}${record?.session_no}`;
}

function genderText(value, edition) {
  const g = text(value).trim();
  if (g === '' || g === 'unknown' || !Object.hasOwn(GENDER_LABELS, g)) return g === 'unknown' ? '' : g;
  return edition === 'ru' ? GENDER_LABELS[g].ru : GENDER_LABELS[g].en;
}

function themesText(themes, commercial) {
  if (commercial) return themeSelectionText(normalizeThemeSelection(themes, true));
  return tagListSummary(themes, problemKeyLabel);
}

// The label and value rows of a record card; blank values are left out.
export function recordCardRows(record, { expanded = false, commercial = false, edition = currentEdition() } = {}) {
  const d = parseIntakeDraft(record?.content_json);
  const rows = [];
  const add = (label, value) => {
    if (!blank(value)) rows.push({ label, value: text(value) });
  };
  if (expanded && commercial && Number(record?.session_no) === 0) {
    add(uiText('Кто обратился', 'Who contacted'), d.contactedBy);
    add(uiText('Пол объекта', 'Subject gender'), genderText(d.concernSubjectGender, edition));
    add(uiText('Возраст объекта', 'Subject age'), d.concernSubjectAge);
    add(uiText('По поводу кого', 'Regarding whom'), d.concernFor);
    add(uiText('По чьей инициативе', 'Whose initiative'), d.initiative);
    add(uiText('Описание обращения', 'Referral description'), d.primaryDescription);
  } else if (expanded) {
    add(uiText('Контекст / источник', 'Context / Source'), d.requestSource);
    add(uiText('Ситуация', 'Situation'), d.presentingProblem);
    add(uiText('Семейный контекст', 'Family Context'), d.familyContext);
    add(uiText('Школьный / социальный контекст', 'School / Social Context'), d.schoolContext);
    add(uiText('Ресурсы', 'Resources'), d.strengths);
  }
  add(uiText('Риски', 'Risks'), d.riskNotes);
  if (!commercial) add(uiText('Цели / план', 'Goals / Plan'), d.goals);
  if (d.problemThemes) add(INTAKE_FIELD_LABELS.problemThemes, themesText(d.problemThemes, commercial));
  return rows;
}

// --- website leads of the card ---

export function openLeads(leads) {
  return (Array.isArray(leads) ? leads : []).filter((l) => l?.status !== 'closed');
}

function receiptDay(createdAt) {
  const raw = text(createdAt).trim();
  if (!/^\d+$/.test(raw)) return '';
  return localDate(new Date(Number(raw) * 1000));
}

export function leadOptionLabel(lead) {
  return `${text(lead?.name)} · ${receiptDay(lead?.created_at)}`;
}

// The lead "Заполнить из заявки Ruvo" applies: the chosen open lead (or the
// mark's lead), else a lead rebuilt from a mark that holds an intake, else null.
export function leadToApply(leads, chosenId, mark) {
  const id = text(chosenId).trim() || text(mark?.lead_id).trim();
  const listed = id === '' ? null : (leads ?? []).find((l) => text(l?.id) === id);
  if (listed) return listed;
  if (mark && !blank(mark.intake_json)) {
    return { id: text(mark.lead_id), name: text(mark.name), contact: text(mark.contact), intake_json: text(mark.intake_json) };
  }
  return null;
}

export function canApplyLead(chosenId, mark) {
  return !blank(chosenId) || (mark != null && !blank(mark.intake_json));
}

// The draft with a lead's prefill merged in, and the mark to store.
export function applyLead(draft, lead, commercial, now = new Date()) {
  return {
    draft: { ...draft, ...leadToDraft(lead, commercial) },
    mark: { ...leadSnapshot(lead), applied_to_primary_at: now.toISOString() },
  };
}

// --- AI structuring of the card ---

// The notes both AI actions send: description notes, then risk notes.
export function intakeNotesText(draft) {
  return [draft?.primaryDescription_notes, draft?.riskNotes_notes]
    .filter((t) => !blank(t))
    .map(text)
    .join('\n\n')
    .trim();
}

// The people the card's person fields name in the user's own words (a
// preset choice such as "Родитель / законный представитель" names nobody; a
// lead's prefill "[Заявитель: …]" names the lead), for the card's own AI
// requests: typed into the card, they are known to the outgoing guard before
// the card is saved.
const PERSON_FIELDS = [
  ['contactedBy', REQUESTER_KINDS],
  ['concernFor', CONCERN_KINDS],
  ['initiative', INITIATIVE_KINDS],
];

export function receptionPeople(draft) {
  const lines = [];
  for (const [key, options] of PERSON_FIELDS) {
    const value = text(draft?.[key]).trim();
    const preset = options.some((o) => o.id !== CUSTOM_CHOICE && (o.ru === value || o.en === value));
    if (value === '' || preset || presetChoiceState(options, value).choice !== CUSTOM_CHOICE) continue;
    lines.push(value.replace(/^\[Заявитель:\s*(.*)\]$/u, '$1'));
  }
  return peopleOfLines(lines);
}

export function intakeAiBody({ message, context, action, terminalUserId, sessionId, edition = currentEdition(), names }) {
  return buildAiChatRequest(
    {
      mode: 'consultant',
      message: pseudonymise(message, names ?? new Map()),
      context: text(context),
      action,
      lang: 'ru',
      terminalUserId,
      tagsProfile: action === SESSION_TAGS_ACTION ? 'themes_only' : undefined,
    },
    sessionId,
    edition,
  );
}

function allowedKeys(ids, commercial) {
  const allowed = problemKeyMap(commercial);
  return (Array.isArray(ids) ? ids : []).map(text).filter((k) => Object.hasOwn(allowed, k));
}

function themesFrom(themeIds, customThemes, commercial) {
  const catalog = allowedKeys(themeIds, commercial);
  const themes = { catalog, custom: Array.isArray(customThemes) ? customThemes.map(text) : [] };
  const intake = themesForProblemKeys(catalog);
  if (intake.length > 0) themes.intake_theme_ids = intake;
  return themes;
}

// Reads the structuring answer; throws with the service's reason.
export function readIntakeStructure(answer) {
  const read = readAiAnswer(answer, INTAKE_STRUCTURE_FAILED);
  if (!isObject(read.segments)) throw new Error(INTAKE_STRUCTURE_FAILED);
  return { segments: read.segments, themeIds: read.theme_ids, customThemes: read.custom_themes, reply: read.text };
}

// The draft after "Сформировать (ИИ)" of one block ("primaryDescription" or
// "riskNotes"): the three participant fields and the pressed block's result
// take their non-empty segments, the themes are replaced.
export function applyIntakeStructure(draft, result, block, commercial) {
  const next = { ...draft };
  for (const key of ['contactedBy', 'concernFor', 'initiative', block]) {
    const v = text(result.segments[key]);
    if (v.trim() !== '') next[key] = v;
  }
  next.problemThemes = themesFrom(result.themeIds, result.customThemes, commercial);
  return {
    draft: next,
    notice: result.reply || 'Поля карточки и причины обращения заполнены — проверьте и сохраните.',
  };
}

export function readSessionTags(answer) {
  const read = readAiAnswer(answer, SESSION_TAGS_FAILED);
  if (!isObject(read.session_tags)) throw new Error(SESSION_TAGS_FAILED);
  return { sessionTags: read.session_tags, reply: read.text };
}

// The reasons suggestion never overrides themes the user already ticked.
export function applyReasonsSuggestion(draft, result, commercial) {
  const t = draft?.problemThemes;
  const ticked = (Array.isArray(t?.catalog) && t.catalog.length > 0) || (Array.isArray(t?.custom) && t.custom.length > 0);
  if (ticked) {
    return { draft, notice: result.reply || 'ИИ предложил рекомендации, но ваши сохраненные галочки оставлены без изменений.' };
  }
  const s = result.sessionTags;
  return {
    draft: { ...draft, problemThemes: themesFrom(s.theme_ids, s.custom_themes, commercial) },
    notice: result.reply || 'Причины обращения подставлены — проверьте галочки.',
  };
}

// The custom-themes upload input of a saved draft.
export function customThemesInput(draft, commercial) {
  const t = draft?.problemThemes ?? {};
  return {
    customThemes: Array.isArray(t.custom) ? t.custom : [],
    catalogKeys: Array.isArray(t.catalog) ? t.catalog : [],
    intakeThemeIds: Array.isArray(t.intake_theme_ids) ? t.intake_theme_ids : [],
    commercial,
    source: 'primary_intake',
  };
}

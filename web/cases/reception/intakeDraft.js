// The reception record (session record 0 of a case, repeat receptions 1, 2,
// …): its content model, reader and content test; the choice lists of the
// structured card; and the prefill of a card from a website lead.
import { uiText } from '../../common/edition.js';
import { GENDER_LABELS } from '../../common/cases/model/registry.js';
import { problemKeyMap } from '../../common/cases/taxonomy/catalogues.js';
import { randomUuid } from '../../common/ids.js';

export const INTAKE_TEXT_KEYS = Object.freeze([
  'requestSource',
  'presentingProblem',
  'familyContext',
  'schoolContext',
  'strengths',
  'riskNotes',
  'goals',
  'contactedBy',
  'concernFor',
  'concernSubjectGender',
  'concernSubjectAge',
  'initiative',
  'primaryDescription',
  'primaryDescription_notes',
  'riskNotes_notes',
]);
const NOTES_KEYS = new Set(['primaryDescription_notes', 'riskNotes_notes']);

export const INTAKE_FIELD_LABELS = Object.freeze({
  requestSource: uiText('Контекст / источник', 'Context / Source'),
  presentingProblem: uiText('Ситуация / динамика', 'Situation / Dynamics'),
  familyContext: uiText('Семейный контекст', 'Family Context'),
  schoolContext: uiText('Школьный / социальный контекст', 'School / Social Context'),
  strengths: uiText('Ресурсы и сильные стороны', 'Resources and Strengths'),
  riskNotes: uiText('Риски / красные флаги', 'Risks / Red Flags'),
  goals: uiText('Цели / план до следующего контакта', 'Goals / Plan until next contact'),
  contactedBy: uiText('Кто обратился', 'Who contacted'),
  concernFor: uiText('По поводу кого', 'Regarding whom'),
  concernSubjectGender: uiText('Пол', 'Gender'),
  concernSubjectAge: uiText('Возраст (лет)', 'Age (years)'),
  initiative: uiText('По чьей инициативе', 'Whose initiative'),
  primaryDescription: uiText('Описание проблемы..', 'Problem description...'),
  problemThemes: uiText('Причины обращения', 'Reasons for referral'),
});

export const CUSTOM_CHOICE = '__custom__';
// A choice keeps both texts: a card written in one edition is read in the other.
const option = (id, ru, en) => Object.freeze({ id, label: uiText(ru, en), ru, en });
const customOption = () => option(CUSTOM_CHOICE, 'Свой вариант…', 'Custom...');

export const REQUESTER_KINDS = Object.freeze([
  option('client', 'Клиент', 'Client'),
  option('partner', 'Партнёр', 'Partner'),
  option('parent', 'Родитель / законный представитель', 'Parent / legal guardian'),
  option('relative', 'Родственник', 'Relative'),
  option('org_rep', 'Представитель организации', 'Organization representative'),
  customOption(),
]);

export const CONCERN_KINDS = Object.freeze([
  option('client', 'Клиент (сам заявитель)', 'Client (applicant)'),
  option('child', 'Ребёнок / подросток', 'Child / adolescent'),
  option('partner', 'Партнёр', 'Partner'),
  option('parent', 'Родитель', 'Parent'),
  option('relative', 'Родственник', 'Relative'),
  customOption(),
]);

export const INITIATIVE_KINDS = Object.freeze([
  option('self', 'Сам клиент', 'Client themselves'),
  option('relative', 'Родственник', 'Relative'),
  option('organization', 'Организация / учреждение', 'Organization / institution'),
  option('referral', 'Направление специалиста', 'Specialist referral'),
  option('court', 'Суд / госорган', 'Court / government agency'),
  option('recommendation', 'Рекомендация', 'Recommendation'),
  customOption(),
]);

export function subjectGenderOptions() {
  return [
    { id: '', label: uiText('Не указан', 'Not specified') },
    { id: 'male', label: uiText(GENDER_LABELS.male.ru, GENDER_LABELS.male.en) },
    { id: 'female', label: uiText(GENDER_LABELS.female.ru, GENDER_LABELS.female.en) },
  ];
}

// The gender choice shows "unknown" (and anything else) as not specified.
export const subjectGenderValue = (v) => (v === 'male' || v === 'female' ? v : '');

// What a preset choice shows for a stored value: the option whose label is
// the trimmed value, else the custom option with the value as its text.
export function presetChoiceState(options, value) {
  const v = String(value ?? '').trim();
  if (v === '') return { choice: '', customText: '' };
  const hit = options.find((o) => o.id !== CUSTOM_CHOICE && o.label === v);
  return hit ? { choice: hit.id, customText: '' } : { choice: CUSTOM_CHOICE, customText: v };
}

// The value stored when an option is chosen (the custom option starts empty).
export function presetChoiceValue(options, choiceId, customText = '') {
  if (choiceId === CUSTOM_CHOICE) return String(customText ?? '').trim();
  return options.find((o) => o.id === choiceId)?.label ?? '';
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const texts = (v) => (Array.isArray(v) ? v.map((x) => String(x ?? '')) : []);

export function emptyIntakeDraft() {
  return Object.fromEntries(INTAKE_TEXT_KEYS.map((k) => [k, '']));
}

function readThemes(value) {
  const themes = { catalog: texts(value?.catalog), custom: texts(value?.custom) };
  if (Array.isArray(value?.intake_theme_ids) && value.intake_theme_ids.length > 0) themes.intake_theme_ids = texts(value.intake_theme_ids);
  return themes;
}

function parsedContent(content) {
  if (typeof content !== 'string') return content;
  try {
    return JSON.parse(content);
  } catch {
    return null;
  }
}

export function parseIntakeDraft(content) {
  const body = parsedContent(content);
  const draft = emptyIntakeDraft();
  if (!isObject(body)) return draft;
  for (const k of INTAKE_TEXT_KEYS) draft[k] = body[k] == null ? '' : String(body[k]);
  if (body.problemThemes !== undefined) draft.problemThemes = readThemes(body.problemThemes);
  return draft;
}

export function hasIntakeContent(draft) {
  const t = draft?.problemThemes;
  const themed = ['catalog', 'custom', 'intake_theme_ids'].some((k) => Array.isArray(t?.[k]) && t[k].length > 0);
  if (themed) return true;
  return INTAKE_TEXT_KEYS.some((k) => !NOTES_KEYS.has(k) && String(draft?.[k] ?? '').trim() !== '');
}

export function sessionRecordId() {
  return randomUuid();
}

// --- website leads ---

export function parseLeadIntake(intakeText) {
  const t = String(intakeText ?? '').trim();
  if (t === '' || t === '{}') return null;
  try {
    const v = JSON.parse(t);
    return isObject(v) ? v : null;
  } catch {
    return null;
  }
}

const nonBlank = (list) => (Array.isArray(list) ? list : []).map((x) => String(x ?? '').trim()).filter((x) => x !== '');

export function leadBriefLines(intake) {
  if (!isObject(intake)) return [];
  const lines = [];
  const disclaimer = String(intake.disclaimer ?? '');
  if (disclaimer !== '') lines.push(disclaimer);
  for (const b of nonBlank(intake.summary_bullets)) lines.push(`• ${b}`);
  for (const c of nonBlank(intake.clarify_on_first_session)) lines.push(`Уточнить: ${c}`);
  const history = String(intake.history ?? '').trim();
  if (history !== '') lines.push(`История из виджета: ${history}`);
  return lines;
}

export const LEAD_INITIATIVE = 'Обращение через виджет Ruvo на сайте центра';
export const LEAD_CRISIS_RISK = 'По данным виджета: повышенная острота — уточнить риски на встрече.';

// The catalogue theme keys of a lead's intake that the edition allows, in order.
export function leadThemeKeys(intake, commercial) {
  const allowed = problemKeyMap(commercial);
  const keys = intake?.taxonomy_codes?.problem_keys;
  return nonBlank(keys).filter((k) => Object.hasOwn(allowed, k));
}

// The keys a lead fills in a reception card. The lead's contact never enters
// the draft; its name stands only in "Кто обратился".
export function leadToDraft(lead, commercial) {
  const intake = parseLeadIntake(lead?.intake_json);
  const name = String(lead?.name ?? '').trim();
  const draft = {
    contactedBy: name === '' ? '' : `[Заявитель: ${name}]`,
    initiative: LEAD_INITIATIVE,
    primaryDescription: leadBriefLines(intake).join('\n'),
    concernFor: '',
  };
  if (intake?.taxonomy_codes?.crisis_flag) draft.riskNotes = LEAD_CRISIS_RISK;
  draft.problemThemes = { catalog: leadThemeKeys(intake, commercial), custom: [] };
  return draft;
}

// The contact a lead left (phone, e-mail), kept with the lead's mark in the
// case so the centre can reach the client. It is shown on the client's card
// only: it never enters the card's fields, the case context or an AI request.
export function leadContact(mark) {
  return String(mark?.contact ?? '').trim();
}

export function leadSnapshot(lead) {
  return {
    lead_id: String(lead?.id ?? ''),
    name: String(lead?.name ?? ''),
    contact: String(lead?.contact ?? ''),
    intake_json: String(lead?.intake_json ?? ''),
  };
}

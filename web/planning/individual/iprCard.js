// The card of an individual plan (kept in the plan's artifacts under
// "contact_sed"): the personal file of the supported child, the offence
// assessment, the marked risk factors, the planned support actions and the
// result of the support. A new card is the empty object; members and fields
// appear when first edited, and every change gives a new card in which only
// the changed field differs. Nothing here checks required fields: a card is
// stored whatever it holds.
import { newId } from '../../common/cases/model/roles.js';
import { contactsIn, peopleOfLines } from '../../common/privacy/people.js';
import { RISK_SPHERES } from './riskSpheres.js';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const given = (v) => typeof v === 'string' && v.trim() !== '';
const member = (card, key) => (isObject(card?.[key]) ? card[key] : {});

export const CARD_KEY = 'contact_sed';

const field = (key, kind, label, extra = {}) => Object.freeze({ key, kind, label, ...extra });
const option = (value, label) => Object.freeze({ value, label });

export const GENDER_OPTIONS = Object.freeze([option('', 'Не выбран'), option('male', 'Мужской'), option('female', 'Женский')]);

export const DEMOGRAPHIC_FIELDS = Object.freeze([
  field('gender', 'select', 'Gender *', { options: GENDER_OPTIONS }),
  field('birthDate', 'date', 'Дата рождения *'),
  field('citizenship', 'text', 'Гражданство *', { placeholder: 'Россия по умолчанию' }),
  field('birthPlace', 'text', 'Место рождения *'),
  field('registrationAddress', 'text', 'Адрес регистрации *'),
  field('actualAddress', 'text', 'Адрес фактического проживания', { placeholder: 'Совпадает / иной' }),
  field('phone', 'text', 'Телефон / Мессенджеры'),
  field('socialLinks', 'text', 'Ссылки на социальные сети'),
  field('documents', 'lines', 'Документы *', { placeholder: 'Паспорт / Свидетельство о рождении, СНИЛС, полис...' }),
  field('parents', 'lines', 'Родители (законные представители) *', {
    placeholder: 'ФИО, контакты, степень родства, характер занятий...',
  }),
]);

export const CLIENT_CATEGORY_OPTIONS = Object.freeze([
  option('', 'Не выбрана'),
  option('adm', 'Совершившие административные правонарушения'),
  option('crim_underage', 'Совершившие общественно-опасные деяния (до возраста уг. отв.)'),
  option('crim_non_rehab', 'Освобожденные от уг. ответственности по нереабилитирующим основаниям'),
  option('prevention', 'В целях предупреждения правонарушений'),
  option('convicted_non_custodial', 'Осужденные к наказаниям без лишения свободы'),
  option('crim_prosecuted', 'Находящиеся в сфере уголовного преследования'),
]);

export const OFFENSE_FIELDS = Object.freeze([
  field('basis', 'text', 'Основания постановки на социальное сопровождение *', {
    placeholder: 'Постановление КДНиЗП, сообщение ПДН, направление УИИ и т.д.',
  }),
  field('articles', 'text', 'Классификация правонарушения (статьи АУ и УК, комментарий) *', {
    placeholder: 'Например: ст. 20.21 КоАП РФ (алкоголь), ст. 158 УК РФ (кража)',
  }),
  field('clientCategory', 'select', 'Категория клиента *', { options: CLIENT_CATEGORY_OPTIONS }),
  field('registrations', 'text', 'Клиент состоит (состоял) на учёте', { placeholder: 'ОДН УМВД, КДН, опека, ПНД, НД...' }),
]);

export const SOP_LABEL = 'Признан находящимся в социально опасном положении (СОП)';

export const CONCLUSION_STATUS_OPTIONS = Object.freeze([
  option('', 'Не принято / Сопровождение продолжается'),
  option('completed', 'Завершить социальное сопровождение клиента в связи с выполнением плана ИПР'),
  option('extended', 'Продлить социальное сопровождение'),
  option('cancelled_other', 'Завершить социальное сопровождение клиента по другим причинам'),
]);

export const CLOSE_REASON_OPTIONS = Object.freeze([
  option('', 'Не выбрано'),
  option('transfer_oksp', 'Передача в ОКСП в связи с совершением преступления и мерой не связанной с лишением свободы'),
  option('custody_prison', 'Заключение под стражу или реальное осуждение с лишением свободы'),
  option('shelter', 'Помещение клиента в социозащитное учреждение'),
  option('health_oo', 'Помещение клиента в учреждение здравоохранения'),
  option('social_service', 'На сопровождение в учреждение социального обслуживания населения (КЦСОН)'),
  option('closed_school', 'В специальное учебно-воспитательное учреждение закрытого типа'),
  option('relocation', 'Смена постоянного места жительства (выезд за пределы Санкт-Петербурга)'),
  option('no_contact', 'Невозможность сопровождения по независящим причинам (нет контакта/недоступен)'),
  option('age_18', 'Достижение 18 лет'),
  option('death', 'Смерть клиента'),
]);

export const CONCLUSION_LABELS = Object.freeze({
  status: 'Решение по итогам сопровождения *',
  monthsExtension: 'Продлить на срок (количество месяцев)',
  closeReason: 'Основания снятия с регламентного сопровождения в ОССНП *',
  notes: 'Заключительное текстовое резюме',
});

export const ACTION_COLUMNS = Object.freeze([
  field('actionName', 'text', 'Трудовое действие *', { placeholder: 'Трудовое действие' }),
  field('plannedDate', 'date', 'План (дата)'),
  field('actualDate', 'date', 'Fact (дата)'),
  field('executor', 'text', 'Исполнитель', { placeholder: 'Исполнитель' }),
  field('notes', 'text', 'Пояснения ожидаемых/достигнутых результатов', { placeholder: 'Текстовое пояснение' }),
]);

export function optionLabel(options, value) {
  return options.find((o) => o.value === (value ?? ''))?.label ?? String(value ?? '');
}

// The card kept in a plan's artifacts object; an empty object when absent.
export function cardOfArtifacts(artifacts) {
  return isObject(artifacts?.[CARD_KEY]) ? artifacts[CARD_KEY] : {};
}

export function cardActions(card) {
  return Array.isArray(card?.actions) ? card.actions : [];
}

export function sphereMarks(card, sphereId) {
  const list = member(card, 'risks')[sphereId];
  return Array.isArray(list) ? list : [];
}

// One field of demographics, offense or conclusions set; a cleared text is
// stored as the empty text.
export function setCardField(card, memberKey, key, value) {
  return { ...card, [memberKey]: { ...member(card, memberKey), [key]: value } };
}

// Ticking appends the item's key to its sphere's list, unticking removes it
// (the sphere's key stays, with an empty list).
export function markRisk(card, sphereId, key, on) {
  const list = sphereMarks(card, sphereId);
  const next = on ? (list.includes(key) ? list : [...list, key]) : list.filter((k) => k !== key);
  return { ...card, risks: { ...member(card, 'risks'), [sphereId]: next } };
}

export function newAction(category, actionName = '', id = newId()) {
  return { id, category, actionName, plannedDate: '', executor: '', notes: '' };
}

export function addAction(card, category, actionName = '', id = newId()) {
  return { ...card, actions: [...cardActions(card), newAction(category, actionName, id)] };
}

export function updateAction(card, id, key, value) {
  return { ...card, actions: cardActions(card).map((a) => (a?.id === id ? { ...a, [key]: value } : a)) };
}

export function removeAction(card, id) {
  return { ...card, actions: cardActions(card).filter((a) => a?.id !== id) };
}

// The months field's text read as a base-10 whole number; no number, or a
// value under the field's smallest value 1, removes the stored months.
export function setMonthsExtension(card, text) {
  const n = Number.parseInt(String(text ?? ''), 10);
  const conclusions = { ...member(card, 'conclusions') };
  if (Number.isFinite(n) && n >= 1) conclusions.monthsExtension = n;
  else delete conclusions.monthsExtension;
  return { ...card, conclusions };
}

export const RISK_HIGH_ABOVE = 10;
export const RISK_MEDIUM_ABOVE = 4;

export function riskLevel(index) {
  if (index > RISK_HIGH_ABOVE) return 'high';
  if (index > RISK_MEDIUM_ABOVE) return 'medium';
  return 'low';
}

export const RISK_LEVEL_TEXT = Object.freeze({ high: '🔴 High', medium: '🟡 Medium', low: '🟢 Low' });

// Marks per sphere of the checklist, in catalogue order (every entry of a
// sphere's list counts), and their sum with its level; lists under keys that
// are no sphere id are kept in the card but not counted.
export function riskCounts(card) {
  const counts = RISK_SPHERES.map((s) => ({ id: s.id, count: sphereMarks(card, s.id).length }));
  const index = counts.reduce((sum, c) => sum + c.count, 0);
  return { counts, index, level: riskLevel(index) };
}

// ---- The card as the AI panels send it ----------------------------------

export const AGE_BANDS = Object.freeze([
  Object.freeze({ upTo: 6, label: 'до 7 лет' }),
  Object.freeze({ upTo: 10, label: '7–10 лет' }),
  Object.freeze({ upTo: 14, label: '11–14 лет' }),
  Object.freeze({ upTo: 17, label: '15–17 лет' }),
  Object.freeze({ upTo: Infinity, label: '18 лет и старше' }),
]);

// Whole years between an ISO birth date and now, or null for a date that
// cannot be read or lies in the future.
export function ageYears(birthDate, now = new Date()) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(birthDate ?? '').trim());
  if (!m) return null;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  let age = now.getFullYear() - y;
  if (now.getMonth() + 1 < mo || (now.getMonth() + 1 === mo && now.getDate() < d)) age -= 1;
  return age >= 0 && age < 150 ? age : null;
}

export function ageBand(birthDate, now = new Date()) {
  const age = ageYears(birthDate, now);
  return age === null ? null : AGE_BANDS.find((b) => age <= b.upTo).label;
}

// What of the personal file may leave the machine: the gender and the age
// band. Birth date, citizenship, birth place, addresses, phone, social links,
// documents and parents stay on the page.
export function outgoingDemographics(demographics, now = new Date()) {
  const d = isObject(demographics) ? demographics : {};
  const out = {};
  if (given(d.gender)) out.gender = d.gender;
  const band = ageBand(d.birthDate, now);
  if (band !== null) out.ageBand = band;
  return out;
}

const compact = (value, empty) => JSON.stringify(value ?? empty);

// The people the card names (each parents' line, the child's phone, birth
// date and home addresses, each action's executor), for the card's own AI
// requests: typed into the card, they are known to the outgoing guard before
// the card is saved.
export function cardPeople(card) {
  const d = member(card, 'demographics');
  const lines = String(typeof d.parents === 'string' ? d.parents : '').split('\n');
  for (const action of cardActions(card)) if (given(action?.executor)) lines.push(action.executor);
  const people = peopleOfLines(lines);
  const { phones, emails } = contactsIn(d.phone);
  const birthDates = given(d.birthDate) ? [d.birthDate.trim()] : [];
  const addresses = [d.registrationAddress, d.actualAddress].filter(given).map((a) => a.trim());
  if (phones.length + emails.length + birthDates.length + addresses.length > 0) {
    people.push({ names: [], phones, emails, birthDates, ...(addresses.length > 0 ? { addresses } : {}) });
  }
  return people;
}

// The card text the AI panels send as their document context, six lines.
// The screen's pseudonymisation (names, phones, e-mails, documents,
// addresses) runs over it before it is sent.
export function buildIprCardContext(card, now = new Date()) {
  const c = isObject(card) ? card : {};
  return [
    '[Текущая карта сопровождаемого]',
    `Демография: ${compact(isObject(c.demographics) ? outgoingDemographics(c.demographics, now) : undefined, {})}`,
    `Статьи/Учет (Оценка ситуации): ${compact(c.offense, {})}`,
    `Отмеченные риски: ${compact(c.risks, {})}`,
    `Запланированные действия: ${compact(c.actions, [])}`,
    `Итог: ${compact(c.conclusions, {})}`,
  ].join('\n');
}

// ---- Applying AI answers -------------------------------------------------

// The gender of a fill answer, anywhere in the lower-cased text ("Пол:
// женский" too): "жен" or "female" is female, else "муж" or "male" is male
// (female is tried first, since "female" contains "male"); anything else,
// such as "не указан", is no answer (null), and the card's field stays as it
// was.
export function genderFromAnswer(text) {
  const t = String(text ?? '').toLowerCase();
  if (t.includes('жен') || t.includes('female')) return 'female';
  if (t.includes('муж') || t.includes('male')) return 'male';
  return null;
}

function parsedJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

const FILL_DEMOGRAPHICS = ['birthPlace', 'citizenship', 'parents', 'actualAddress'];
const FILL_OFFENSE = ['basis', 'articles', 'registrations'];

// A fill answer's segments spread over the card; only the listed fields are
// filled, each only from a non-empty value.
export function applyFillAnswer(card, segments) {
  if (!isObject(segments)) return card;
  const out = { ...card };
  const demographics = { ...member(card, 'demographics') };
  const offense = { ...member(card, 'offense') };
  const risks = { ...member(card, 'risks') };
  const gender = given(segments.gender) ? genderFromAnswer(segments.gender) : null;
  if (gender !== null) demographics.gender = gender;
  for (const k of FILL_DEMOGRAPHICS) if (given(segments[k])) demographics[k] = segments[k];
  for (const k of FILL_OFFENSE) if (given(segments[k])) offense[k] = segments[k];
  const detected = given(segments.detected_risks) ? parsedJson(segments.detected_risks) : undefined;
  if (isObject(detected)) {
    for (const [sphereId, list] of Object.entries(detected)) if (Array.isArray(list)) risks[sphereId] = list;
  }
  const put = (key, value) => {
    if (isObject(card?.[key]) || Object.keys(value).length > 0) out[key] = value;
  };
  put('demographics', demographics);
  put('offense', offense);
  put('risks', risks);
  return out;
}

const textOr = (v) => (typeof v === 'string' ? v : '');

// A plan answer's suggested actions appended as new actions; text that is
// not a JSON list adds nothing.
export function applyPlanAnswer(card, segments, makeId = newId) {
  const raw = segments?.suggested_actions;
  const list = Array.isArray(raw) ? raw : given(raw) ? parsedJson(raw) : undefined;
  if (!Array.isArray(list)) return card;
  const added = list
    .filter((a) => isObject(a) && given(a.category) && given(a.actionName))
    .map((a) => ({
      id: makeId(),
      category: a.category,
      actionName: a.actionName,
      plannedDate: textOr(a.plannedDate),
      executor: textOr(a.executor),
      notes: textOr(a.notes),
    }));
  return added.length === 0 ? card : { ...card, actions: [...cardActions(card), ...added] };
}

// A report answer: its text replaces the summary, its status and close reason
// replace the card's when given.
export function applyReportAnswer(card, text, segments) {
  if (!isObject(segments)) return card;
  const conclusions = { ...member(card, 'conclusions') };
  if (given(segments.status)) conclusions.status = segments.status;
  if (given(segments.closeReason)) conclusions.closeReason = segments.closeReason;
  conclusions.notes = String(text ?? '');
  return { ...card, conclusions };
}

// ---- The traces strip ----------------------------------------------------

const EXPERT_SHORT = Object.freeze({ conclusion: '025/u', fba: 'FBA', bip: 'BIP', child_profile: 'Profile' });

function usDate(stamp) {
  const seconds = Number(stamp);
  if (!Number.isFinite(seconds)) return '';
  return new Date(seconds * 1000).toLocaleDateString('en-US');
}

// One badge per visit, in the order given (newest first); numbers count from
// the oldest visit.
export function visitBadges(visits) {
  const list = Array.isArray(visits) ? visits : [];
  return list.map((v, i) => ({
    key: String(v?.entry_id ?? i),
    label: `🗓 Session ${list.length - i} (${usDate(v?.created_at)})`,
  }));
}

// One badge per whole-case expert result with a text, in the map's order.
export function expertBadges(artifacts) {
  const map = isObject(artifacts?.expert) ? artifacts.expert : {};
  const out = [];
  for (const [id, result] of Object.entries(map)) {
    const text = typeof result?.text === 'string' ? result.text : '';
    if (text.trim() === '') continue;
    out.push({ id, label: `🔬 ${Object.hasOwn(EXPERT_SHORT, id) ? EXPERT_SHORT[id] : id}`, title: `${text.slice(0, 200)}...` });
  }
  return out;
}

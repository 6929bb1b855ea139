// The work taxonomy: problem keys with their groups and legacy aliases,
// session formats, therapy methods and techniques, built on first use.
import { currentEdition, uiText } from '../../edition.js';
import { onFirstUse } from '../../firstUse.js';

const key = (id, group, school, ru, en) => Object.freeze({ id, group, school, ru, en });

export const problemKeyList = onFirstUse(() =>
  Object.freeze([
    key('EDU_LRN', 'education', true, 'Учёба, оценки, домашние задания', 'Studies, grades, homework'),
    key('EDU_PATH', 'education', true, 'Выбор школы, траектория обучения', 'School choice, learning path'),
    key('EDU_CAREER', 'education', true, 'Профориентация, «кем быть»', 'Career counseling, vocational'),
    key('EDU_SELF', 'education', true, 'Уверенность в учёбе, страх ошибки', 'Study confidence, fear of error'),
    key('DEV_SELF', 'development', true, 'Самооценка, идентичность, «кто я»', 'Self-esteem, identity, self-image'),
    key('DEV_EMO', 'development', true, 'Эмоции, тревога, злость, апатия', 'Emotions, anxiety, anger, apathy'),
    key('DEV_COMM', 'development', true, 'Общение, социальные навыки', 'Communication, social skills'),
    key('DEV_WILL', 'development', true, 'Самоконтроль, импульсивность, границы', 'Self-control, impulsivity, boundaries'),
    key('DEV_TIME', 'development', true, 'Режим, прокрастинация, гаджеты и время', 'Schedule, procrastination, screen time'),
    key('REL_FAM', 'relationships', true, 'Конфликты в семье, «не слышит», дистанция', 'Family conflicts, parent-child distance'),
    key('REL_PEER', 'relationships', true, 'Дружба, одиночество, давление сверстников', 'Friendship, loneliness, peer pressure'),
    key('REL_LOVE', 'relationships', true, 'Первые отношения, расставания', 'First relationship, breakups'),
    key('REL_DEP', 'relationships', false, 'Созависимость, эмоциональная зависимость в паре', 'Codependency, couple relationships'),
    key('PREV_BULL', 'prevention', true, 'Буллинг, травля', 'Bullying, harassment'),
    key('PREV_AGGR', 'prevention', true, 'Агрессия, вспышки, «срывается»', 'Aggression, outbursts, losing temper'),
    key('PREV_DEL', 'prevention', true, 'Рискованное поведение, вещества', 'Substance use, risky behavior'),
    key('PREV_VICT', 'prevention', true, 'Насилие, травма, жертва', 'Violence, trauma, victimization'),
    key('PREV_CYBER', 'prevention', true, 'Киберриски, соцсети, онлайн-общение', 'Cyber risks, social networks, online safety'),
    key('SEX_CONSENT', 'sexuality_edu', true, 'Согласие, границы, безопасность', 'Consent, boundaries, safety'),
    key('SEX_PUBERTY', 'sexuality_edu', true, 'Пубертат, изменения тела', 'Puberty, body changes'),
    key('SEX_SAFETY', 'sexuality_edu', true, 'Безопасность, защита от насилия', 'Safety, abuse prevention'),
    key('SEX_RELATIONS', 'sexuality_edu', true, 'Отношения и близость (просвещение)', 'Relationships and intimacy education'),
    key('SEX_IDENTITY', 'sexuality_edu', true, 'Гендерная и сексуальная идентичность', 'Gender and sexual identity'),
    key('ORG_LAW', 'adult_org', false, 'Правовые/организационные вопросы', 'Legal and organizational issues'),
    key('ORG_BURN', 'adult_org', false, 'Выгорание специалиста / родителя', 'Specialist or parent burnout'),
    key('ORG_CLIM', 'adult_org', false, 'Климат в коллективе, команда', 'Team climate, teamwork'),
    key('ORG_SUP', 'adult_org', false, 'Супервизия, поддержка специалистов', 'Supervision, peer support'),
  ]),
);

const problemKeyGroupList = onFirstUse(() =>
  Object.freeze([
    Object.freeze({ id: 'education', ru: 'Учёба и карьера', en: 'Education and Career' }),
    Object.freeze({ id: 'development', ru: 'Развитие и эмоции', en: 'Development and Emotions' }),
    Object.freeze({ id: 'relationships', ru: 'Семья и отношения', en: 'Family and Relationships' }),
    Object.freeze({ id: 'prevention', ru: 'Риски и безопасность', en: 'Risks and Safety' }),
    Object.freeze({ id: 'sexuality_edu', ru: 'Половое просвещение', en: 'Sexuality Education' }),
    Object.freeze({ id: 'adult_org', ru: 'Работа, право, профессиональный контур', en: 'Work and Legal Issues' }),
  ]),
);

export const LEGACY_THEME_ALIASES = Object.freeze({
  bullying_victim: 'PREV_BULL',
  bullying_aggressor: 'PREV_AGGR',
  self_harm_suicidal: 'PREV_VICT',
  academic_motivation: 'EDU_LRN',
  family_conflict: 'REL_FAM',
  family_crisis: 'REL_FAM',
  addiction_substance: 'PREV_DEL',
  addiction_screen: 'PREV_DEL',
  anxiety_fears: 'DEV_EMO',
  depressive_state: 'DEV_EMO',
  loneliness_isolation: 'REL_PEER',
  identity_self_esteem: 'DEV_SELF',
  trauma_experience: 'PREV_VICT',
  criminal_behavior: 'PREV_AGGR',
});

const option = (id, ru, en) => Object.freeze({ id, ru, en });

export const sessionFormatList = onFirstUse(() =>
  Object.freeze([
    option('diagnostic', 'Диагностическая / intake-беседа', 'Diagnostic / intake interview'),
    option('motivational_interview', 'Мотивационное интервью', 'Motivational interview'),
    option('psychoeducation', 'Психообразование', 'Psychoeducation'),
    option('mediation', 'Медиация / переговоры', 'Mediation / negotiation'),
    option('therapy_work', 'Рабочая терапевтическая сессия', 'Therapeutic work session'),
    option('crisis', 'Кризисное вмешательство', 'Crisis intervention'),
    option('closing_review', 'Завершающая / ревизия целей', 'Closing / goal review'),
  ]),
);

export const therapyMethodList = onFirstUse(() =>
  Object.freeze([
    option('cbt', 'КПТ', 'CBT'),
    option('nvc', 'ННО / ненасильственное общение', 'NVC / nonviolent communication'),
    option('ta', 'Транзактный анализ', 'Transactional Analysis'),
    option('schema', 'Схема-терапия', 'Schema Therapy'),
    option('fairy_tale', 'Сказкотерапия', 'Narrative Therapy'),
    option('gestalt', 'Гештальт', 'Gestalt'),
    option('psychoanalysis', 'Психоанализ', 'Psychoanalysis'),
    option('dbt', 'ДБТ', 'DBT'),
    option('sfbt', 'Краткосрочная терапия, ориентированная на решение', 'Solution-Focused Brief Therapy'),
    option('act', 'ACT / принятие и ответственность', 'ACT / Acceptance & Commitment'),
    option('family_sys', 'Семейные системы', 'Family Systems'),
    option('provocative', 'Провокативная терапия', 'Provocative Therapy'),
  ]),
);

const technique = (id, label, method) => Object.freeze({ id, label, method });

export const techniqueList = onFirstUse(() =>
  Object.freeze([
    technique('thought_record', 'Дневник мыслей', 'cbt'),
    technique('cognitive_restructuring', 'Когнитивная реструктуризация', 'cbt'),
    technique('socratic_questioning', 'Сократовский диалог', 'cbt'),
    technique('behavioral_experiment', 'Поведенческий эксперимент', 'cbt'),
    technique('exposure_in_vivo', 'Экспозиция in vivo', 'cbt'),
    technique('activity_scheduling', 'Планирование активности', 'cbt'),
    technique('problem_solving_therapy', 'Проблемно-ориентированная терапия', 'cbt'),
    technique('decatastrophizing', 'Декатастрофизация', 'cbt'),
    technique('defusion', 'Дефузия', 'act'),
    technique('values_clarification', 'Прояснение ценностей', 'act'),
    technique('mi_oars', 'Мотивационное интервью (OARS)', 'nvc'),
    technique('empty_chair', 'Техника «пустой стул»', 'gestalt'),
    technique('miracle_question', 'Чудесный вопрос', 'sfbt'),
    technique('genogram', 'Генограмма', 'family_sys'),
    technique('psychoeducation_block', 'Психообразовательный блок', 'cbt'),
  ]),
);

const byId = (list) => Object.freeze(Object.fromEntries(list.map((x) => [x.id, x])));

const problemKeyById = onFirstUse(() => byId(problemKeyList()));
const formatById = onFirstUse(() => byId(sessionFormatList()));
const methodById = onFirstUse(() => byId(therapyMethodList()));

export const allProblemKeyIds = onFirstUse(() => Object.freeze(problemKeyList().map((k) => k.id)));
export const allProblemKeysAllowed = onFirstUse(() => Object.freeze(Object.fromEntries(allProblemKeyIds().map((id) => [id, true]))));
export const sessionFormatIds = formatById;
export const therapyMethodIds = methodById;
export const techniqueIds = onFirstUse(() => byId(techniqueList()));

const schoolKeys = onFirstUse(() =>
  Object.freeze(
    problemKeyList()
      .filter((k) => k.school)
      .map((k) => k.id),
  ),
);
const commercialKeys = onFirstUse(() =>
  Object.freeze([
    ...schoolKeys(),
    ...problemKeyList()
      .filter((k) => !k.school)
      .map((k) => k.id),
  ]),
);

// The edition's keys: the school ones, then (commercial) the adult ones.
export function problemKeysFor(commercial) {
  return [...(commercial === true ? commercialKeys() : schoolKeys())];
}

export function problemKeyLabel(id) {
  const k = Object.hasOwn(problemKeyById(), id) ? problemKeyById()[id] : null;
  if (!k) return String(id ?? '');
  return currentEdition() === 'intl' && k.en ? k.en : k.ru;
}

export function problemKeyOptions(commercial) {
  return problemKeysFor(commercial).map((id) => ({ id, label: problemKeyLabel(id) }));
}

// The edition's problem keys by id: the allowed theme ids of the edition.
export function problemKeyMap(commercial) {
  return Object.fromEntries(problemKeyOptions(commercial).map((o) => [o.id, o]));
}

export function problemKeyGroups(commercial) {
  const keys = problemKeysFor(commercial);
  return problemKeyGroupList()
    .map((g) => ({
      id: g.id,
      label: uiText(g.ru, g.en),
      keys: keys.filter((id) => problemKeyById()[id].group === g.id),
    }))
    .filter((g) => g.keys.length > 0);
}

function labelOf(table, id) {
  const o = Object.hasOwn(table, id) ? table[id] : null;
  return o ? uiText(o.ru, o.en) : String(id ?? '');
}

export function sessionFormatLabel(id) {
  return labelOf(formatById(), id);
}

export function methodLabel(id) {
  return labelOf(methodById(), id);
}

// {id, label} options of the format and method pickers.
export function sessionFormatOptions() {
  return sessionFormatList().map((o) => ({ id: o.id, label: sessionFormatLabel(o.id) }));
}

export function therapyMethodOptions() {
  return therapyMethodList().map((o) => ({ id: o.id, label: methodLabel(o.id) }));
}

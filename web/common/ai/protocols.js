// The fixed vocabulary of AI requests: expert protocols, default prompts of
// the expert, architect and structuring actions, consultant sub-modes,
// educator and workspace mode texts, and the document kinds.
// Entries that follow the edition are fixed once when the page starts (the
// edition does not change while the page runs).
import { currentEdition, uiText } from '../edition.js';
import { documentCategories, documentKindFor, documentKindLabel, documentStages } from '../documentKinds.js';

export const DOCUMENT_CATEGORIES = documentCategories;
export const DOCUMENT_STAGES = documentStages;
export { documentKindFor, documentKindLabel };

function protocolTable(labels, aiPrompts) {
  const entry = (id) => Object.freeze({ id, label: labels[id] });
  return Object.freeze({
    protocols: Object.freeze({
      caseExpertise: Object.freeze(['child_profile', 'conclusion', 'fba', 'bip', 'mdr', 'audit'].map(entry)),
      iprExpertise: Object.freeze(['child_profile', 'conclusion', 'fba', 'mdr'].map(entry)),
    }),
    aiPrompts: Object.freeze(aiPrompts),
    labels: Object.freeze(labels),
  });
}

export const EXPERT_PROTOCOLS_RU = protocolTable(
  {
    child_profile: 'Характеристика',
    conclusion: '025/у',
    fba: 'ФАП',
    bip: 'BIP',
    mdr: 'ППк',
    audit: 'Аудит',
    program_audit: 'Анализ профилактической программы',
  },
  {
    conclusion: 'Сформируй психологическое заключение по структуре формы 025/у на основе предоставленных материалов.',
    mdr: 'Сформируй заключение ППк по предоставленным материалам.',
  },
);

export const EXPERT_PROTOCOLS_EN = protocolTable(
  {
    child_profile: 'Profile',
    conclusion: 'Psychological Report',
    fba: 'FBA',
    bip: 'BIP',
    mdr: 'MDR',
    audit: 'Audit',
    program_audit: 'Program Audit',
  },
  {
    conclusion: 'Draft a comprehensive psychological report based on the provided materials.',
    mdr: 'Draft a Multi-Disciplinary Review (MDR) based on the provided materials.',
  },
);

export function protocolsOfEdition(edition) {
  return edition === 'intl' ? EXPERT_PROTOCOLS_EN : EXPERT_PROTOCOLS_RU;
}

const START_EDITION = currentEdition();

export const CASE_EXPERTISE_PROTOCOLS = protocolsOfEdition(START_EDITION).protocols.caseExpertise;

export function expertPromptsOf(edition) {
  const { aiPrompts } = protocolsOfEdition(edition);
  return Object.freeze({
    audit: 'Проведи подробный методический аудит предоставленного материала.',
    conclusion: aiPrompts.conclusion,
    fba: 'Сделай функциональный анализ поведения (ФАП / FBA): триггеры (A), поведение (B), последствия (C), гипотеза о функции по предоставленным материалам.',
    bip: 'Сформируй план поведенческого вмешательства (BIP): целевое поведение, стратегии предупреждения, стратегии реагирования, кризисный протокол, упражнения навыков — по предоставленным материалам.',
    mdr: aiPrompts.mdr,
  });
}

export const EXPERT_PROMPTS = expertPromptsOf(START_EDITION);

// Longer messages that win over EXPERT_PROMPTS where both hold a key.
export const PROTOCOL_PROMPTS = Object.freeze({
  child_profile:
    'Проанализируй характеристику ребёнка по приложенным материалам и контексту кейса: сильные стороны, зоны риска, особенности развития и поведения. Структурируй вывод для карточки сопровождения без ФИО.',
  program_audit: 'Проведи методический аудит профилактической программы организации: цели, охват, методы, риски, соответствие стандартам и рекомендации.',
  bip: 'Сформируй План поведенческого вмешательства (BIP) на основе приложенных материалов и данных ФАП. Структура: целевое поведение (что учить взамен), предшественные стратегии (что делать до), стратегии реагирования, кризисный протокол, упражнения навыков и роли разных взрослых. Без выдуманных фактов и без ФИО.',
});

export function expertPrompt(protocolId, prompts = EXPERT_PROMPTS) {
  if (Object.hasOwn(PROTOCOL_PROMPTS, protocolId)) return PROTOCOL_PROMPTS[protocolId];
  if (Object.hasOwn(prompts, protocolId)) return prompts[protocolId];
  return prompts.audit;
}

export const ARCHITECT_DEFAULT_PROMPT = 'Сформируй документ выбранного типа на основе приложенных материалов и рекомендаций экспертизы.';

export const ARCHITECT_PROMPTS = Object.freeze({
  group_plan:
    'Сформируй план профилактического группового занятия по данным карточки. Сначала задай 2–4 уточняющих вопроса, если не хватает контекста. Когда информации достаточно — предложи структурированный план с этапами, методами и упражнениями (конструктор упражнений).',
  group_report:
    'Сформируй отчёт о проведении группового занятия на основе карточки, заметок и сохранённого плана. Уточни у специалиста, что включить в итоговый документ, затем предложи структурированный отчёт.',
  consultation_plan:
    'Сформируй план индивидуальной консультации / сопровождения по данным карточки сессии и контексту кейса. Уточни цели и ограничения, затем предложи структурированный план встреч и вмешательств.',
  consultation_report:
    'Сформируй заключение / отчёт по клиенту на основе всей карточки дела, визитов, сводки и сохранённых экспертных заключений. Структурируй выводы, динамику, рекомендации и ограничения. Без выдуманных фактов и без подмены очной работы.',
  case_report:
    'Сформируй итоговый отчёт по делу с несколькими участниками (пара, семья, группа, ситуация). Опирайся на название и вид дела, на участников (по их маркерам), на контекст дела и на готовые материалы индивидуальных карточек участников, если контекст их содержит. Не пиши новые индивидуальные заключения и не повторяй карточки консультаций. Структура: картина ситуации, роли участников, риски, сделанное, выводы и рекомендации. Без ФИО и выдуманных фактов.',
  ipr_plan:
    'Сформируй план индивидуального профилактического маршрута (ИПР) по данным кейса, шагам и материалам. Согласуй цели, сроки и ответственных, затем предложи структурированный план.',
  ipr_report: 'Сформируй отчёт о реализации ИПР: выполненные шаги, динамика, риски и рекомендации на следующий период.',
  safety_plan: 'Сформируй план профилактической программы организации (безопасная среда): цели, охват, мероприятия, ресурсы и индикаторы.',
  safety_report: 'Сформируй отчёт о реализации профилактической программы организации: факты, охват, эффекты и план корректировки.',
});

export function architectPrompt(category, stage) {
  const key = `${category}_${stage}`;
  return Object.hasOwn(ARCHITECT_PROMPTS, key) ? ARCHITECT_PROMPTS[key] : ARCHITECT_PROMPTS.group_plan;
}

const TEXT_TO_SPLIT = 'Текст для разбора:\n';

const CONSULTATION_STRUCTURING = [
  'Ты — ассистент школьного психолога. Тебе дан надиктованный или вставленный текст сессии.',
  'Разложи его строго по четырём полям карточки визита.',
  '',
  '=== ПОЛЯ КАРТОЧКИ ===',
  '1. observations — «Что было на встрече».',
  'Что именно: жалобы и запрос клиента, факты, поведение, эмоции, контекст, как прошла встреча.',
  'НЕ включай сюда: действия и техники специалиста, его выводы и рекомендации.',
  '2. intervention — «Что делали».',
  'Что именно: техники, методы, вопросы, упражнения и действия специалиста на встрече.',
  'НЕ включай сюда: жалобы и слова клиента, выводы специалиста, задания на дом.',
  '3. assessmentResponse — «Текущие выводы».',
  'Что именно: интерпретация специалиста, что стало лучше или хуже, отклик клиента, профессиональная оценка.',
  'НЕ включай сюда: пересказ встречи и перечень техник.',
  '4. plan — «Рекомендации и задания».',
  'Что именно: домашние задания, договорённости, что сделать до следующего визита, когда следующий контакт.',
  'НЕ включай сюда: описание прошедшей встречи и выводы.',
  '',
  '=== ПРАВИЛА ===',
  '- Если в тексте нет сведений для поля, оставь его пустым и ничего не выдумывай.',
  '- Не повторяй одну и ту же информацию в нескольких полях.',
  '- Подбери коды категорий проблем из каталога (например REL_PEER, PSY_ANXIETY, FAM_CONFLICT) и верни их через запятую в поле themes.',
  '- Верни структурированный JSON с ключами observations, intervention, assessmentResponse, plan, themes, goal.',
  '',
  TEXT_TO_SPLIT,
].join('\n');

// Prompts that ask the model to split a dictated or pasted text into the
// fields of a card; the caller appends the text after one more line break.
export const STRUCTURING_PROMPTS = Object.freeze({
  consultation: CONSULTATION_STRUCTURING,
  default: `Проанализируй текст и разложи его по соответствующим полям.\n${TEXT_TO_SPLIT}`,
});

export function structuringPrompt(category) {
  return Object.hasOwn(STRUCTURING_PROMPTS, category) && category !== 'default' ? STRUCTURING_PROMPTS[category] : STRUCTURING_PROMPTS.default;
}

export const CONSULTANT_SUBMODES = Object.freeze([
  {
    id: 'case',
    label: uiText('Консультант', 'Consultant'),
    hint: uiText('Разбор конкретной ситуации и рекомендации', 'Analysis of specific situation and recommendations'),
  },
  {
    id: 'supervision',
    label: uiText('Супервизия', 'Supervision'),
    hint: uiText('Ваш кейс как специалиста — зеркало и гипотезы', 'Your case as a specialist — mirror and hypotheses'),
  },
  {
    id: 'theory',
    label: uiText('Теория', 'Theory'),
    hint: uiText('Методика и алгоритмы без разбора клиента', 'Methodology and algorithms without client details'),
  },
]);

export const EDUCATOR_MODE_LABELS = Object.freeze({
  case: 'Разобрать случай',
  groupPlan: 'Создать план группового занятия',
});

export const EDUCATOR_MODE_HINTS = Object.freeze({
  case: 'Конкретная ситуация в классе или с учеником: что происходит, ваши шаги, гипотезы. Без ФИО и без реестра — только профилактический разбор.',
  groupPlan:
    'Профилактическое групповое занятие (не план обычного урока по предмету): цель, состав группы, риски, этапы и упражнения. Тот же конструктор, что у специалиста в Архитекторе → «Групповые занятия». Опишите задачу — система сначала предложит концепцию, затем таблицу этапов; правки — следующими сообщениями в этом же режиме.',
});

export const AI_MODE_TITLES = Object.freeze({
  consultant: uiText('Спросить', 'Ask'),
  expert: uiText('Эксперт', 'Expert'),
  architect: uiText('Архитектор', 'Architect'),
});

export const AI_MODE_DESCRIPTIONS = Object.freeze({
  consultant: uiText(
    'Краткие консультации по теории и практике. Выберите подрежим и опишите ситуацию без лишней бюрократии.',
    'Brief consultations on theory and practice. Choose a sub-mode and describe the situation without unnecessary bureaucracy.',
  ),
  expert: uiText(
    'Методическая экспертиза: выберите протокол, приложите программу или материал (.docx / .pdf), запустите аудит.',
    'Methodological expertise: select a protocol, attach a program or material (.docx / .pdf), run an audit.',
  ),
  architect: uiText(
    'Конструктор документов: категория → план или отчёт. Можно приложить черновик или перенести результат экспертизы.',
    'Document constructor: category → plan or report. You can attach a draft or transfer the result of an expertise.',
  ),
});

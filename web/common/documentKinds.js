// Kinds of documents the assistant and the reception write: a plan or a
// report of a consultation, an IPR, a group session or an organisation's programme.

export const documentKinds = Object.freeze({
  consultation_plan: { label: 'План индивидуальной консультации', category: 'consultation', stage: 'plan' },
  consultation_report: {
    label: 'Отчёт о проведении индивидуальной консультации',
    category: 'consultation',
    stage: 'report',
  },
  ipr_plan: { label: 'План ИПР', category: 'ipr', stage: 'plan' },
  ipr_report: { label: 'Отчёт о реализации ИПР', category: 'ipr', stage: 'report' },
  group_plan: { label: 'План группового занятия', category: 'group', stage: 'plan' },
  group_report: { label: 'Отчёт о проведении группового занятия', category: 'group', stage: 'report' },
  organization_plan: { label: 'План профилактической программы организации', category: 'safety', stage: 'plan' },
  organization_report: { label: 'Отчёт о реализации программы организации', category: 'safety', stage: 'report' },
});

export const documentCategories = Object.freeze([
  { id: 'consultation', label: 'Консультация', hint: 'Индивидуальная работа со случаем' },
  { id: 'ipr', label: 'ИПР', hint: 'Индивидуальный профилактический маршрут' },
  { id: 'group', label: 'Групповая работа', hint: 'Профилактическое групповое занятие' },
  { id: 'safety', label: 'Безопасная среда', hint: 'Программа организации / школьная профилактика' },
]);

export const documentStages = Object.freeze([
  { id: 'plan', label: 'План' },
  { id: 'report', label: 'Отчёт' },
]);

const CATEGORY_PREFIX = { consultation: 'consultation', group: 'group', safety: 'organization' };

export function documentKindFor(category, stage) {
  const prefix = Object.hasOwn(CATEGORY_PREFIX, category) ? CATEGORY_PREFIX[category] : category;
  return `${prefix}_${stage}`;
}

export function documentKindLabel(kind) {
  return Object.hasOwn(documentKinds, kind) ? documentKinds[kind].label : kind;
}

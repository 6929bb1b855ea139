// The kinds of case a school and a commercial centre open, with the
// participants each kind seeds into a new case.
import { newParticipant } from './roles.js';

const kind = (id, label, hint, example, seed) => Object.freeze({ id, label, hint, example, seed: Object.freeze(seed) });

export const SCHOOL_CASE_KINDS = Object.freeze([
  kind(
    'conflict_bullying',
    'Конфликт / буллинг',
    'Несколько учеников и взрослых в одной ситуации',
    '«Конфликт в 7Б, март» — агрессор, жертва, свидетели, родитель',
    ['student', 'student', 'student', 'parent'],
  ),
  kind('student_support', 'Работа с учеником', 'Один ребёнок в фокусе, при необходимости родитель', '«Тревожность, 5 класс» — ученик + родитель', [
    'student',
    'parent',
  ]),
  kind('family_school', 'Семья и школа', 'Связка семьи, ребёнка и педагога', '«Семейный кризис, влияние на учёбу»', ['student', 'parent', 'teacher']),
  kind('prevention_event', 'Профилактическое мероприятие', 'Группа, класс, событие с подключением приложения', '«Неделя толерантности, 8А»', [
    'teacher',
    'student',
    'student',
  ]),
]);

export const COMMERCIAL_CASE_KINDS = Object.freeze([
  kind('individual_therapy', 'Индивидуальная терапия', 'Один клиент, при необходимости родитель / сопровождающий', '«Первичная консультация, тревога»', [
    'client',
  ]),
  kind('couple_therapy', 'Парная / семейная', 'Два и более участников в одном деле', '«Супружеская терапия, договор №12»', ['client', 'partner']),
  kind('group_program', 'Групповая программа', 'Группа клиентов или мероприятие', '«Группа осознанности, поток 3»', ['client', 'client', 'client']),
  kind('corporate_request', 'Корпоративный запрос', 'Организация и сотрудники', '«Стресс-менеджмент, отдел продаж»', ['client']),
]);

export function caseKinds(commercial) {
  return commercial ? COMMERCIAL_CASE_KINDS : SCHOOL_CASE_KINDS;
}

export function defaultCaseKind(commercial) {
  return commercial ? 'individual_therapy' : 'student_support';
}

export function findCaseKind(id, commercial) {
  return caseKinds(commercial).find((k) => k.id === id) ?? null;
}

export function caseKindLabel(id, commercial) {
  const text = String(id ?? '');
  if (text === '') return 'Кейс';
  return findCaseKind(text, commercial)?.label ?? text;
}

export function seedParticipants(kindId, commercial) {
  const k = findCaseKind(kindId, commercial) ?? findCaseKind(defaultCaseKind(commercial), commercial);
  return k.seed.map((role) => newParticipant(role));
}

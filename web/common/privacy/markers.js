// The markers that stand for people in every text leaving the machine: a
// participant's role label and number ("[Ученик №1]"), and the neutral
// markers of a person with no role in the text.

export const ROLE_LABELS = Object.freeze({
  student: Object.freeze({ marker: 'Ученик', school: 'Ученик', commercial: 'Клиент' }),
  parent: Object.freeze({ marker: 'Родитель', school: 'Родитель', commercial: 'Родитель / законный представитель' }),
  teacher: Object.freeze({ marker: 'Учитель', school: 'Учитель', commercial: 'Коллега / куратор' }),
  other: Object.freeze({ marker: 'Лицо', school: 'Другое лицо', commercial: 'Участник' }),
  client: Object.freeze({ marker: 'Клиент', school: 'Клиент', commercial: 'Клиент' }),
  partner: Object.freeze({ marker: 'Партнёр', school: 'Партнёр', commercial: 'Партнёр' }),
});

export const NAME_MARKER = '[Имя]';
export const BIRTH_DATE_MARKER = '[Дата рождения]';
export const PHONE_MARKER = '[Телефон]';
export const EMAIL_MARKER = '[Email]';

export function roleEntry(role) {
  return Object.hasOwn(ROLE_LABELS, role) ? ROLE_LABELS[role] : null;
}

export function markerFor(role, roleNo) {
  const entry = roleEntry(role);
  const label = entry ? entry.marker : String(role ?? '');
  return `[${label} №${roleNo}]`;
}

// A registry person is the first participant of its case: the student of a
// school, the client of a commercial centre. Each is one text, made once: a
// large profile's list gives it to thousands of rows.
const REGISTRY_MARKERS = Object.freeze({ school: markerFor('student', 1), commercial: markerFor('client', 1) });
export function registryPersonMarker(commercial) {
  return commercial ? REGISTRY_MARKERS.commercial : REGISTRY_MARKERS.school;
}

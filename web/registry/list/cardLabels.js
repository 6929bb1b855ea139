// The labels of the registry card's fields, Russian and English. The card
// shows them, and the spreadsheet import takes them as column headers, so a
// file headed with the card's own words ("Законный представитель") fills the
// same fields the card does.
import { uiText } from '../../common/edition.js';

const label = (ru, en) => Object.freeze({ ru, en });

// field -> its labels: most fields have one; the contact person has the
// commercial label and the school-type one.
export const REGISTRY_CARD_LABELS = Object.freeze({
  full_name: Object.freeze([label('ФИО', 'ФИО')]),
  gender: Object.freeze([label('Пол', 'Gender')]),
  age_years: Object.freeze([label('Возраст (лет)', 'Age (years)')]),
  grade_class: Object.freeze([label('Класс / группа', 'Class / Group')]),
  birth_date: Object.freeze([label('Дата рождения', 'Date of Birth')]),
  phone: Object.freeze([label('Телефон', 'Phone')]),
  email: Object.freeze([label('Email', 'Email')]),
  address: Object.freeze([label('Адрес', 'Address')]),
  contact_person: Object.freeze([label('Контактное лицо', 'Contact Person'), label('Законный представитель', 'Legal Representative')]),
});

// The label the card shows for `field` in the page's edition.
export function registryCardLabel(field, { commercial = false } = {}) {
  const labels = REGISTRY_CARD_LABELS[field];
  const chosen = field === 'contact_person' && !commercial ? labels[1] : labels[0];
  return uiText(chosen.ru, chosen.en);
}

// Every text the card may show for `field`, in both languages.
export function registryCardLabelTexts(field) {
  return (REGISTRY_CARD_LABELS[field] ?? []).flatMap((l) => [l.ru, l.en]);
}

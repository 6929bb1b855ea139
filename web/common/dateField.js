// The date fields' own validation messages. The web view's built-in ones
// are English and name dates in ISO form whatever the edition, so in the
// Russian edition a date field that refuses its value says why in Russian,
// with dates written dd.mm.yyyy as the field shows them.

// "2013-03-15" → "15.03.2013"; any other text as it is.
export function ruDay(iso) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(iso ?? ''));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : String(iso ?? '');
}

// The message for a field's ValidityState (and its min and max), or '' when
// the field is valid or the edition keeps the web view's own messages.
export function dateValidationMessage(validity, { min, max } = {}, edition = 'intl') {
  if (edition !== 'ru' || !validity || validity.valid) return '';
  if (validity.badInput) return 'Введите дату в формате дд.мм.гггг.';
  if (validity.valueMissing) return 'Укажите дату (дд.мм.гггг).';
  if (validity.rangeUnderflow) return `Дата должна быть не раньше ${ruDay(min)}.`;
  if (validity.rangeOverflow) return `Дата должна быть не позже ${ruDay(max)}.`;
  return 'Введите дату в формате дд.мм.гггг.';
}

// The website enquiry's part of a visit's AI context, in its safe form: the
// lead's name and contact never leave the machine, and the free texts of the
// enquiry are pseudonymised (the lead's own name included).
import { withNameParts } from '../model/roles.js';
import { pseudonymise } from '../../privacy/sanitize.js';

function parseIntake(value) {
  if (value !== null && typeof value === 'object' && !Array.isArray(value)) return value;
  try {
    const v = JSON.parse(String(value ?? ''));
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? v : {};
  } catch {
    return {};
  }
}

// The case's marker map with a website lead's own name (and each part of it)
// and its contact added, for texts of a case made from or linked to a lead.
export function withLeadNames(names, lead, leadMarker = '[Заявитель]') {
  const own = String(lead?.name ?? '').trim();
  const map = own === '' ? new Map(names ?? []) : new Map([...withNameParts(new Map([[own, leadMarker]])), ...(names ?? [])]);
  const contact = String(lead?.contact ?? '').trim();
  if (contact !== '') map.set(contact, '[Контакт]');
  return map;
}

// lead: {name, contact, source, intake_json}; names: the case's marker map;
// leadMarker: what the lead's name becomes in the enquiry's texts.
export function leadContextBlock(lead, { names = new Map(), leadMarker = '[Заявитель]' } = {}) {
  if (!lead) return '';
  const intake = parseIntake(lead.intake_json);
  const map = withLeadNames(names, lead, leadMarker);
  const clean = (t) => pseudonymise(String(t ?? ''), map).trim();
  const source = String(lead.source ?? '').trim();
  const summary = clean(intake.summary);
  const lines = [
    '[Информация из заявки на сайте]',
    `Источник: ${source === '' ? 'Сайт' : clean(source)}`,
    `Запрос: ${summary === '' ? 'Без описания' : summary}`,
  ];
  if (Array.isArray(intake.themes)) lines.push(`Выбранные темы: ${intake.themes.map(clean).join(', ')}`);
  return lines.join('\n');
}

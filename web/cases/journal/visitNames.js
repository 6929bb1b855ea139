// What the visit form's outgoing texts are pseudonymised with: the case's
// participant markers, the registry person's name and contact person, and the
// matched website lead's name and contact.
import { withNameParts } from '../model/roles.js';

const text = (v) => String(v ?? '').trim();

export function visitOutgoingNames(caseNames, profile, lead) {
  const people = new Map();
  if (text(profile?.full_name) !== '') people.set(text(profile.full_name), '[Клиент]');
  if (text(lead?.name) !== '') people.set(text(lead.name), '[Заявитель]');
  const out = new Map([...withNameParts(people), ...(caseNames ?? new Map())]);
  if (text(profile?.contact_person) !== '') out.set(text(profile.contact_person), '[Контакт]');
  if (text(lead?.contact) !== '') out.set(text(lead.contact), '[Контакт]');
  return out;
}

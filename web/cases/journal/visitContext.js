// What the visit form hands the AI: the document context of the visit and
// the names its outgoing texts are pseudonymised with. A matched website
// lead adds its summary and themes only; its name and contact never leave.
import { priorVisitsDigest, visitContextText } from '../../common/cases/consultation/sessionNote.js';
import { collectExpertResults, expertProtocolLabel } from '../../common/cases/context/expertResults.js';
import { leadContextBlock } from '../../common/cases/context/leadContext.js';
import { withNameParts } from '../../common/cases/model/roles.js';
import { pseudonymise } from '../../common/privacy/sanitize.js';
import { contactsIn } from '../../common/privacy/people.js';

const text = (v) => String(v ?? '').trim();

// The case's participant markers, the registry person's name and contact
// person, the matched lead's name and contact, and the names written in a
// pair visit's "second participant" field.
export function visitOutgoingNames(caseNames, profile, lead, coParticipant = '') {
  const people = new Map();
  for (const name of contactsIn(coParticipant).names) people.set(name, '[Участник]');
  if (text(profile?.full_name) !== '') people.set(text(profile.full_name), '[Клиент]');
  if (text(lead?.name) !== '') people.set(text(lead.name), '[Заявитель]');
  const out = new Map([...withNameParts(people), ...(caseNames ?? new Map())]);
  if (text(profile?.contact_person) !== '') out.set(text(profile.contact_person), '[Контакт]');
  if (text(lead?.contact) !== '') out.set(text(lead.contact), '[Контакт]');
  return out;
}

// form: the visit form's state; visits: the case's visits; caseArtifacts,
// caseContext: the case's; lead: the matched lead or null; names: as above.
export function visitDocumentContext({ form, visits, caseArtifacts, caseContext, lead, names }) {
  const base = visitContextText(form.draft, form.artifacts, caseContext, {
    visitDate: form.visitDate,
    pair: form.pairMeta,
    caseExpert: collectExpertResults(caseArtifacts),
    priorVisitsNote: priorVisitsDigest(visits, form.savedEntryId, (t) => pseudonymise(t, names)),
    sessionTags: form.sessionTags,
    labelFor: expertProtocolLabel,
  });
  const leadBlock = leadContextBlock(lead, { names });
  return pseudonymise(leadBlock === '' ? base : `${base}\n\n${leadBlock}`, names);
}

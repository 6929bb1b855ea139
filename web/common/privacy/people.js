// The people a profile's records name, as the outgoing guard knows them:
// {names, marker?, birthDates, phones, emails}. Pure readers of the stored
// shapes (alias rows, case artifacts, plan artifacts, visit records, website
// leads); nothing here reads storage.
import { NAME_MARKER, markerFor, registryPersonMarker } from './markers.js';

const text = (v) => (typeof v === 'string' ? v.trim() : '');
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function parseJsonObject(value) {
  if (isObject(value)) return value;
  try {
    const v = JSON.parse(String(value ?? ''));
    return isObject(v) ? v : {};
  } catch {
    return {};
  }
}

const EMAIL = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const PHONE = /\+?\d[\d\s\-().]{5,}\d/g;
// A capitalised word (a hyphenated surname counts as one) or an initial.
const NAME_WORD = /^(?:[А-ЯЁA-Z][а-яёa-z]+(?:-[А-ЯЁA-Z][а-яёa-z]+)*|[А-ЯЁA-Z]\.)$/;

// The names written in a free line such as "Петрова Анна Сергеевна, мать,
// 8 916 123-45-67" or "супруг, Петров А. В.": each run of capitalised words
// and initials, with at least one whole word; phones and e-mails apart.
export function contactsIn(line) {
  const s = text(line);
  const emails = s.match(EMAIL) ?? [];
  const rest = s.replace(EMAIL, ' ');
  const phones = (rest.match(PHONE) ?? []).filter((p) => p.replace(/\D/g, '').length >= 7);
  const names = [];
  for (const chunk of rest.replace(PHONE, ' ').split(/[,;:/()«»"\n]+/)) {
    let run = [];
    const flush = () => {
      if (run.some((w) => !w.endsWith('.'))) names.push(run.join(' '));
      run = [];
    };
    for (const word of chunk.split(/\s+/).filter(Boolean)) {
      if (NAME_WORD.test(word)) run.push(word);
      else flush();
    }
    flush();
  }
  return { names, phones, emails };
}

function personOfLine(line, marker) {
  const { names, phones, emails } = contactsIn(line);
  return names.length + phones.length + emails.length > 0 ? { names, phones, emails, marker } : null;
}

// The stored participants of a case: {role, role_no, real_name}.
export function peopleOfAliases(aliases) {
  return (aliases ?? [])
    .filter((a) => text(a?.real_name) !== '')
    .map((a) => ({ names: [text(a.real_name)], marker: markerFor(a.role, Number(a.role_no) || 1) }));
}

// Every string member named key anywhere inside a value.
function stringsUnder(value, key, out = []) {
  if (Array.isArray(value)) value.forEach((v) => stringsUnder(v, key, out));
  else if (isObject(value)) {
    for (const [k, v] of Object.entries(value)) {
      if (k === key && typeof v === 'string') out.push(v);
      else stringsUnder(v, key, out);
    }
  }
  return out;
}

// A case's artifacts: the registry person (its marker is that of the case's
// first participant), the contact person, a website lead the case was made
// from, and the people of participant and plan cards kept with it.
export function peopleOfCaseArtifacts(artifacts, commercial) {
  const a = parseJsonObject(artifacts);
  const out = [];
  const profile = isObject(a.registry_profile) ? a.registry_profile : null;
  if (profile) {
    out.push({
      names: [text(profile.full_name)],
      marker: registryPersonMarker(commercial),
      birthDates: [text(profile.birth_date)],
      phones: [text(profile.phone)],
      emails: [text(profile.email)],
    });
    const contact = personOfLine(profile.contact_person, NAME_MARKER);
    if (contact) out.push(contact);
  }
  if (isObject(a.ruvo_lead)) out.push(...peopleOfLeads([a.ruvo_lead]));
  out.push(...peopleOfCards(a));
  return out;
}

// The people of an individual plan's card (any object holding it): the
// child's birth date and phone, the parents' lines, the actions' executors.
export function peopleOfCards(value) {
  const out = [];
  for (const card of cardsIn(value)) {
    const d = isObject(card.demographics) ? card.demographics : {};
    if (text(d.birthDate) !== '' || text(d.phone) !== '') {
      const { phones, emails } = contactsIn(d.phone);
      out.push({ names: [], birthDates: [text(d.birthDate)], phones, emails });
    }
    for (const line of String(d.parents ?? '').split('\n')) {
      const p = personOfLine(line, NAME_MARKER);
      if (p) out.push(p);
    }
    for (const action of Array.isArray(card.actions) ? card.actions : []) {
      const p = personOfLine(action?.executor, NAME_MARKER);
      if (p) out.push(p);
    }
  }
  return out;
}

function cardsIn(value, out = []) {
  if (Array.isArray(value)) value.forEach((v) => cardsIn(v, out));
  else if (isObject(value)) {
    if (isObject(value.contact_sed)) out.push(value.contact_sed);
    for (const [k, v] of Object.entries(value)) if (k !== 'contact_sed') cardsIn(v, out);
  }
  return out;
}

// Plan rows of db_list_iprs: their artifacts text holds the card.
export function peopleOfPlans(plans) {
  return (plans ?? []).flatMap((p) => peopleOfCards(parseJsonObject(p?.artifacts_json)));
}

// Visit records: the second participant of a pair visit.
export function peopleOfSessionRecords(records) {
  return (records ?? []).flatMap((r) =>
    stringsUnder(parseJsonObject(r?.content_json), 'coParticipant')
      .map((line) => personOfLine(line, NAME_MARKER))
      .filter(Boolean),
  );
}

// One case as db_list_people_sources answers it: its participants, its
// artifacts, its plans and its visit records.
export function peopleOfCaseSources(source, commercial) {
  return [
    ...peopleOfAliases(source?.aliases),
    ...peopleOfCaseArtifacts(source?.case_artifacts_json, commercial),
    ...peopleOfPlans(source?.iprs),
    ...peopleOfSessionRecords(source?.session_records),
  ];
}

// Website leads: the name given and the contact (a phone, an e-mail or a name).
export function peopleOfLeads(leads) {
  const out = [];
  for (const lead of leads ?? []) {
    const contact = contactsIn(lead?.contact);
    const own = text(lead?.name);
    out.push({ names: [...(own === '' ? [] : [own]), ...contact.names], phones: contact.phones, emails: contact.emails, marker: NAME_MARKER });
  }
  return out;
}

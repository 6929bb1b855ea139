// The outgoing guard: the last look at every text a remote request carries.
// It knows every person of the open profile (names with their markers, birth
// dates, phones and e-mail addresses) and replaces them wherever they stand,
// in any grammatical form, after the screen's own pseudonymisation. The
// request helpers of remote.js call it on the body fields each caller names.
//
// States: "idle" (no profile open: nobody is known, names from the dictionary
// of first names are still masked), "loading" (requests wait for the list),
// "ready", and "failed" (the list could not be read: a guarded request is
// refused, nothing is sent).
import { buildPersonMatcher, redactNames } from './names.js';
import { EMAIL_MARKER, PHONE_MARKER } from './markers.js';
import { maskContacts } from './sanitize.js';

export class PrivacyGuardUnavailable extends Error {
  constructor(cause) {
    super(`names of the profile are not loaded: ${cause}`);
    this.name = 'PrivacyGuardUnavailable';
    this.kind = 'privacy';
  }
}

const state = { status: 'idle', people: [], keys: null, added: [], matcher: null, pending: null, error: null, contacts: null };

const clean = (v) => (typeof v === 'string' ? v.trim() : '');

// One person as the guard keeps it: {names, marker?, birthDates?, phones?,
// emails?}; blank entries dropped, null when nothing identifying is left.
export function normalPerson(p) {
  const list = (v) => (Array.isArray(v) ? v : v === undefined || v === null ? [] : [v]).map(clean).filter((s) => s !== '');
  const person = { names: list(p?.names), birthDates: list(p?.birthDates), phones: list(p?.phones), emails: list(p?.emails) };
  if (typeof p?.marker === 'string' && p.marker !== '') person.marker = p.marker;
  const some = person.names.length + person.birthDates.length + person.phones.length + person.emails.length > 0;
  return some ? person : null;
}

function digitsOf(s) {
  return s.replace(/\D+/g, '');
}

// A known phone is found by its last seven digits (a local number) or by
// its last ten, whatever stands between them (spaces, dashes, brackets,
// dots): each run of digits and separators in a text is looked up, so the
// time follows the text, not the number of people.
const DIGIT_RUN = /\+?\d[\d\s\-().]{5,}\d/g;
const TAIL_LENGTHS = [10, 7];

function phoneTails(phones) {
  const tails = new Set();
  for (const phone of phones) {
    const d = digitsOf(phone);
    for (const n of TAIL_LENGTHS) if (d.length >= n) tails.add(d.slice(-n));
  }
  return tails;
}

function runHoldsKnownPhone(run, tails) {
  const d = digitsOf(run);
  for (const n of TAIL_LENGTHS) {
    for (let i = 0; i + n <= d.length; i += 1) if (tails.has(d.slice(i, i + n))) return true;
  }
  return false;
}

const ID_CHAR = /[A-Za-zА-Яа-яЁё0-9_]/;

// A run glued to letters is part of an id, not a phone number.
function maskKnownPhones(text, tails) {
  if (tails.size === 0) return text;
  return text.replace(DIGIT_RUN, (run, at) => {
    const glued = ID_CHAR.test(text[at - 1] ?? '') || ID_CHAR.test(text[at + run.length] ?? '');
    return !glued && runHoldsKnownPhone(run, tails) ? PHONE_MARKER : run;
  });
}

// Known addresses, looked up whole among the address-shaped words of a text
// (every other address is masked by the e-mail rule after this).
const EMAIL_WORD = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+/g;

function maskKnownEmails(text, emails) {
  if (emails.size === 0) return text;
  return text.replace(EMAIL_WORD, (word) => (emails.has(word.toLowerCase()) || emails.has(word.toLowerCase().replace(/\.+$/, '')) ? EMAIL_MARKER : word));
}

const personKey = (p) => JSON.stringify([p.marker ?? '', p.names, p.birthDates, p.phones, p.emails]);

function rebuild(people) {
  state.people = people;
  state.keys = new Set(people.map(personKey));
  state.matcher = buildPersonMatcher(people.map((p) => ({ names: p.names, marker: p.marker, birthDates: p.birthDates })));
  state.contacts = {
    phones: phoneTails(people.flatMap((p) => p.phones)),
    emails: new Set(people.flatMap((p) => p.emails).map((e) => e.toLowerCase())),
  };
}

function normalList(people) {
  return (people ?? []).map(normalPerson).filter(Boolean);
}

// The profile's people are known: requests may go out.
export function setKnownPeople(people) {
  rebuild([...normalList(people), ...state.added]);
  state.added = [];
  state.status = 'ready';
  state.pending = null;
  state.error = null;
}

// More people became known (a write added a name). Before the first list is
// loaded they join the list that is being loaded. People already known cost
// nothing: the matcher is rebuilt only for someone new.
export function addKnownPeople(people) {
  const keys = state.keys ?? new Set();
  const more = normalList(people).filter((p) => {
    const key = personKey(p);
    if (keys.has(key)) return false;
    keys.add(key);
    return true;
  });
  if (more.length === 0) return;
  if (state.status === 'loading') state.added.push(...more);
  rebuild([...state.people, ...more]);
}

// The list is being read; guarded requests wait for it.
export function markPeopleLoading(promise) {
  state.status = 'loading';
  state.error = null;
  state.added = [];
  state.pending = Promise.resolve(promise).then(
    () => undefined,
    () => undefined,
  );
}

// The list could not be read: guarded requests are refused until it is.
export function markPeopleFailed(err) {
  state.status = 'failed';
  state.pending = null;
  state.error = err instanceof Error ? err.message : String(err ?? 'unknown error');
}

// The profile was closed: nobody is known any more.
export function resetKnownPeople() {
  state.status = 'idle';
  state.pending = null;
  state.error = null;
  state.added = [];
  rebuild([]);
}

export function guardStatus() {
  return { status: state.status, people: state.people.length, error: state.error };
}

function ensureMatcher() {
  if (!state.matcher) rebuild(state.people);
}

// One text as it may leave: known people's names (any form) by their markers,
// other first names by "[Имя]", known birth dates, then known phones and
// e-mail addresses, then any phone or e-mail address left.
export function guardTextNow(text) {
  if (typeof text !== 'string' || text === '') return text;
  if (state.status === 'failed' || state.status === 'loading') throw new PrivacyGuardUnavailable(state.error ?? state.status);
  ensureMatcher();
  let out = redactNames(state.matcher, text).text;
  out = maskKnownEmails(out, state.contacts.emails);
  out = maskKnownPhones(out, state.contacts.phones);
  return maskContacts(out);
}

// Every string inside a value (object members, list items), keys kept.
function guardValue(value) {
  if (typeof value === 'string') return guardTextNow(value);
  if (Array.isArray(value)) return value.map(guardValue);
  if (value !== null && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = guardValue(v);
    return out;
  }
  return value;
}

// Waits for a list that is being read; fails when there is none.
export async function guardReady() {
  if (state.status === 'loading' && state.pending) await state.pending;
  if (state.status === 'failed' || state.status === 'loading') throw new PrivacyGuardUnavailable(state.error ?? state.status);
}

export async function guardText(text) {
  await guardReady();
  return guardTextNow(text);
}

// The body with the named top-level fields guarded (whatever they hold:
// text, lists, objects); every other field passes as it is.
export async function guardBody(body, fields) {
  if (!Array.isArray(fields)) throw new TypeError('guardBody: the guarded fields must be a list');
  if (fields.length === 0 || body === null || typeof body !== 'object' || Array.isArray(body)) return body;
  const present = fields.filter((f) => Object.hasOwn(body, f));
  if (present.length === 0) return body;
  await guardReady();
  const out = { ...body };
  for (const f of present) out[f] = guardValue(body[f]);
  return out;
}

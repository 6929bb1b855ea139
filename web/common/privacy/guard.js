// The outgoing guard: the last look at every text a remote request carries.
// It knows every person of the open profile (names with their markers, birth
// dates, phones and e-mail addresses) and replaces them wherever they stand,
// in any grammatical or everyday form, after the screen's own
// pseudonymisation; names the profile does not know are found by the
// dictionary of names, birth dates by the words beside them, addresses by
// their keyword. The request helpers of remote.js call it on the body fields
// each caller names, with the people of the caller's own form that are not
// stored yet.
//
// The profile's people are kept by peopleIndex.js, which learns them as
// changes, one row at a time; this module guards the texts with them and
// says whether a request may go out.
//
// States: "idle" (no profile open: nobody is known, unknown names are still
// masked), "loading" (requests wait for the list), "ready", and "failed" (the
// list could not be read: a guarded request is refused, nothing is sent).
// Before each guarded request the list's reader (setPeopleRefresh) is asked
// for the changes since it last looked; when it cannot read them, the request
// is refused too. The person matcher and the dictionary of names are loaded
// with the people; while either cannot be, guarded requests are refused.
import { maskKnownAddresses } from './knownAddresses.js';
import { loadNameDictionary } from './nameDictionary.js';
import { createNumbering, stringsIn } from './numbering.js';
import {
  applyPeopleChanges,
  ensureFresh,
  fileSomeWords,
  knownRowCount,
  maskKnownContacts,
  maskPhrases,
  matcherOfState,
  replaceListedPeople,
  resetPeopleIndex,
} from './peopleIndex.js';
import { loadPersonMatcher, personMatcher } from './personMatcher.js';
import { maskContacts } from './sanitize.js';

export { applyListedRow, applyPeopleChanges, fileWordsWhenIdle, learnListedRow, normalPerson, peopleChanged } from './peopleIndex.js';

export class PrivacyGuardUnavailable extends Error {
  constructor(cause) {
    super(`names of the profile are not loaded: ${cause}`);
    this.name = 'PrivacyGuardUnavailable';
    this.kind = 'privacy';
  }
}

// Whether guarded requests may go out: "idle", "loading" (`pending` settles
// when the list is read), "ready" or "failed" (with its `error`); `refresh`
// reads the changes to the list before each guarded request.
const newState = () => ({ status: 'idle', pending: null, error: null, refresh: null });
let state = newState();

// The people of a whole list, each its own (tests, benchmarks, the list read
// at unlock): they replace the previous whole list; single people added
// meanwhile stay.
export function setKnownPeople(people) {
  replaceListedPeople(people);
  state.status = 'ready';
  state.pending = null;
  state.error = null;
}

// The list is being read; guarded requests wait for it (and for the person
// matcher and the dictionary of names, which its reader loads).
export function markPeopleLoading(promise) {
  state.status = 'loading';
  state.error = null;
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

// The people are all read: requests may go out.
export function markPeopleReady() {
  state.status = 'ready';
  state.pending = null;
  state.error = null;
}

// How the changes to the list are read before each guarded request: an
// async function that applies them (null: nothing to read).
export function setPeopleRefresh(refresh) {
  state.refresh = typeof refresh === 'function' ? refresh : null;
}

export function peopleRefresh() {
  return state.refresh;
}

// The profile was closed: nobody is known any more.
export function resetKnownPeople() {
  state = newState();
  resetPeopleIndex();
}

export function guardStatus() {
  return { status: state.status, people: knownRowCount(), error: state.error };
}

// A text that holds fields written by JSON.stringify (a card's fields in a
// context) has their line breaks and tabs as "\n", "\t": the escape's letter
// would join the word after it ("\nВасилиса", "\n8 916 …") and hide it. The
// stretches between such escapes are guarded one by one, the escapes kept; a
// backslash written as "\\" starts none.
const ESCAPED_BREAK = /(?<=(?:^|[^\\])(?:\\\\)*)(\\[nrtbf])/;

// One text as it may leave: the leads' names, known people's names (any
// form) by their markers, birth dates, addresses, unknown names by "[Имя №N]",
// then known phones and e-mail addresses, then any phone or e-mail address
// left. `numbering` is shared by the texts of one request.
export function guardTextNow(text, numbering = null) {
  if (typeof text !== 'string' || text === '') return text;
  if (state.status === 'failed' || state.status === 'loading') throw new PrivacyGuardUnavailable(state.error ?? state.status);
  let matcher;
  try {
    matcher = personMatcher();
  } catch (e) {
    throw new PrivacyGuardUnavailable(e.message);
  }
  ensureFresh();
  fileSomeWords();
  const marks = numbering ?? createNumbering([text]);
  const guardLine = (line) => {
    if (line === '') return line;
    let out = maskKnownAddresses(maskPhrases(line, marks));
    out = matcher.redactNames(matcherOfState(), out, { numbering: marks, birthDateWords: true, addresses: true }).text;
    return maskContacts(maskKnownContacts(out));
  };
  if (!text.includes('\\')) return guardLine(text);
  return text
    .split(ESCAPED_BREAK)
    .map((part, i) => (i % 2 === 1 ? part : guardLine(part)))
    .join('');
}

// Every string inside a value (object members, list items), keys kept.
function guardValue(value, numbering) {
  if (typeof value === 'string') return guardTextNow(value, numbering);
  if (Array.isArray(value)) return value.map((v) => guardValue(v, numbering));
  if (value !== null && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = guardValue(v, numbering);
    return out;
  }
  return value;
}

// Waits for a list that is being read, for the person matcher and the
// dictionary of names, then reads the changes to the list since it was last
// read; fails when any of them is missing.
export async function guardReady() {
  if (state.status === 'loading' && state.pending) await state.pending;
  if (state.status === 'failed' || state.status === 'loading') throw new PrivacyGuardUnavailable(state.error ?? state.status);
  try {
    await loadPersonMatcher();
  } catch (e) {
    throw new PrivacyGuardUnavailable(`the person matcher could not be loaded (${e?.message ?? e})`);
  }
  try {
    await loadNameDictionary();
  } catch (e) {
    throw new PrivacyGuardUnavailable(`the dictionary of names could not be loaded (${e?.message ?? e})`);
  }
  const refresh = state.refresh;
  if (refresh) {
    try {
      await refresh();
    } catch (e) {
      throw new PrivacyGuardUnavailable(`the changes to the list of people could not be read (${e?.message ?? e})`);
    }
  }
}

// The people of the caller's own form, not stored yet ({names, phones,
// emails, birthDates, marker?}), known for one piece of work only.
function withOwnPeople(people, work) {
  const rows = (Array.isArray(people) ? people : []).map((p, i) => ({ ...p, source: undefined, key: `own:${i}` }));
  if (rows.length === 0) return work();
  applyPeopleChanges(rows);
  try {
    return work();
  } finally {
    applyPeopleChanges(rows.map(({ key }) => ({ key, removed: true })));
  }
}

// One text as it may leave; `people` are the caller's own people (see
// guardBody).
export async function guardText(text, { people } = {}) {
  await guardReady();
  return withOwnPeople(people, () => guardTextNow(text));
}

// The body with the named top-level fields guarded (whatever they hold:
// text, lists, objects); every other field passes as it is. The fields
// share one numbering of markers. `people`: the people the caller's own
// form holds that are not stored yet (a parents' line typed into a card, the
// "Кто обратился" of a reception card), known for this request.
export async function guardBody(body, fields, { people } = {}) {
  if (!Array.isArray(fields)) throw new TypeError('guardBody: the guarded fields must be a list');
  if (fields.length === 0 || body === null || typeof body !== 'object' || Array.isArray(body)) return body;
  const present = fields.filter((f) => Object.hasOwn(body, f));
  if (present.length === 0) return body;
  await guardReady();
  return withOwnPeople(people, () => {
    const numbering = createNumbering(stringsIn(present.map((f) => body[f])));
    const out = { ...body };
    for (const f of present) out[f] = guardValue(body[f], numbering);
    return out;
  });
}

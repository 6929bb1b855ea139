// The guard's index of the open profile's people (guard.js guards the texts
// with it): each row of the back end's list of people (or of a caller's own
// form) filed by its key, the rows that tell the matcher the same person as
// one group, the groups' words filed under their keys (wordKeys of names.js)
// so that a text enters in the matcher only the people it may name, the
// leads' whole phrases, and the birth dates, phones' last seven digits and
// e-mail addresses counted by the rows that hold them.
//
// The people arrive as changes (applyPeopleChanges): each row has a stable
// `key`, and either `removed: true` or what identifies the person (`names`,
// `phones`, `emails`, `birthDates`, `marker`, `source`); a row adds, replaces
// or removes that one person, so learning someone new costs only their own
// forms. Texts that name things as well as people (a website lead, whose
// "name" anyone can post; a card's or a slot's title; the person fields of a
// reception card and of the workload journal, which also hold labels such as
// "Родитель") count as a name only as their whole phrase and by those of
// their words the dictionary holds as names and those shaped like a surname
// (a lead's only beside a first name of the dictionary): an ordinary word
// never becomes a name because it was written there.
import { isoDates } from './dates.js';
import { CountedTexts, HashBag, grown, otherRangeHash, rangeHash, textHash } from './hashBag.js';
import { addressesUnparsed, forgetAddresses, learnAddresses, parseSomeAddresses, resetKnownAddresses } from './knownAddresses.js';
import { capitalAt, fold, isLetterAt, wordEnd } from './letters.js';
import { EMAIL_MARKER, PHONE_MARKER } from './markers.js';
import { nameDictionary } from './nameDictionary.js';
import { personMatcher } from './personMatcher.js';

// The kinds of record whose texts name things as well as people.
const PHRASE_SOURCES = new Set(['lead', 'title', 'reception', 'calendar', 'journal']);

// The people are filed by their words' keys (wordKeys of names.js) and
// entered in the matcher only when a text holds a word that meets one of
// them: a profile's whole list is read in the time of filing it, and a
// request enters the few people its text may name (a first name shared by
// many enters all of them, so the matcher decides as if it knew everyone).
//
// Rows that tell the matcher the same person (a family's parent named on a
// card, as a contact and as a participant; the same executor on every plan)
// are one group: its words are filed once, and a row of a group already
// known costs a count. A large profile's list is mostly such rows, so the
// filing keeps little per row: its group, and for a row with its own
// phones, e-mail addresses or birth dates only what they are counted by.
const newState = () => ({
  rows: new KeptRows(), // key -> its group's id, or a Row when the row holds more than names
  matcher: null, // made with the first person (the matcher's chunk is loaded by then)
  groups: new GroupTable(),
  fileFrom: 1, // the first group whose words may not be filed yet (every later one too)
  words: new CountedTexts(), // a word of a name as written -> its id, counted by the groups whose names hold it
  wordGroups: new HashBag(12), // word id -> the groups whose names hold it
  keyWords: new HashBag(12), // a word key's hash -> the ids of the words filed under it
  dates: new Map(), // ISO birth date -> count (the matcher's own)
  phones: new Map(), // a phone's last seven digits, as a number -> count
  emails: new Map(), // address -> count
  phrases: new Map(), // first folded word -> [{words, key, group}]
  blind: false, // a phrase source's row was learned while the dictionary of names was missing
});

// The people as the matcher is told of them, in columns by id (the
// matcher's key): the names (a phrase source's are those of its words that
// count alone), the marker, how many rows name them, and whether the
// matcher has them and their words are filed. A large profile has tens of
// thousands of groups; columns keep a few bytes each where an object and a
// map's entry apiece took well over a hundred.
const ENTERED = 1;
const FILED = 2;

// A group's hash: its names' (joined) after its marker's (a row may have
// none). A profile has a handful of markers: each one's hash is taken once.
const markerHashes = new Map();
function markerHash(marker) {
  let h = markerHashes.get(marker);
  if (h === undefined) {
    if (markerHashes.size > 1000) markerHashes.clear();
    h = textHash(marker ?? '\u0003');
    markerHashes.set(marker, h);
  }
  return h;
}
export const groupHash = (joined, marker) => rangeHash(joined, 0, joined.length, markerHash(marker));

const joinedNames = (names) => (typeof names === 'string' ? names : names.length === 1 ? names[0] : names.join('\u0002'));

class GroupTable {
  constructor() {
    this.names = [undefined]; // id -> the one name as its text, or the list; undefined once dropped
    this.markers = [undefined];
    this.counts = new Int32Array(1024);
    this.flags = new Uint8Array(1024);
    // names (joined) and marker -> id, by their hash: looked up for every row
    // while the list is read. Tens of thousands of groups cost a few bytes
    // each here, where a map's entry took far more and left the map's
    // earlier tables behind each time it grew.
    this.byName = new HashBag(12);
    this.made = 0; // the last id given (ids start at 1)
  }

  // The group of these names (joined) and marker, or 0.
  find(joined, marker) {
    const hash = groupHash(joined, marker);
    const bag = this.byName;
    for (let at = bag.firstOf(hash); at !== -1; at = bag.nextOf(at, hash)) {
      const id = bag.values[at];
      if (this.markers[id] === marker && joinedNames(this.names[id]) === joined) return id;
    }
    return 0;
  }

  // `names`: the list, or the one name as its text.
  make(joined, marker, names) {
    const id = ++this.made;
    this.names[id] = typeof names !== 'string' && names.length === 1 ? names[0] : names;
    this.markers[id] = marker;
    this.counts = grown(this.counts, id + 1);
    this.flags = grown(this.flags, id + 1);
    this.byName.add(groupHash(joined, marker), id);
    return id;
  }

  drop(id) {
    this.byName.remove(groupHash(joinedNames(this.names[id]), this.markers[id]), id);
    this.names[id] = undefined;
    this.markers[id] = undefined;
    this.flags[id] = 0;
  }

  namesOf(id) {
    const n = this.names[id];
    return typeof n === 'string' ? [n] : n;
  }

  has(id, flag) {
    return (this.flags[id] & flag) !== 0;
  }
}

// A row that holds more than its group's names: what its contacts are
// counted by (ISO birth dates; phones' last digits and addresses in small
// letters, each one value or a list), and for a phrase source its names as
// written (the one name as its text: a large profile's cards each name
// one), its source and its phrases (none, the shared empty list, when no
// name has two words).
class Row {
  constructor(group, dates, tails, emails, phrases = NONE, written = null, source = undefined) {
    this.group = group;
    this.dates = dates;
    this.tails = tails;
    this.emails = emails;
    this.phrases = phrases;
    this.written = written;
    this.source = source;
  }

  // The person as it was learned (its contacts in the forms they are counted by).
  person(groups) {
    const w = this.written;
    const names = w === null ? groups.namesOf(this.group) : typeof w === 'string' ? [w] : w;
    const phones = listOf(this.tails).map((t) => String(t).padStart(TAIL, '0'));
    return { names, source: this.source, marker: groups.markers[this.group], birthDates: this.dates, phones, emails: listOf(this.emails) };
  }
}

// The rows by key. The back end's keys are its row ids, small whole numbers:
// those index a plain list, far more compact than a map's entries for a
// large profile; any other key (the page's own people) is a map's.
const MAX_LISTED_ID = 2 ** 24;
class KeptRows {
  constructor() {
    this.listed = [];
    this.other = new Map();
    this.size = 0;
  }

  static listedKey(key) {
    return Number.isInteger(key) && key >= 0 && key < MAX_LISTED_ID;
  }

  get(key) {
    return KeptRows.listedKey(key) ? this.listed[key] : this.other.get(key);
  }

  set(key, kept) {
    if (this.get(key) === undefined) this.size += 1;
    if (KeptRows.listedKey(key)) {
      // Ids come mostly in order; a far jump only makes the list sparse.
      this.listed[key] = kept;
    } else this.other.set(key, kept);
  }

  delete(key) {
    if (this.get(key) === undefined) return;
    this.size -= 1;
    if (KeptRows.listedKey(key)) this.listed[key] = undefined;
    else this.other.delete(key);
  }

  *entries() {
    for (let key = 0; key < this.listed.length; key += 1) if (this.listed[key] !== undefined) yield [key, this.listed[key]];
    yield* this.other.entries();
  }

  keys() {
    return [...this.entries()].map(([key]) => key);
  }
}

const groupOf = (kept) => (kept instanceof Row ? kept.group : kept);
const listOf = (v) => (Array.isArray(v) ? v : [v]);

let state = newState();

export function matcherOfState() {
  state.matcher ??= personMatcher().createPersonMatcher({ birthDates: state.dates, onWord: enterPeopleOf });
  return state.matcher;
}

// Enters in the matcher every person filed under a key the word may meet
// (and, where another key shares its hash, a few more: the matcher decides).
function enterPeopleOf(norm, capital) {
  const { addPerson, lookupKeys } = personMatcher();
  const { groups } = state;
  const enterGroup = (id) => {
    if (id > groups.made || groups.names[id] === undefined || groups.has(id, ENTERED)) return;
    groups.flags[id] |= ENTERED;
    addPerson(state.matcher, id, { names: groups.namesOf(id), marker: groups.markers[id] });
  };
  const enterGroupsOf = (wordId) => state.wordGroups.forEach(wordId, enterGroup);
  for (const k of lookupKeys(norm, capital)) state.keyWords.forEach(textHash(k), enterGroupsOf);
}

// The words of a group's names (split at white space, commas and dots; of
// two characters or more), each once, found where they stand with their
// two hashes: `wordsOfNames` fills the columns of `found` and gives how many
// it filled (valid until its next call). Filing a large profile's groups
// takes a hundred thousand words, of which a new one alone needs its text.
const found = { texts: [], starts: new Int32Array(16), ends: new Int32Array(16), hashes: new Int32Array(16), others: new Int32Array(16) };

// The separators of /[\s,.]/.
function isWordBreak(c) {
  if (c <= 0x20) return c === 0x20 || (c >= 0x09 && c <= 0x0d);
  if (c === 0x2c || c === 0x2e) return true;
  if (c < 0xa0) return false;
  return (
    c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 || c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff
  );
}

function foundWord(n, text, start, end) {
  const hash = rangeHash(text, start, end);
  const other = otherRangeHash(text, start, end);
  for (let i = 0; i < n; i += 1) if (found.hashes[i] === hash && found.others[i] === other) return n;
  if (n === found.starts.length) {
    found.starts = grown(found.starts);
    found.ends = grown(found.ends);
    found.hashes = grown(found.hashes);
    found.others = grown(found.others);
  }
  found.texts[n] = text;
  found.starts[n] = start;
  found.ends[n] = end;
  found.hashes[n] = hash;
  found.others[n] = other;
  return n + 1;
}

// `names`: a group's names as kept (the one name as its text, or the list).
function wordsOfNames(names) {
  let n = 0;
  const count = typeof names === 'string' ? 1 : names.length;
  for (let k = 0; k < count; k += 1) {
    const text = typeof names === 'string' ? names : names[k];
    for (let i = 0; i < text.length;) {
      if (isWordBreak(text.charCodeAt(i))) {
        i += 1;
        continue;
      }
      let end = i + 1;
      while (end < text.length && !isWordBreak(text.charCodeAt(end))) end += 1;
      if (end - i >= 2) n = foundWord(n, text, i, end);
      i = end;
    }
  }
  return n;
}

const foundText = (i) => found.texts[i].slice(found.starts[i], found.ends[i]);

// The names found are let go (a forgotten person's text is kept by nothing).
function letFoundGo(n) {
  for (let i = 0; i < n; i += 1) found.texts[i] = null;
}

// A group's words by their ids, and each new word's keys by their hashes
// (a word's keys are made once, when the first group holding it is filed,
// and taken back with the last).
function fileWords(group) {
  const { groups, words } = state;
  groups.flags[group] |= FILED;
  const n = wordsOfNames(groups.names[group]);
  for (let i = 0; i < n; i += 1) {
    const id = words.countUpHashes(found.hashes[i], found.others[i]);
    state.wordGroups.add(id, group);
    if (!words.added) continue;
    for (const k of personMatcher().wordKeys(foundText(i))) state.keyWords.add(textHash(k), id);
  }
  letFoundGo(n);
}

function unfileWords(group) {
  const { groups, words } = state;
  const n = wordsOfNames(groups.names[group]);
  for (let i = 0; i < n; i += 1) {
    const id = words.countDownHashes(found.hashes[i], found.others[i]);
    if (id < 0) continue;
    state.wordGroups.remove(id, group);
    if (words.emptied) for (const k of personMatcher().wordKeys(foundText(i))) state.keyWords.remove(textHash(k), id);
  }
  letFoundGo(n);
}

const clean = (v) => (typeof v === 'string' ? v.trim() : '');
const NONE = Object.freeze([]);
function isClean(v) {
  if (!Array.isArray(v)) return false;
  for (let i = 0; i < v.length; i += 1) {
    const s = v[i];
    if (typeof s !== 'string' || s === '' || s.trim() !== s) return false;
  }
  return true;
}
// A list of trimmed texts; one that is already so is taken as it is.
function list(v) {
  if (isClean(v)) return v.length === 0 ? NONE : v;
  return (Array.isArray(v) ? v : v === undefined || v === null ? [] : [v]).map(clean).filter((s) => s !== '');
}

// One person as the guard keeps it: {names, marker?, birthDates, phones,
// emails, source?}; blank entries dropped, null when nothing identifying is left.
export function normalPerson(p) {
  // A person whose lists are clean already (the back end's rows) is kept as it is.
  if (
    isClean(p?.names) &&
    isClean(p.birthDates) &&
    isClean(p.phones) &&
    isClean(p.emails) &&
    (p.marker === undefined || (typeof p.marker === 'string' && p.marker !== '')) &&
    typeof (p.source ?? '') === 'string'
  ) {
    return p.names.length + p.birthDates.length + p.phones.length + p.emails.length > 0 ? p : null;
  }
  const person = { names: list(p?.names), birthDates: list(p?.birthDates), phones: list(p?.phones), emails: list(p?.emails) };
  if (typeof p?.marker === 'string' && p.marker !== '') person.marker = p.marker;
  if (typeof p?.source === 'string' && p.source !== '') person.source = p.source;
  const some = person.names.length + person.birthDates.length + person.phones.length + person.emails.length > 0;
  return some ? person : null;
}

const digitsOf = (s) => s.replace(/\D+/g, '');

// A known phone is found by its last seven digits (a local number; a
// number written with its code ends in them too), whatever stands between
// them (spaces, dashes, brackets, dots): each run of digits and separators in
// a text is looked up, so the time follows the text, not the number of
// people. A seven-digit run that is no known person's number stays. The
// seven digits are kept as a number: a profile's thousands of phones cost no
// strings.
const DIGIT_RUN = /\+?\d[\d\s\-().]{5,}\d/g;
const TAIL = 7;

// The last seven digits of a phone, whatever stands between them, as a
// number; -1 when it has fewer.
function phoneTail(phone) {
  let tail = 0;
  let scale = 1;
  let n = 0;
  for (let i = phone.length - 1; i >= 0 && n < TAIL; i -= 1) {
    const digit = phone.charCodeAt(i) - 48;
    if (digit < 0 || digit > 9) continue;
    tail += digit * scale;
    scale *= 10;
    n += 1;
  }
  return n === TAIL ? tail : -1;
}

function phoneTails(phones) {
  if (phones.length === 0) return NONE;
  const tails = [];
  for (const phone of phones) {
    const tail = phoneTail(phone);
    if (tail >= 0 && !tails.includes(tail)) tails.push(tail);
  }
  return tails;
}

function runHoldsKnownPhone(run, tails) {
  const d = digitsOf(run);
  for (let i = 0; i + TAIL <= d.length; i += 1) if (tails.has(Number(d.slice(i, i + TAIL)))) return true;
  return false;
}

const ID_CHAR = /[\p{L}\p{M}0-9_]/u;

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
// A word starts where its run of address characters starts (no rescan of a
// long run from each of its characters).
const EMAIL_WORD = /(?<![A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+/g;

function maskKnownEmails(text, emails) {
  if (emails.size === 0) return text;
  return text.replace(EMAIL_WORD, (word) => (emails.has(word.toLowerCase()) || emails.has(word.toLowerCase().replace(/\.+$/, '')) ? EMAIL_MARKER : word));
}

const countUp = (map, key) => map.set(key, (map.get(key) ?? 0) + 1);
function countDown(map, key) {
  const n = (map.get(key) ?? 0) - 1;
  if (n > 0) map.set(key, n);
  else map.delete(key);
}

const wordsOf = (phrase) =>
  fold(phrase)
    .split(/[^\p{L}\p{M}]+/u)
    .filter(Boolean);

// The words of a phrase source's names that count alone: those the
// dictionary holds as a first name, patronymic or surname, and those shaped
// like a surname or a patronymic (a card titled "Миннахметова, 4В" names
// her; "Тревожность, 7А" names nobody); a website lead's only beside a first
// name of the dictionary ("Сверчкова Ирина": "Сверчковой" is her alone).
function phraseNameWords(names, lead) {
  const dictionary = nameDictionary();
  if (!dictionary) return [];
  const { hasNameShape } = personMatcher();
  const out = [];
  for (const name of names) {
    const words = name.split(/[\s,.]+/).map((word) => [word, fold(word.replace(/^[^\p{L}\p{M}]+|[^\p{L}\p{M}]+$/gu, ''))]);
    const shapes = !lead || words.some(([, w]) => dictionary.parse(w).some((r) => r.kind === 'given' && r.lemma === w));
    for (const [word, w] of words) {
      if (w.length >= 2 && (dictionary.parse(w).length > 0 || (shapes && hasNameShape(w)))) out.push(word);
    }
  }
  return out.length > 0 ? [out.join(' ')] : [];
}

// The group of a row's names (joined, and as a list where the row has one)
// and marker, made when it is new; its id.
function groupFor(joined, marker, names = null) {
  const { groups } = state;
  let id = groups.find(joined, marker);
  if (id === 0) id = groups.make(joined, marker, names ?? joined);
  groups.counts[id] += 1;
  return id;
}

function dropGroup(id) {
  const { groups } = state;
  groups.counts[id] -= 1;
  if (groups.counts[id] > 0) return;
  if (groups.has(id, FILED)) unfileWords(id);
  if (groups.has(id, ENTERED)) personMatcher().removePerson(matcherOfState(), id);
  groups.drop(id);
}

// A group's words are filed when a text is to be guarded, or in the page's
// idle time after the list is read (fileWordsWhenIdle), not while the list
// is read: the words' keys are most of the filing's time, and no text is
// guarded before they are all filed. A group forgotten before its words were
// filed is passed over. Files up to `limit` groups; whether any are left.
export function fileSomeWords(limit = Infinity) {
  const { groups } = state;
  const end = Math.min(groups.made + 1, state.fileFrom + limit);
  let filed = false;
  for (let id = state.fileFrom; id < end; id += 1) {
    if (groups.counts[id] > 0 && !groups.has(id, FILED)) {
      fileWords(id);
      filed = true;
    }
  }
  state.fileFrom = end;
  if (filed && state.matcher) personMatcher().wordsChanged(state.matcher);
  return state.fileFrom <= groups.made;
}

// Groups filed, and rows' addresses parsed, in one turn of the page's idle
// filing (a few milliseconds).
const IDLE_FILING_GROUPS = 1500;
const IDLE_PARSED_ADDRESSES = 500;

// Decodes the dictionary of names, then files the words of the groups
// learned so far and parses the addresses of the rows, in small turns, each
// after the page's other work (a text to guard files and parses the rest at
// once). Every profile's first filed word would decode the dictionary; a
// profile that knows nobody yet has it decoded all the same, so that its
// first guarded text does not wait for it either. `later` runs a turn.
export function fileWordsWhenIdle(later = (turn) => setTimeout(turn, 0), groupsPerTurn = IDLE_FILING_GROUPS) {
  const filing = state;
  const addressesPerTurn = Math.max(1, Math.round((groupsPerTurn * IDLE_PARSED_ADDRESSES) / IDLE_FILING_GROUPS));
  const turn = () => {
    if (state !== filing) return;
    const words = fileSomeWords(groupsPerTurn);
    if (parseSomeAddresses(addressesPerTurn) || words) later(turn);
  };
  const dictionary = nameDictionary();
  const first = () => {
    if (state !== filing) return;
    dictionary?.prepare();
    if (state.fileFrom <= state.groups.made || addressesUnparsed()) later(turn);
  };
  later(first);
}

// Birth dates repeat across a profile (a registry's placeholder, a class's
// year): each stored form is read once.
const readDates = new Map();
function isoOf(date) {
  let found = readDates.get(date);
  if (found === undefined) {
    if (readDates.size > 5000) readDates.clear();
    found = isoDates(date);
    readDates.set(date, found);
  }
  return found;
}

function isoDatesOf(dates) {
  if (dates.length === 0) return NONE;
  if (dates.length === 1) return isoOf(dates[0]);
  return [...new Set(dates.flatMap(isoOf))];
}

function emailKeysOf(emails) {
  if (emails.length === 0) return NONE;
  if (emails.length === 1) {
    const email = emails[0].toLowerCase();
    return email === emails[0] ? emails : [email];
  }
  return [...new Set(emails.map((e) => e.toLowerCase()))];
}

// Counts up (or down) what a row identifies besides names. By index: most
// of its lists are the shared frozen empty one, which a for…of walks with
// an iterator made for each row.
function countContacts(row, step) {
  const { dates, tails, emails } = row;
  for (let i = 0; i < dates.length; i += 1) step(state.dates, dates[i]);
  if (Array.isArray(tails)) for (let i = 0; i < tails.length; i += 1) step(state.phones, tails[i]);
  else step(state.phones, tails);
  if (Array.isArray(emails)) for (let i = 0; i < emails.length; i += 1) step(state.emails, emails[i]);
  else step(state.emails, emails);
}

const hasContacts = (person) => person.birthDates.length + person.phones.length + person.emails.length > 0;

function forget(key) {
  forgetAddresses(key);
  const had = state.rows.get(key);
  if (!had) return;
  state.rows.delete(key);
  dropGroup(groupOf(had));
  if (!(had instanceof Row)) return;
  countContacts(had, countDown);
  for (const { words } of had.phrases) {
    const listed = state.phrases.get(words[0]);
    if (!listed) continue;
    const i = listed.findIndex((p) => p.key === key);
    if (i >= 0) listed.splice(i, 1);
    if (listed.length === 0) state.phrases.delete(words[0]);
  }
}

// A phrase source's names of two words or more, as the phrases it is found
// by; none (the shared empty list) when every name is one word.
function phrasesOf(names, key, group) {
  let phrases = NONE;
  for (const name of names) {
    const words = wordsOf(name);
    if (words.length < 2) continue;
    if (phrases === NONE) phrases = [];
    phrases.push({ words, key, group });
  }
  return phrases;
}

// Files one row. A row of names alone keeps only its group; one with
// contacts, or of a phrase source, keeps what learning it counted (a Row),
// so that forgetting it takes that back.
function learn(key, person) {
  const lead = PHRASE_SOURCES.has(person.source);
  if (lead && nameDictionary() === null) state.blind = true;
  const names = lead ? phraseNameWords(person.names, person.source === 'lead') : person.names;
  const group = groupFor(joinedNames(names), person.marker, names);
  const phrases = lead ? phrasesOf(person.names, key, group) : NONE;
  for (const phrase of phrases) {
    const listed = state.phrases.get(phrase.words[0]);
    if (listed) listed.push(phrase);
    else state.phrases.set(phrase.words[0], [phrase]);
  }
  if (!lead && !hasContacts(person)) {
    state.rows.set(key, group);
    return;
  }
  const written = !lead ? null : person.names.length === 1 ? person.names[0] : person.names;
  const row = new Row(
    group,
    isoDatesOf(person.birthDates),
    phoneTails(person.phones),
    emailKeysOf(person.emails),
    phrases,
    written,
    lead ? person.source : undefined,
  );
  countContacts(row, countUp);
  state.rows.set(key, row);
}

// Adds, replaces or removes the person of one row's key; whether it had one.
function applyPersonChange(row) {
  const key = row?.key;
  if (key === undefined || key === null) return false;
  forget(key);
  if (row.removed) return true;
  const person = normalPerson(row);
  if (person) learn(key, person);
  learnAddresses(key, row.addresses);
  return true;
}

// The matcher hears of the people added, replaced or removed since it last
// did.
export function peopleChanged() {
  if (state.matcher) personMatcher().wordsChanged(state.matcher);
}

// Adds, replaces or removes the person of each row's key.
export function applyPeopleChanges(rows) {
  let changed = false;
  for (const row of rows ?? []) if (applyPersonChange(row)) changed = true;
  if (changed) peopleChanged();
}

// Rows of the back end's list, one at a time (peopleChanged once they are
// all in): `applyListedRow` takes one as applyPeopleChanges does;
// `learnListedRow` one whose names, phones, e-mail addresses and birth
// dates are each one trimmed text or none (''), the most of a large
// profile's rows, with no record made of it on the way.
export const applyListedRow = applyPersonChange;

const listOfOne = (text) => (text === '' ? NONE : [text]);

export function learnListedRow(key, source, marker, name, phone, email, birthDate, address = '') {
  forget(key);
  if (address !== '') learnAddresses(key, address);
  if (name === '' && phone === '' && email === '' && birthDate === '') return;
  if (PHRASE_SOURCES.has(source)) {
    learn(key, { names: listOfOne(name), source, marker, birthDates: listOfOne(birthDate), phones: listOfOne(phone), emails: listOfOne(email) });
    return;
  }
  const group = groupFor(name, marker, name === '' ? NONE : null);
  if (phone === '' && email === '' && birthDate === '') {
    state.rows.set(key, group);
    return;
  }
  const tail = phone === '' ? -1 : phoneTail(phone);
  const row = new Row(group, birthDate === '' ? NONE : isoOf(birthDate), tail < 0 ? NONE : tail, email === '' ? NONE : email.toLowerCase());
  countContacts(row, countUp);
  state.rows.set(key, row);
}

// The rows as they were learned, learned again: once, when the dictionary
// of names arrives after people were taken without it (the matcher made
// before it, or a title, lead or label whose names it had to pick).
function relearn() {
  const kept = [...state.rows.entries()].map(([key, row]) =>
    row instanceof Row
      ? [key, row.person(state.groups)]
      : [key, { names: state.groups.namesOf(row), marker: state.groups.markers[row], birthDates: NONE, phones: NONE, emails: NONE }],
  );
  state = newState();
  for (const [key, person] of kept) learn(key, person);
}

// The leads' names as whole phrases of two words or more ("Анна-Мария
// Ким"), whatever their words are, where each is written with a capital:
// words in lower case never become a name because someone posted them.
export function maskPhrases(text, numbering) {
  if (state.phrases.size === 0) return text;
  const words = [];
  for (let i = 0; i < text.length;) {
    if (!isLetterAt(text, i)) {
      i += 1;
      continue;
    }
    const end = wordEnd(text, i);
    words.push({ start: i, end, norm: fold(text.slice(i, end)), capital: capitalAt(text, i) });
    i = end;
  }
  let out = '';
  let last = 0;
  for (let w = 0; w < words.length; w += 1) {
    const candidates = state.phrases.get(words[w].norm);
    if (!candidates || words[w].start < last) continue;
    const hit = candidates.find((p) =>
      p.words.every(
        (word, k) =>
          words[w + k]?.norm === word && words[w + k].capital && (k === 0 || /^[\s,.-]*$/.test(text.slice(words[w + k - 1].end, words[w + k].start))),
      ),
    );
    if (!hit) continue;
    const endWord = words[w + hit.words.length - 1];
    out += text.slice(last, words[w].start) + numbering.markerOf(`k:${hit.group}`, null);
    last = endWord.end;
  }
  return last === 0 ? text : out + text.slice(last);
}

export function ensureFresh() {
  if ((state.blind && nameDictionary() !== null) || (state.matcher && personMatcher().isStale(state.matcher))) relearn();
}

// Known e-mail addresses and phones of the profile, by their markers.
export function maskKnownContacts(text) {
  return maskKnownPhones(maskKnownEmails(text, state.emails), state.phones);
}

// The rows of a whole list (keys "list:N") replaced by these people.
export function replaceListedPeople(people) {
  for (const key of state.rows.keys()) if (String(key).startsWith('list:')) forget(key);
  applyPeopleChanges((people ?? []).map((p, i) => ({ ...p, key: `list:${i}` })));
}

// How many rows are known.
export const knownRowCount = () => state.rows.size;

// Nobody is known any more.
export function resetPeopleIndex() {
  state = newState();
  resetKnownAddresses();
}

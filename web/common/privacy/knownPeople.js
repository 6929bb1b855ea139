// Keeps the outgoing guard knowing every person of the open profile. The
// back end keeps the list (the table `people`, written by triggers on every
// record that stores a person) with a change number on each row; after
// unlock the whole list is read once, when the first screen has drawn, and
// before every guarded request the rows changed since are read (one small
// call when nothing changed). So a person is known the moment the write that
// stores them commits, whichever command wrote it. Any read that fails
// leaves the guard refusing.
import { invoke } from '../invoke.js';
import { nextTask } from '../nextTask.js';
import {
  applyListedRow,
  fileWordsWhenIdle,
  learnListedRow,
  markPeopleFailed,
  markPeopleLoading,
  markPeopleReady,
  peopleChanged,
  resetKnownPeople,
  setPeopleRefresh,
} from './guard.js';
import { markerFor, registryPersonMarker } from './markers.js';
import { loadNameDictionary } from './nameDictionary.js';
import { nameWithoutRelationWords } from './people.js';
import { loadPersonMatcher } from './personMatcher.js';

// Rows read at a time: half of the most the back end gives (5,000). A
// page's text and rows are garbage once filed; smaller pages leave the web
// process less memory held after a large profile's list is read.
export const PEOPLE_PAGE = 2500;

let session = null;
let commercial = false;

function listFault(what) {
  return new Error(`the list of people could not be read: ${what}`);
}

function isList(v) {
  if (!Array.isArray(v)) return false;
  for (let i = 0; i < v.length; i += 1) if (typeof v[i] !== 'string') return false;
  return true;
}
const NONE = Object.freeze([]);
const shared = (list) => (list.length === 0 ? NONE : list);

// A row's names, phones, e-mail addresses and birth dates each come as ""
// (none), the one text, or a list of several: most rows of a large profile
// name one person and hold nothing else, and cost no list.
const isField = (v) => typeof v === 'string' || isList(v);
const fieldList = (v) => (typeof v !== 'string' ? shared(v) : v === '' ? NONE : [v]);

// A row's names as the guard files them: relation and role words that older
// rows kept at a name's start are no part of it. Most rows have none, and
// keep their own list.
function storedNames(names) {
  let clean = null;
  for (let i = 0; i < names.length; i += 1) {
    const name = nameWithoutRelationWords(names[i]);
    if (clean === null && name === names[i]) continue;
    clean ??= names.slice(0, i);
    if (name !== '') clean.push(name);
  }
  return shared(clean ?? names);
}

// A profile's rows have a handful of markers: each is made once.
const markers = new Map(); // role -> number -> marker
function markerOfRole(role, roleNo) {
  const no = Number(roleNo) || 1;
  let byNo = markers.get(role);
  if (!byNo) {
    if (markers.size > 100) markers.clear();
    byNo = new Map();
    markers.set(role, byNo);
  }
  let marker = byNo.get(no);
  if (marker === undefined) {
    marker = markerFor(role, no);
    if (byNo.size < 1000) byNo.set(no, marker);
  }
  return marker;
}

// A page of the back end's list carries only what identifies, compactly
// (db_list_people_changes, src/lib/cases/people_changes.h): a row's id, kind
// and names at one index of three columns, its kind ([source, role, role
// number]; null: the person is removed) as an index into the page's list of
// kinds, its names as an earlier row's index where they are the same, and the
// phones (by their last digits), e-mail addresses, birth dates and home
// addresses only of the rows that hold some, as [row, value, row, value …].
// The guard reads a row's values from those columns where they stand, with
// no copy of a column made: a large profile's list is tens of thousands of
// rows, and what a read leaves behind is memory the web process keeps. A
// page that is not what paging promises (a column missing or of another
// length, a kind, a name or a contact that points nowhere, no number, a
// number that goes back, an empty page with more to come) fails the read:
// the guard must never take a partial list for the whole one.
const CONTACTS = ['phones', 'emails', 'birth_dates', 'addresses'];

function malformed() {
  return listFault('a page is malformed');
}

const isKind = (kind) => Array.isArray(kind) && kind.length === 3 && typeof kind[0] === 'string' && typeof kind[1] === 'string' && Number.isInteger(kind[2]);

// The page with its columns checked (their lengths, the kinds, the contacts'
// pairs: rows in order, each value one text or a list of texts): `count`
// rows, read by the functions below.
export function pageColumns(page) {
  const ids = page?.ids;
  const { kinds, row_kinds: rowKinds, names } = page ?? {};
  if (!Array.isArray(ids) || !Array.isArray(kinds) || !Array.isArray(rowKinds) || !Array.isArray(names)) throw malformed();
  const count = ids.length;
  if (rowKinds.length !== count || names.length !== count || !kinds.every(isKind)) throw malformed();
  const view = { count, ids, kinds, rowKinds, names, next_after_change: page.next_after_change, more: page.more, last_id: page.last_id };
  for (const c of CONTACTS) {
    const pairs = page[c];
    if (!Array.isArray(pairs) || pairs.length % 2 !== 0) throw malformed();
    for (let j = 0, last = -1; j < pairs.length; j += 2) {
      const at = pairs[j];
      if (!Number.isInteger(at) || at <= last || at >= count || pairs[j + 1] === '' || !isField(pairs[j + 1])) throw malformed();
      last = at;
    }
    view[c] = pairs;
  }
  return view;
}

// Row `i`'s kind: [source, role, number], null when the person is removed,
// undefined when it points nowhere.
function kindAt(page, i) {
  const k = page.rowKinds[i];
  if (k === null) return null;
  return Number.isInteger(k) ? page.kinds[k] : undefined;
}

// Row `i`'s names: an earlier row's index stands for that row's names (none
// when that row is a removed one); null when it points nowhere.
function namesAt(page, i) {
  let names = page.names[i];
  for (let at = i; typeof names === 'number';) {
    if (!Number.isInteger(names) || names < 0 || names >= at) return null;
    at = names;
    if (page.rowKinds[at] === null) return '';
    names = page.names[at];
  }
  return names;
}

// Row `i`'s value in a column of pairs ("" for none).
function contactAt(pairs, i) {
  let lo = 0;
  let hi = pairs.length / 2;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (pairs[2 * mid] < i) lo = mid + 1;
    else hi = mid;
  }
  return pairs[2 * lo] === i ? pairs[2 * lo + 1] : '';
}

// The values of a column of pairs for rows asked in order.
function contactsInOrder(pairs) {
  let j = 0;
  return (i) => {
    if (pairs[j] !== i) return '';
    j += 2;
    return pairs[j - 1];
  };
}

function checkedPage(wire, after) {
  const page = pageColumns(wire);
  const next = page.next_after_change;
  if (!Number.isInteger(next) || typeof page.more !== 'boolean') throw malformed();
  if (next < after) throw listFault('the change numbers went back');
  if (page.more && page.count === 0) throw listFault('an empty page says more follow');
  return page;
}

// Row `i` of a page; one that is not so fails the read (its contacts are
// checked with the page).
function checkRow(page, i) {
  const id = page.ids[i];
  if (!Number.isInteger(id)) throw listFault('a row has no id');
  const kind = kindAt(page, i);
  if (kind === null) return;
  if (kind === undefined || !isField(namesAt(page, i))) throw listFault(`row ${id} is malformed`);
}

// The marker from the role and number (a registry subject's is that of its
// case's first participant). Read by index: a large profile's whole list
// passes here.
function markerOfKind(kind, isCommercial) {
  const role = kind[1];
  if (role !== '') return markerOfRole(role, kind[2]);
  return kind[0] === 'registry' ? registryPersonMarker(isCommercial) : undefined;
}

// Row `i` of a page's columns (pageColumns) as the guard takes it: the
// marker, the kind of record as the source, the lists.
export function guardRow(page, i, isCommercial = commercial) {
  checkRow(page, i);
  const key = page.ids[i];
  const kind = kindAt(page, i);
  if (kind === null) return { key, removed: true };
  // Most lists are empty: they share one, so that a large profile's list
  // keeps no copies of nothing.
  return {
    key,
    source: kind[0],
    marker: markerOfKind(kind, isCommercial),
    names: storedNames(fieldList(namesAt(page, i))),
    phones: fieldList(contactAt(page.phones, i)),
    emails: fieldList(contactAt(page.emails, i)),
    birthDates: fieldList(contactAt(page.birth_dates, i)),
    addresses: fieldList(contactAt(page.addresses, i)),
  };
}

// Every row is checked before any is filed. A row of one text or none in
// each list, the most of a large profile's rows, is filed from its texts,
// with no record made for it.
const single = (v) => typeof v === 'string' && v.trim() === v;
function fileRows(s, page) {
  const { count, ids } = page;
  for (let i = 0; i < count; i += 1) checkRow(page, i);
  if (session !== s) return false;
  const phones = contactsInOrder(page.phones);
  const emails = contactsInOrder(page.emails);
  const dates = contactsInOrder(page.birth_dates);
  const addresses = contactsInOrder(page.addresses);
  for (let i = 0; i < count; i += 1) {
    const kind = kindAt(page, i);
    const name = namesAt(page, i);
    const phone = phones(i);
    const email = emails(i);
    const date = dates(i);
    const address = addresses(i);
    if (kind !== null && single(name) && single(phone) && single(email) && single(date) && single(address)) {
      learnListedRow(ids[i], kind[0], markerOfKind(kind, s.commercial), nameWithoutRelationWords(name), phone, email, date, address);
    } else applyListedRow(guardRow(page, i, s.commercial));
  }
  if (count > 0) peopleChanged();
  return true;
}

const askPage = (s, after) => s.call('db_list_people_changes', { afterChange: after, limit: s.pageSize });

// Reads the rows changed after the session's last change number, page by
// page, handing each page to the guard in order; each page is asked for as
// soon as the one before it is answered, before that one is filed.
async function readChanges(s) {
  let after = s.cursor;
  let asked = askPage(s, after);
  for (;;) {
    const page = checkedPage(await asked, after);
    after = page.next_after_change;
    asked = page.more ? askPage(s, after) : null;
    asked?.catch(() => undefined);
    if (!fileRows(s, page)) return;
    s.cursor = after;
    if (asked === null) return;
  }
}

// The whole list after unlock is read by ranges of row ids, a page's worth
// each, a few asked at once: the back end reads the next ranges while the
// page files one, where pages asked one after the other would leave each
// side waiting for the other. Each range is read at a moment of its own: a
// row changed after the first read has a number above the one that read
// gave, and the changes are read from there on (before the first guarded
// request), so a person written meanwhile is learned then at the latest.
export const RANGES_IN_FLIGHT = 4;

function askRange(s, afterId, afterChange = 0) {
  const asked = s.call('db_list_people_changes', { afterChange, limit: s.pageSize, afterId, throughId: afterId + s.pageSize });
  asked.catch(() => undefined);
  return asked;
}

// The first ranges, asked before the highest id is known (the first answer
// gives it): a few reads of nothing for a small profile.
function askFirstRanges(s) {
  const ranges = [];
  for (let i = 0; i < RANGES_IN_FLIGHT; i += 1) ranges.push({ afterId: i * s.pageSize, asked: askRange(s, i * s.pageSize) });
  return ranges;
}

// `ranges`: the first ranges, asked already. `filing` resolves once the
// matcher, the dictionary and the configuration are loaded: no range is
// filed before, while a few are read ahead.
async function readWholeList(s, ranges, filing) {
  const first = ranges.shift();
  const head = checkedPage(await first.asked, 0);
  const lastId = head.last_id;
  if (!Number.isInteger(lastId) || lastId < 0) throw malformed();
  let nextId = (ranges.length + 1) * s.pageSize;
  const askMore = () => {
    for (; ranges.length < RANGES_IN_FLIGHT && nextId < lastId; nextId += s.pageSize) ranges.push({ afterId: nextId, asked: askRange(s, nextId) });
  };
  askMore();
  await filing;
  let cursor = head.next_after_change;
  // A range with more rows than a page (none when ids are a row each) is
  // read on by its change numbers. Each page is filed in a task of its own:
  // ranges answered while the matcher loaded would otherwise be filed in one
  // go, and a click or a screen's own answer would wait for all of them.
  for (let range = { afterId: 0 }, page = head; ;) {
    await nextTask();
    if (session !== s || !fileRows(s, page)) return;
    if (page.more) {
      page = checkedPage(await askRange(s, range.afterId, page.next_after_change), page.next_after_change);
      continue;
    }
    cursor = Math.min(cursor, page.next_after_change);
    range = ranges.shift();
    if (range === undefined) break;
    askMore();
    page = checkedPage(await range.asked, 0);
  }
  s.cursor = cursor;
}

// Before a guarded request: the changes since the last read, by a read that
// starts after the request asked (requests that ask while one read waits to
// start share it).
function refresh(s) {
  if (!s.queued) {
    const before = s.running ?? Promise.resolve();
    s.queued = before.then(() => {
      s.queued = null;
      const run = readChanges(s);
      s.running = run.then(
        () => undefined,
        () => undefined,
      );
      return run;
    });
  }
  return s.queued;
}

// Starts the guard for the profile just unlocked: guarded requests wait from
// now on; the list is read once `after` resolves (the first screen has
// drawn), with the configuration (a registry subject's marker depends on
// the kind of organisation), the person matcher and the dictionary of names. Resolves when the guard
// is ready or has failed. `pageSize`: rows asked for at a time.
export function startKnownPeople(call = invoke, { after = null, pageSize = PEOPLE_PAGE } = {}) {
  stopKnownPeople();
  const s = { call, pageSize, commercial: false, cursor: 0, queued: null, running: null };
  session = s;
  const loading = (async () => {
    await after;
    // The pages are read while the matcher, the dictionary and the
    // configuration load (a registry subject's marker depends on the kind of
    // organisation), and filed once they are: the people are learned with
    // the dictionary; when it cannot be loaded, each guarded request tries
    // again (and is refused).
    // The configuration is asked first: the back end answers in order.
    const config = call('terminal_get_config', {});
    const first = askFirstRanges(s);
    const loaded = Promise.all([config, loadPersonMatcher(), loadNameDictionary().catch(() => undefined)]).then(([config]) => {
      s.commercial = config?.org_type === 'commercial';
      if (session === s) commercial = s.commercial;
    });
    loaded.catch(() => undefined);
    await readWholeList(s, first, loaded);
    if (session !== s) return;
    setPeopleRefresh(() => refresh(s));
    markPeopleReady();
    fileWordsWhenIdle();
    // Marked in the performance timeline, where the benchmarks read it.
    globalThis.performance?.mark?.('kovrel:people-ready');
  })().catch((err) => {
    if (session === s) markPeopleFailed(err);
  });
  markPeopleLoading(loading);
  return loading;
}

// Whether the open profile is a commercial centre's (as read at unlock).
export function profileIsCommercial() {
  return commercial;
}

export function stopKnownPeople() {
  session = null;
  commercial = false;
  resetKnownPeople();
}

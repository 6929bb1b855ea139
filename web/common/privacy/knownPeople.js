// Keeps the outgoing guard knowing every person of the open profile. The
// back end keeps the list (the table `people`, written by triggers on every
// record that stores a person) with a change number on each row; after
// unlock the whole list is read once, when the first screen has drawn, and
// before every guarded request the rows changed since are read (one small
// call when nothing changed). So a person is known the moment the write that
// stores them commits, whichever command wrote it. Any read that fails
// leaves the guard refusing.
import { invoke } from '../invoke.js';
import { applyPeopleChanges, fileWordsWhenIdle, markPeopleFailed, markPeopleLoading, markPeopleReady, resetKnownPeople, setPeopleRefresh } from './guard.js';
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

// One row of the back end's list ([id, source, names, phones, emails,
// birth dates, role?, role number?], or [id] for a person removed) as the
// guard takes it: the marker from the role and number (a registry subject's
// is that of its case's first participant), the kind of record as the
// source.
export function guardRow(row, isCommercial = commercial) {
  if (!Array.isArray(row) || !Number.isInteger(row[0])) throw listFault('a row has no id');
  const key = row[0];
  if (row.length === 1) return { key, removed: true };
  const source = row[1];
  const names = row[2];
  const phones = row[3];
  const emails = row[4];
  const birthDates = row[5];
  const role = row[6] ?? '';
  const roleNo = row[7] ?? 0;
  if (typeof source !== 'string' || typeof role !== 'string' || !isList(names) || !isList(phones) || !isList(emails) || !isList(birthDates)) {
    throw listFault(`row ${key} is malformed`);
  }
  const marker = role !== '' ? markerOfRole(role, roleNo) : source === 'registry' ? registryPersonMarker(isCommercial) : undefined;
  // Most lists are empty: they share one, so that a large profile's list
  // keeps no copies of nothing.
  return { key, source, marker, names: storedNames(names), phones: shared(phones), emails: shared(emails), birthDates: shared(birthDates) };
}

// Reads the rows changed after the session's last change number, page by
// page, handing each page to the guard in order. A page that is not what
// paging promises (no list, no number, a number that goes back, an empty
// page with more to come) fails the read: the guard must never take a
// partial list for the whole one.
const askPage = (s, after) => s.call('db_list_people_changes', { afterChange: after, limit: s.pageSize });

function checkedPage(page, after) {
  const next = page?.next_after_change;
  if (!Array.isArray(page?.changes) || !Number.isInteger(next) || typeof page.more !== 'boolean') throw listFault('a page is malformed');
  if (next < after) throw listFault('the change numbers went back');
  if (page.more && page.changes.length === 0) throw listFault('an empty page says more follow');
  return page;
}

// Pages read ahead of the filing at most, while it may not start yet.
const PAGES_AHEAD = 4;
const FILING_MAY_START = Symbol('filing may start');

// `first`: the first page, when it was asked for already. `filing`: when
// given, the pages are filed only once it resolves (the matcher, the
// dictionary and the configuration are loaded); until then the back end
// reads on and a few pages are kept. Each page is asked for as soon as the
// one before it is answered, before that one is filed: the back end reads
// it meanwhile.
async function readChanges(s, first = null, filing = null) {
  let after = s.cursor;
  let asked = first ?? askPage(s, after);
  let mayFile = filing === null;
  const allowed = mayFile
    ? null
    : filing.then(() => {
        mayFile = true;
        return FILING_MAY_START;
      });
  allowed?.catch(() => undefined);
  const kept = [];
  for (;;) {
    if (asked !== null && (kept.length === 0 || (!mayFile && kept.length < PAGES_AHEAD))) {
      const got = await (mayFile ? asked : Promise.race([asked, allowed]));
      if (got === FILING_MAY_START) continue;
      const page = checkedPage(got, after);
      after = page.next_after_change;
      asked = page.more ? askPage(s, after) : null;
      kept.push(page);
      continue;
    }
    if (session !== s || kept.length === 0) return;
    if (!mayFile) {
      await allowed;
      continue;
    }
    const page = kept.shift();
    const rows = page.changes.map((row) => guardRow(row, s.commercial));
    if (session !== s) return;
    applyPeopleChanges(rows);
    s.cursor = page.next_after_change;
  }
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
    const first = askPage(s, 0);
    first.catch(() => undefined);
    const loaded = Promise.all([call('terminal_get_config', {}), loadPersonMatcher(), loadNameDictionary().catch(() => undefined)]).then(([config]) => {
      s.commercial = config?.org_type === 'commercial';
      if (session === s) commercial = s.commercial;
    });
    loaded.catch(() => undefined);
    await readChanges(s, first, loaded);
    await loaded;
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
